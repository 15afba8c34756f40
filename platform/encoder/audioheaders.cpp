#include "platform/encoder/audioheaders.h"

#include "platform/encoder/mp3reader.h"
#include "platform/wav/wavhead.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <array>
#include <optional>

namespace encoder {

namespace {

constexpr int kId3HeadSize = 10;
constexpr int kFrameHeadSize = 4;
// A RIFF file with more chunks than this before its data is not a recording.
constexpr int kMaxWavChunks = 256;

QByteArray readAt(QIODevice& file, qint64 offset, qint64 count) {
    if (!file.seek(offset)) {
        return {};
    }
    return file.read(count);
}

// An ID3v2 tag stores its size as four 7-bit bytes.
qint64 id3TagLength(const QByteArray& head) {
    if (head.size() < kId3HeadSize || !head.startsWith("ID3")) {
        return 0;
    }
    qint64 size = 0;
    for (int i = 6; i < 10; ++i) {
        size = (size << 7) | (static_cast<unsigned char>(head[i]) & 0x7F);
    }
    const bool footer = (static_cast<unsigned char>(head[5]) & 0x10) != 0;
    return kId3HeadSize + size + (footer ? kId3HeadSize : 0);
}

unsigned byteAt(const QByteArray& bytes, qsizetype i) {
    return static_cast<unsigned char>(bytes[i]);
}

bool isFrameHeader(const QByteArray& bytes, qsizetype at = 0) {
    if (bytes.size() < at + kFrameHeadSize) {
        return false;
    }
    const unsigned b0 = byteAt(bytes, at);
    const unsigned b1 = byteAt(bytes, at + 1);
    const unsigned b2 = byteAt(bytes, at + 2);
    const bool sync = b0 == 0xFF && (b1 & 0xE0) == 0xE0;
    const bool version = (b1 & 0x18) != 0x08; // 01 is reserved
    const bool layer = (b1 & 0x06) != 0;      // 00 is reserved
    const bool bitrate = (b2 & 0xF0) != 0xF0;
    const bool rate = (b2 & 0x0C) != 0x0C;
    return sync && version && layer && bitrate && rate;
}

// Bytes of the frame that the header starts; 0 for the free bit rate, whose
// length the header does not give.
int frameLength(const QByteArray& header) {
    static constexpr std::array<std::array<int, 15>, 5> kbps = {{
        {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448}, // MPEG 1, I
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},    // MPEG 1, II
        {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},     // MPEG 1, III
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},    // MPEG 2, I
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}, // MPEG 2, II and III
    }};
    static constexpr std::array<int, 3> mpeg1Rates = {44100, 48000, 32000};
    const unsigned b1 = byteAt(header, 1);
    const unsigned b2 = byteAt(header, 2);
    const unsigned version = (b1 >> 3) & 3; // 3: MPEG 1, 2: MPEG 2, 0: MPEG 2.5
    const unsigned layer = 4 - ((b1 >> 1) & 3);
    const bool mpeg1 = version == 3;
    const int rate = mpeg1Rates[(b2 >> 2) & 3] / (mpeg1 ? 1 : version == 2 ? 2 : 4);
    const size_t table = mpeg1 ? layer - 1 : (layer == 1 ? 3 : 4);
    const int bitRate = kbps[table][b2 >> 4] * 1000;
    if (bitRate == 0) {
        return 0;
    }
    const int padding = (b2 >> 1) & 1;
    if (layer == 1) {
        return (12 * bitRate / rate + padding) * 4;
    }
    const int perSecond = layer == 3 && !mpeg1 ? 72 : 144;
    return perSecond * bitRate / rate + padding;
}

// Offset of the first frame header: at the start, or after a leading ID3v2
// tag within the sync window.
std::optional<qint64> firstFrame(QIODevice& file) {
    const qint64 skip = id3TagLength(readAt(file, 0, kId3HeadSize));
    const QByteArray window = readAt(file, skip, skip > 0 ? kMp3SyncWindow + kFrameHeadSize : 4);
    for (qsizetype i = 0; i + kFrameHeadSize <= window.size(); ++i) {
        if (isFrameHeader(window, i)) {
            return skip + i;
        }
    }
    return std::nullopt;
}

// The fmt chunk and the data chunk after it, as far as the file holds them.
struct WavLayout {
    bool fmtSeen = false;
    int channels = 0;
    quint32 rate = 0;
    int bits = 0;
    bool dataSeen = false;
    qint64 dataLength = 0; // what the data chunk's header claims
    qint64 dataHeld = 0;   // the part of it that the file holds
    int blockBytes() const { return channels * ((bits + 7) / 8); }
    bool formatGiven() const { return channels != 0 && rate != 0 && bits != 0; }
};

// Walks the chunks up to the data chunk that follows the fmt chunk; stops at
// a fmt chunk that gives no channels, sampling rate or sample size.
WavLayout wavLayout(QFile& file) {
    WavLayout w;
    const qint64 size = file.size();
    qint64 pos = 12;
    for (int chunk = 0; chunk < kMaxWavChunks && pos + 8 <= size; ++chunk) {
        const QByteArray head = readAt(file, pos, 8);
        if (head.size() < 8) {
            break;
        }
        const qint64 length = qFromLittleEndian<quint32>(head.constData() + 4);
        const QByteArray id = head.left(4);
        if (id == "fmt ") {
            const QByteArray fmt = readAt(file, pos + 8, 16);
            w.fmtSeen = true;
            if (fmt.size() == 16) {
                w.channels = qFromLittleEndian<quint16>(fmt.data() + 2);
                w.rate = qFromLittleEndian<quint32>(fmt.data() + 4);
                w.bits = qFromLittleEndian<quint16>(fmt.data() + 14);
            }
            if (!w.formatGiven()) {
                return w;
            }
        } else if (id == "data" && w.fmtSeen) {
            w.dataSeen = true;
            w.dataLength = length;
            w.dataHeld = std::min(length, size - pos - 8);
            return w;
        }
        pos += 8 + length + (length & 1);
    }
    return w;
}

