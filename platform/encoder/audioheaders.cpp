#include "platform/encoder/audioheaders.h"

#include "platform/wav/wavhead.h"

#include <QFile>
#include <QFileInfo>

namespace encoder {

namespace {

constexpr int kId3HeadSize = 10;

QByteArray readStart(const QString& path, qint64 offset, qint64 count) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(offset)) {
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

bool isFrameHeader(const QByteArray& bytes) {
    if (bytes.size() < 4) {
        return false;
    }
    const auto b0 = static_cast<unsigned char>(bytes[0]);
    const auto b1 = static_cast<unsigned char>(bytes[1]);
    const auto b2 = static_cast<unsigned char>(bytes[2]);
    const bool sync = b0 == 0xFF && (b1 & 0xE0) == 0xE0;
    const bool version = (b1 & 0x18) != 0x08; // 01 is reserved
    const bool layer = (b1 & 0x06) != 0;      // 00 is reserved
    const bool bitrate = (b2 & 0xF0) != 0xF0;
    const bool rate = (b2 & 0x0C) != 0x0C;
    return sync && version && layer && bitrate && rate;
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
    const qint64 skip = id3TagLength(readStart(path, 0, kId3HeadSize));
    return isFrameHeader(readStart(path, skip, 4));
}

} // namespace encoder
