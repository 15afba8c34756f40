/*
 * Decodes MP3 bytes of any layer into a 16-bit PCM WAV held in memory. A zeroed header is reserved
 * first, and the reader's frames are appended as interleaved little-endian samples until it
 * returns no more. The real header then replaces the placeholder once the data size is known.
 */
#include "platform/encoder/codec.h"
#include "platform/encoder/mp3reader.h"
#include "platform/wav/wavhead.h"

#include <QFile>
#include <QtEndian>

namespace encoder {

namespace {

// The samples of each channel, interleaved as 16-bit little-endian.
void appendSamples(QByteArray& out, const short* left, const short* right, int count,
                   int channels) {
    // The buffer grows once per frame by count × channels × 2 bytes: 1152 stereo samples add 4608
    // bytes. With any channel count other than 2, only left is written.
    const qsizetype at = out.size();
    out.resize(at + static_cast<qsizetype>(count) * channels * 2);
    char* to = out.data() + at;
    for (int i = 0; i < count; ++i) {
        qToLittleEndian<qint16>(left[i], to);
        to += 2;
        if (channels == 2) {
            qToLittleEndian<qint16>(right[i], to);
            to += 2;
        }
    }
}

} // namespace

Result<QByteArray> decodeMp3(const QByteArray& mp3, const QString& name) {
    Result<Mp3Reader> reader = Mp3Reader::open(mp3, name, Mp3Reader::Layer::Any);
    if (!reader) {
        return Failure{reader.error()};
    }
    const int channels = reader->channels();
    QByteArray out(WavHead::kSize, '\0'); // the header follows once the size is known
    std::array<std::array<short, kMaxFrameSamples>, 2> pcm{};
    int count = 0;
    // The loop ends at the first read that returns 0 or a negative count.
    do {
        count = reader->read(pcm[0].data(), pcm[1].data());
        if (count > 0) {
            appendSamples(out, pcm[0].data(), pcm[1].data(), count, channels);
        }
    } while (count > 0);
    const qint64 data = out.size() - WavHead::kSize;
    // The header's data size is capped at kMaxDataSize, but every decoded byte stays in out.
    const auto size = static_cast<qint32>(std::min(data, WavHead::kMaxDataSize));
    out.replace(0, WavHead::kSize,
                WavHead::pcm(reader->sampleRate(), channels, 16, size).toBytes());
    return out;
}

Result<QByteArray> decodeMp3File(const QString& input) {
    QFile file(input);
    if (!file.open(QIODevice::ReadOnly)) {
        return Failure{QStringLiteral("Cannot read ") + input};
    }
    return decodeMp3(file.readAll(), input);
}

} // namespace encoder