Status checkWav(QFile& file, const QString& path) {
    const WavLayout w = wavLayout(file);
    if (w.fmtSeen && !w.formatGiven()) {
        return Failure{
            QStringLiteral("The WAV header gives no channels, sampling rate or sample size: ") +
            path};
    }
    if (!w.dataSeen) {
        return Failure{QStringLiteral("The recording is cut inside its WAV header: ") + path};
    }
    if (w.dataHeld < w.blockBytes()) {
        return Failure{QStringLiteral("The recording holds no samples: ") + path};
    }
    return Status::success();
}

Status checkMp3(QFile& file, qint64 frame, const QString& path) {
    const int length = frameLength(readAt(file, frame, kFrameHeadSize));
    const qint64 next = frame + length;
    const QByteArray after = readAt(file, next, kFrameHeadSize);
    if (length == 0 || (next <= file.size() && after.size() < kFrameHeadSize) ||
        isFrameHeader(after) || after.startsWith("TAG")) {
        return Status::success();
    }
    return Failure{QStringLiteral("The recording holds no whole MPEG audio frames: ") + path};
}

std::optional<RecordingDamage> wavDamage(QFile& file) {
    const WavLayout w = wavLayout(file);
    if (!w.dataSeen || !w.formatGiven() || w.dataHeld >= w.dataLength) {
        return std::nullopt;
    }
    const qint64 block = w.blockBytes();
    const double bytesPerSecond = static_cast<double>(block) * w.rate;
    return RecordingDamage{static_cast<double>(w.dataHeld / block * block) / bytesPerSecond,
                           static_cast<double>(w.dataLength) / bytesPerSecond};
}

// Bytes from the first frame that whole frames cover, walking frame headers;
// nothing for free-format frames, whose length the header does not give.
std::optional<qint64> framedBytes(const QByteArray& bytes, qint64 first) {
    qint64 pos = first;
    while (isFrameHeader(bytes, pos)) {
        const int length = frameLength(bytes.mid(pos, kFrameHeadSize));
        if (length == 0) {
            return std::nullopt;
        }
        if (pos + length > bytes.size()) {
            break;
        }
        pos += length;
    }
    return pos - first;
}

std::optional<RecordingDamage> mp3Damage(QFile& file, qint64 first, const QString& path) {
    const QByteArray bytes = file.readAll();
    Result<Mp3Reader> reader = Mp3Reader::open(bytes, path, Mp3Reader::Layer::Any);
    if (!reader || reader->sampleRate() <= 0) {
        return std::nullopt;
    }
    std::array<std::array<short, kMaxFrameSamples>, 2> pcm{};
    qint64 samples = 0;
    for (int n = reader->read(pcm[0].data(), pcm[1].data()); n > 0;
         n = reader->read(pcm[0].data(), pcm[1].data())) {
        samples += n;
    }
    const double rate = reader->sampleRate();
    const double heard = static_cast<double>(samples) / rate;
    const std::optional<qint64> framed = framedBytes(bytes, first);
    if (!framed) {
        return std::nullopt;
    }
    const QByteArray rest = bytes.mid(first + *framed);
    const bool whole = rest.isEmpty() || rest.startsWith("TAG") || rest.startsWith("APETAGEX") ||
                       rest.startsWith("LYRICSBEGIN");
    // The Xing tag's count, else the frames' share of what follows the first.
    const bool tagged = reader->lengthFromTag() && reader->length() != kUnknownLength;
    const double promised = tagged
                                ? static_cast<double>(reader->length()) / rate
                                : (*framed > 0 ? heard * static_cast<double>(bytes.size() - first) /
                                                     static_cast<double>(*framed)
                                               : 0);
    // Less than a frame is the decoder's own rounding.
    const double frame = kMaxFrameSamples / rate;
    if ((whole && !(tagged && heard + frame < promised)) || promised <= heard) {
        return std::nullopt;
    }
    return RecordingDamage{heard, promised};
}

} // namespace

bool hasRiffWaveHeader(const QString& path) {
    const std::optional<WavHead> head = readHead(path);
    return head && head->isRiffWave();
}

bool isPcmWavWithData(const QString& path) {
    // A file cut inside the header holds no data, whatever its last bytes say.
    const std::optional<WavHead> head = readHead(path);
    return head && QFileInfo(path).size() >= WavHead::kSize && head->isPcmWithData();
}

bool isMp3(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && firstFrame(file).has_value();
}

bool isMp3Data(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    return buffer.open(QIODevice::ReadOnly) && firstFrame(buffer).has_value();
}

Status checkRecording(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return Failure{QStringLiteral("Cannot read the recording ") + path};
    }
    if (hasRiffWaveHeader(path)) {
        return checkWav(file, path);
    }
    if (const std::optional<qint64> frame = firstFrame(file)) {
        return checkMp3(file, *frame, path);
    }
    return Status::success();
}

std::optional<RecordingDamage> recordingDamage(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    if (hasRiffWaveHeader(path)) {
        return wavDamage(file);
    }
    if (const std::optional<qint64> frame = firstFrame(file)) {
        file.seek(0);
        return mp3Damage(file, *frame, path);
    }
    return std::nullopt;
}

} // namespace encoder
