/*
 * Maps the fixed 44-byte PCM WAV header to and from the WavHead fields: fromBytes and toBytes read
 * and write each field at its offset in little-endian order, pcm fills a header for given audio,
 * and setDataSize keeps the RIFF size tied to the data size. readHead feeds a file's first 44
 * bytes to fromBytes.
 */
#include "platform/wav/wavhead.h"

#include <QFile>
#include <QtEndian>

namespace {

// Offsets of the header fields.
enum : int {
    kRiffId = 0,
    kRiffSize = 4,
    kWaveId = 8,
    kFmtId = 12,
    kFmtSize = 16,
    kFormatTag = 20,
    kChannels = 22,
    kSampleRate = 24,
    kByteRate = 28,
    kBlockAlign = 32,
    kBitsPerSample = 34,
    kDataId = 36,
    kDataSize = 40,
};

// Both helpers assume offset plus the size of T lies inside the array; fromBytes and toBytes make
// it exactly kSize long for that.
template <typename T> T field(const QByteArray& bytes, int offset) {
    return qFromLittleEndian<T>(bytes.constData() + offset);
}

template <typename T> void setField(QByteArray& bytes, int offset, T value) {
    qToLittleEndian(value, bytes.data() + offset);
}

void setId(QByteArray& bytes, int offset, const QByteArray& id) {
    // The id is padded with zero bytes or cut to exactly four, so replace never changes the
    // array's length: "RI" becomes "RI" and two zeros.
    bytes.replace(offset, 4, id.leftJustified(4, '\0', true));
}

} // namespace

WavHead WavHead::pcm(int sampleRate, int channels, int bitsPerSample, qint32 dataSize) {
    // For 2 channels of 16 bits at 22050 Hz a block is 4 bytes and the byte rate 88200.
    const int blockAlign = channels * bitsPerSample / 8;
    WavHead h;
    h.riffId = "RIFF";
    h.waveId = "WAVE";
    h.fmtId = "fmt ";
    h.fmtSize = 16;
    h.formatTag = 1;
    h.channels = static_cast<qint16>(channels);
    h.sampleRate = sampleRate;
    h.byteRate = sampleRate * blockAlign;
    h.blockAlign = static_cast<qint16>(blockAlign);
    h.bitsPerSample = static_cast<qint16>(bitsPerSample);
    h.dataId = "data";
    h.setDataSize(dataSize);
    return h;
}

WavHead WavHead::fromBytes(const QByteArray& raw) {
    // Shorter input is padded with zeros so every field read stays within the array; longer input
    // is cut to the header.
    const QByteArray b = raw.left(kSize).leftJustified(kSize, '\0');
    WavHead h;
    h.riffId = b.mid(kRiffId, 4);
    h.riffSize = field<qint32>(b, kRiffSize);
    h.waveId = b.mid(kWaveId, 4);
    h.fmtId = b.mid(kFmtId, 4);
    h.fmtSize = field<qint32>(b, kFmtSize);
    h.formatTag = field<qint16>(b, kFormatTag);
    h.channels = field<qint16>(b, kChannels);
    h.sampleRate = field<qint32>(b, kSampleRate);
    h.byteRate = field<qint32>(b, kByteRate);
    h.blockAlign = field<qint16>(b, kBlockAlign);
    h.bitsPerSample = field<qint16>(b, kBitsPerSample);
    h.dataId = b.mid(kDataId, 4);
    h.dataSize = field<qint32>(b, kDataSize);
    return h;
}

QByteArray WavHead::toBytes() const {
    QByteArray b(kSize, '\0');
    setId(b, kRiffId, riffId);
    setField(b, kRiffSize, riffSize);
    setId(b, kWaveId, waveId);
    setId(b, kFmtId, fmtId);
    setField(b, kFmtSize, fmtSize);
    setField(b, kFormatTag, formatTag);
    setField(b, kChannels, channels);
    setField(b, kSampleRate, sampleRate);
    setField(b, kByteRate, byteRate);
    setField(b, kBlockAlign, blockAlign);
    setField(b, kBitsPerSample, bitsPerSample);
    setId(b, kDataId, dataId);
    setField(b, kDataSize, dataSize);
    return b;
}

void WavHead::setDataSize(qint32 size) {
    dataSize = size;
    // The RIFF chunk holds the rest of the header and the samples; the sum is
    // taken unsigned so that an oversized chunk wraps as the field does.
    riffSize = static_cast<qint32>(static_cast<quint32>(size) + quint32{kSize - 8});
}

bool WavHead::isRiffWave() const {
    return riffId == "RIFF" && waveId == "WAVE";
}

bool WavHead::isPcmWithData() const {
    // dataSize is signed, so a size with its top bit set reads negative and fails like an empty
    // chunk.
    return isRiffWave() && fmtId == "fmt " && formatTag == 1 && dataId == "data" && dataSize > 0;
}

std::optional<WavHead> readHead(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const QByteArray bytes = file.read(WavHead::kSize);
    // A short file is not an error here; its missing bytes become zeros in fromBytes.
    if (file.error() != QFileDevice::NoError) {
        return std::nullopt;
    }
    return WavHead::fromBytes(bytes);
}
