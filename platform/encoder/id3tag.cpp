#include "platform/encoder/id3tag.h"

#include "platform/folders/folders.h"

#include <QFile>
#include <QtEndian>

namespace encoder {

namespace {

enum TextEncoding : char { Latin1 = 0, Utf16 = 1 };

QByteArray bigEndian32(quint32 n) {
    QByteArray bytes(4, '\0');
    qToBigEndian(n, bytes.data());
    return bytes;
}

// The tag's size in its header: four bytes of seven bits each.
QByteArray syncsafe(quint32 n) {
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i) {
        bytes[i] = char((n >> (7 * (3 - i))) & 0x7f);
    }
    return bytes;
}

QByteArray frame(const char* id, TextEncoding encoding, const QByteArray& text) {
    const QByteArray body = QByteArray(1, encoding) + text;
    return QByteArray(id) + bigEndian32(quint32(body.size())) + QByteArray(2, '\0') + body;
}

QByteArray utf16Text(const QString& text) {
    QByteArray bytes("\xff\xfe", 2);
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        bytes += char(unit & 0xff);
        bytes += char(unit >> 8);
    }
    return bytes + QByteArray(2, '\0');
}

} // namespace

QByteArray id3v2Tag(const Id3Tag& tag) {
    QByteArray frames;
    if (!tag.title.isEmpty()) {
        frames += frame("TIT2", Utf16, utf16Text(tag.title));
    }
    if (!tag.album.isEmpty()) {
        frames += frame("TALB", Utf16, utf16Text(tag.album));
    }
    if (tag.track > 0) {
        frames += frame("TRCK", Latin1, QByteArray::number(tag.track));
    }
    return QByteArray("ID3\x03\x00\x00", 6) + syncsafe(quint32(frames.size())) + frames;
}

Status tagMp3File(const QString& path, const Id3Tag& tag) {
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite)) {
        return Failure{
            QStringLiteral("Cannot open %1 to tag it: %2").arg(path, file.errorString())};
    }
    const QByteArray tagged = id3v2Tag(tag) + file.readAll();
    Status written = Status::success();
    if (!file.seek(0)) {
        written = Failure{file.errorString()};
    } else {
        written = folders::writeAll(file, tagged);
    }
    file.close();
    if (written && file.error() != QFileDevice::NoError) {
        written = Failure{file.errorString()};
    }
    if (!written) {
        return Failure{QStringLiteral("Cannot tag %1: %2").arg(path, written.error())};
    }
    return Status::success();
}

} // namespace encoder
