/*
 * Converts mono 16-bit PCM to a chosen WAV format and writes WAV files. formatOfType turns a
 * format number into a rate, a sample width and a channel count. PcmConverter resamples through
 * soxr when the rates differ, then writes each sample at 8 or 16 bits once per channel. convert
 * takes each block and finish drains the resampler once at the end. WavFileWriter writes a header
 * with size 0, appends data, and commit rewrites the header with the real size before handing the
 * file to OutputFile.
 */
#include "platform/speech/audioformat.h"

#include "platform/folders/folders.h"
#include "platform/folders/outputfile.h"
#include "platform/wav/wavhead.h"

#include <QtEndian>
#include <array>
#include <cmath>
#include <soxr.h>

namespace speech {

// Each rate has four numbers in a row: 8-bit mono, 8-bit stereo, 16-bit mono, 16-bit stereo. For
// example, index 13 gives rates[3] = 16000 with variant 1, so 8-bit stereo.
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

soxr_t resamplerOf(void* handle) {
    return static_cast<soxr_t>(handle);
}

void appendSample(QByteArray& out, qint16 sample, int bits) {
    if (bits == 8) {
        // 8-bit WAV samples are unsigned, so this takes the top byte plus 128: -32768 gives 0, 0
        // gives 128, and 32767 gives 255.
        out.append(char(quint8((sample >> 8) + 128)));
    } else {
        char bytes[2];
        qToLittleEndian(sample, bytes);
        out.append(bytes, 2);
    }
}

} // namespace

PcmConverter::PcmConverter(int inputRate, const WaveFormat& format) : format_(format) {
    // With equal rates resampler_ stays null and resampled hands the samples straight to toBytes.
    if (inputRate == format.sampleRate) {
        return;
    }
    // ratio_ is the output rate over the input rate, for example 11025 / 22050 = 0.5. It sizes the
    // output buffer, and 0 marks a resampler that failed to start.
    ratio_ = double(format.sampleRate) / inputRate;
    soxr_io_spec_t io = soxr_io_spec(SOXR_INT16_I, SOXR_INT16_I);
    io.flags |= SOXR_NO_DITHER; // silence must stay digital silence
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    soxr_error_t error = nullptr;
    resampler_ = soxr_create(inputRate, format.sampleRate, 1, &error, &io, &quality, nullptr);
    // The handle is dropped and ratio_ set to 0, so resampled refuses every later run instead of
    // using it.
    if (error) {
        soxr_delete(resamplerOf(resampler_));
        resampler_ = nullptr;
        ratio_ = 0; // every run then fails
    }
}

PcmConverter::~PcmConverter() {
    soxr_delete(resamplerOf(resampler_));
}

Result<QByteArray> PcmConverter::convert(const qint16* samples, size_t count) {
    return resampled(samples, count, false);
}

Result<QByteArray> PcmConverter::finish() {
    return resampled(nullptr, 0, true);
}

Result<QByteArray> PcmConverter::resampled(const qint16* samples, size_t count, bool last) {
    if (ratio_ == 0) {
        return Failure{QStringLiteral("The resampler could not start")};
    }
    if (!resampler_) {
        return toBytes(samples, count);
    }
    // Room for this run and what the resampler held back from earlier runs.
    std::vector<qint16> out(size_t(std::ceil(double(count) * ratio_)) + 1024);
    QByteArray bytes;
    size_t offered = 0;
    // A null input on the last run tells soxr to flush, and the loop repeats until it makes
    // nothing more. Stopping when nothing was made and nothing was taken keeps a normal run from
    // spinning.
    while (offered < count || last) {
        size_t taken = 0;
        size_t made = 0;
        if (const soxr_error_t failed =
                soxr_process(resamplerOf(resampler_), last ? nullptr : samples + offered,
                             count - offered, &taken, out.data(), out.size(), &made)) {
            return Failure{QStringLiteral("The resampler failed: %1").arg(failed)};
        }
        offered += taken;
        bytes += toBytes(out.data(), made);
        if (made == 0 && (last || taken == 0)) {
            break;
        }
    }
    return bytes;
}

QByteArray PcmConverter::toBytes(const qint16* samples, size_t count) const {
    QByteArray out;
    out.reserve(qsizetype(count) * format_.blockAlign());
    for (size_t i = 0; i < count; ++i) {
        for (int c = 0; c < format_.channels; ++c) {
            appendSample(out, samples[i], format_.bitsPerSample);
        }
    }
    return out;
}

QByteArray convertPcm(const Pcm& pcm, const WaveFormat& format) {
    PcmConverter converter(pcm.sampleRate, format);
    const Result<QByteArray> body = converter.convert(pcm.samples.data(), pcm.samples.size());
    const Result<QByteArray> tail = converter.finish();
    // If either step fails the result is empty and the failure message is dropped.
    return body && tail ? *body + *tail : QByteArray();
}

QByteArray wavHeader(const WaveFormat& format, quint32 dataSize) {
    return WavHead::pcm(format.sampleRate, format.channels, format.bitsPerSample,
                        static_cast<qint32>(dataSize))
        .toBytes();
}

Status writeWav(const QString& path, const WaveFormat& format, const QByteArray& data) {
    WavFileWriter file(path, format);
    Status done = file.open();
    if (done) {
        done = file.write(data);
    }
    return done ? file.commit() : done;
}

WavFileWriter::WavFileWriter(const QString& path, const WaveFormat& format)
    : path_(path), file_(std::make_unique<folders::OutputFile>(path)), format_(format) {}

WavFileWriter::~WavFileWriter() = default;

Status WavFileWriter::open() {
    if (const Status opened = file_->open(); !opened) {
        return notWritten(opened);
    }
    return folders::writeAll(file_->file(), wavHeader(format_, 0));
}

Status WavFileWriter::write(const QByteArray& data) {
    // The check comes before the write, so data past the WAV size limit never reaches the file.
    if (dataSize_ + data.size() > WavHead::kMaxDataSize) {
        return Failure{QStringLiteral("The audio is too long for a WAV file")};
    }
    if (const Status written = folders::writeAll(file_->file(), data); !written) {
        return notWritten(written);
    }
    dataSize_ += data.size();
    return Status::success();
}

Status WavFileWriter::commit() {
    QFile& file = file_->file();
    // Seeking back to the start overwrites the header written by open, now with the real data
    // size.
    if (!file.seek(0)) {
        return notWritten(Failure{file.errorString()});
    }
    if (const Status written = folders::writeAll(file, wavHeader(format_, quint32(dataSize_)));
        !written) {
        return notWritten(written);
    }
    if (const Status placed = file_->commit(); !placed) {
        return notWritten(placed);
    }
    return Status::success();
}

// Puts the path in front of the underlying reason.
Status WavFileWriter::notWritten(const Status& why) const {
    return Failure{QStringLiteral("Cannot write ") + path_ + QStringLiteral(": ") + why.error()};
}

} // namespace speech
