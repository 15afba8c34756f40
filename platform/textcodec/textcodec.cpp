/*
 * Converts between GBK bytes and Qt strings and reads and writes whole text files: decodeText
 * chooses UTF-16 by BOM on request, then UTF-8 with or without its BOM, else GBK, and every write
 * goes out as GBK through toGbk. splitLines, isDoubleByte and gbkLength cut and measure text in
 * the same GBK terms.
 */
#include "platform/textcodec/textcodec.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>

namespace textcodec {

QByteArray toGbk(const QString& text) {
    QStringEncoder encoder("GBK");
    return encoder(text);
}

QString fromGbk(const QByteArray& bytes) {
    QStringDecoder decoder("GBK");
    return decoder(bytes);
}

// Pure ASCII returns false and so falls to GBK, which reads those bytes the same; only bytes
// holding some non-ASCII byte that decode as UTF-8 without error count.
bool looksLikeUtf8(const QByteArray& bytes) {
    bool nonAscii = false;
    for (char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            nonAscii = true;
            break;
        }
    }
    if (!nonAscii) {
        return false;
    }
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = decoder(bytes);
    return !decoder.hasError();
}

bool startsWithUtf16Bom(const QByteArray& bytes) {
    return bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
}

// The order matters: a UTF-16 BOM is honoured only with ByBom, the UTF-8 BOM is tested before the
// content check so it is stripped, and GBK takes whatever is left.
QString decodeText(const QByteArray& bytes, Utf16 utf16) {
    if (utf16 == Utf16::ByBom && startsWithUtf16Bom(bytes)) {
        const auto order =
            bytes.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE;
        QStringDecoder decoder(order, QStringDecoder::Flag::Stateless);
        return decoder(bytes.sliced(2));
    }
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        return QString::fromUtf8(bytes.mid(3));
    }
    if (looksLikeUtf8(bytes)) {
        return QString::fromUtf8(bytes);
    }
    return fromGbk(bytes);
}

// Each CR, LF or CR LF closes a line; for "a\r\nb\n" the loop gives "a" and "b" with start at the
// end, so EndsLastLine stops there and StartsEmptyLine adds an empty last line; empty text gives
// no lines or one empty line.
QStringList splitLines(const QString& text, FinalBreak finalBreak) {
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n') {
            continue;
        }
        lines << text.sliced(start, i - start);
        // A CR directly followed by LF is one break, not two, so no empty line appears between
        // them.
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            ++i;
        }
        start = i + 1;
    }
    if (start < text.size() || finalBreak == FinalBreak::StartsEmptyLine) {
        lines << text.sliced(start);
    }
    return lines;
}

bool isDoubleByte(QChar ch) {
    // ASCII takes one byte, and a lone surrogate half is not a character GBK could encode.
    if (ch.unicode() < 0x80 || ch.isSurrogate()) {
        return false;
    }
    return toGbk(QString(ch)).size() == 2;
}

bool isDoubleByte(const QString& oneCharacter) {
    if (oneCharacter.isEmpty()) {
        return false;
    }
    return toGbk(oneCharacter.left(1)).size() == 2;
}

int gbkLength(const QString& text) {
    return static_cast<int>(toGbk(text).size());
}

bool readTextFile(const QString& path, QString* text) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    *text = decodeText(file.readAll());
    return true;
}

static Status writeBytes(const QString& path, const QString& text, QIODevice::OpenMode mode) {
    QFile file(path);
    if (!file.open(mode)) {
        return Failure{QStringLiteral("cannot write %1: %2").arg(path, file.errorString())};
    }
    const QByteArray bytes = toGbk(text);
    // A short write (a full disk) may show only when the buffer goes out.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        return Failure{QStringLiteral("cannot write %1: %2").arg(path, file.errorString())};
    }
    return Status::success();
}

Status writeTextFile(const QString& path, const QString& text) {
    return writeBytes(path, text, QIODevice::WriteOnly | QIODevice::Truncate);
}

Status appendTextFile(const QString& path, const QString& text) {
    return writeBytes(path, text, QIODevice::WriteOnly | QIODevice::Append);
}

} // namespace textcodec
