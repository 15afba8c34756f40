#include "platform/speech/audioformat.h"

#include "platform/wav/wavhead.h"

#include <QSaveFile>
#include <QtEndian>
#include <array>
#include <cmath>
#include <soxr.h>

namespace speech {

std::optional<WaveFormat> formatOfType(int formatType) {
    static constexpr std::array<int, 9> rates = {8000,  11025, 12000, 16000, 22050,
                                                 24000, 32000, 44100, 48000};
    if (formatType < kFirstFormatType || formatType > kLastFormatType) {
        return std::nullopt;
    }
    const int index = formatType - kFirstFormatType;
    const int variant = index % 4;
    return WaveFormat{rates[index / 4], variant < 2 ? 8 : 16, variant % 2 ? 2 : 1};
}

namespace {

std::vector<qint16> resample(const Pcm& pcm, int outRate) {
    if (pcm.sampleRate == outRate || pcm.samples.empty()) {
        return pcm.samples;
    }
    const double ratio = double(outRate) / pcm.sampleRate;
    std::vector<qint16> out(size_t(std::ceil(pcm.samples.size() * ratio)) + 1);
    soxr_io_spec_t io = soxr_io_spec(SOXR_INT16_I, SOXR_INT16_I);
    io.flags |= SOXR_NO_DITHER; // silence must stay digital silence
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    size_t done = 0;
    const soxr_error_t failed =
        soxr_oneshot(pcm.sampleRate, outRate, 1, pcm.samples.data(), pcm.samples.size(), nullptr,
                     out.data(), out.size(), &done, &io, &quality, nullptr);
    out.resize(failed ? 0 : done);
    return out;
}

void appendSample(QByteArray& out, qint16 sample, int bits) {
    if (bits == 8) {
        out.append(char(quint8((sample >> 8) + 128)));
    } else {
        char bytes[2];
        qToLittleEndian(sample, bytes);
        out.append(bytes, 2);
    }
}

} // namespace

QByteArray convertPcm(const Pcm& pcm, const WaveFormat& format) {
    const std::vector<qint16> samples = resample(pcm, format.sampleRate);
    QByteArray out;
    out.reserve(qsizetype(samples.size()) * format.blockAlign());
    for (qint16 s : samples) {
        for (int c = 0; c < format.channels; ++c) {
            appendSample(out, s, format.bitsPerSample);
        }
    }
    return out;
}

QByteArray wavHeader(const WaveFormat& format, quint32 dataSize) {
    return WavHead::pcm(format.sampleRate, format.channels, format.bitsPerSample,
                        static_cast<qint32>(dataSize))
        .toBytes();
}

Status writeWav(const QString& path, const WaveFormat& format, const QByteArray& data) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return Failure{file.errorString()};
    }
    file.write(wavHeader(format, quint32(data.size())));
    file.write(data);
    if (!file.commit()) {
        return Failure{file.errorString()};
    }
    return Status::success();
}

} // namespace speech
