#include "voiceindex/linereader.h"

#include <QStringDecoder>
#include <algorithm>

namespace voiceindex::detail {

namespace {

const QByteArray kUtf8Bom("\xEF\xBB\xBF");

// Where the bytes may be cut: after their last ASCII byte. No UTF-8 sequence
// holds one, so the pieces cut there are valid UTF-8 exactly when the whole
// is, and decode one by one to the text of the whole; 0 when there is none.
qsizetype afterLastAscii(const QByteArray& bytes) {
    for (qsizetype i = bytes.size(); i > 0; --i) {
        if (static_cast<unsigned char>(bytes[i - 1]) < 0x80) {
            return i;
        }
    }
    return 0;
}

// Reads the next piece onto the end of bytes; 0 at the end of the file, -1
// when it cannot be read.
qint64 readPiece(QFile& in, QByteArray& bytes, qsizetype pieceBytes) {
    const qsizetype had = bytes.size();
    bytes.resize(had + pieceBytes);
    const qint64 got = in.read(bytes.data() + had, pieceBytes);
    bytes.resize(had + qMax<qint64>(got, 0));
    return got;
}

// Splits the decoded text into lines as textcodec::splitLines does, a piece
// at a time: the last line of a piece may go on in the next one, and a CR
// that ends one piece and an LF that starts the next are one line break.
class LineSplitter {
  public:
    explicit LineSplitter(const std::function<bool(QStringView)>& take) : take_(take) {}

    // False once take wants no more lines.
    bool feed(QStringView text) {
        qsizetype start = 0;
        if (afterCr_ && !text.isEmpty()) {
            afterCr_ = false;
            start = text.front() == u'\n' ? 1 : 0;
        }
        for (qsizetype i = start; i < text.size(); ++i) {
            const QChar c = text[i];
            if (c != u'\r' && c != u'\n') {
                continue;
            }
            if (!hand(text.sliced(start, i - start))) {
                return false;
            }
            if (c == u'\r') {
                if (i + 1 == text.size()) {
                    afterCr_ = true;
                } else if (text[i + 1] == u'\n') {
                    ++i;
                }
            }
            start = i + 1;
        }
        pending_ += text.sliced(start);
        return true;
    }

    // The last line, when the text does not end with a line break.
    void finish() {
        if (!pending_.isEmpty()) {
            hand(QStringView());
        }
    }

  private:
    bool hand(QStringView end) {
        if (pending_.isEmpty()) {
            return take_(end);
        }
        pending_ += end;
        const bool more = take_(pending_);
        pending_.clear();
        return more;
    }

    const std::function<bool(QStringView)>& take_;
    QString pending_;
    bool afterCr_ = false;
};

} // namespace

Encoding streamEncoding(QFile& in, qsizetype pieceBytes) {
    if (in.peek(kUtf8Bom.size()) == kUtf8Bom) {
        return Encoding::Utf8;
    }
    bool nonAscii = false;
    QByteArray bytes;
    for (;;) {
        const qint64 got = readPiece(in, bytes, pieceBytes);
        const qsizetype cut = got > 0 ? afterLastAscii(bytes) : bytes.size();
        const QByteArrayView piece(bytes.constData(), cut);
        nonAscii = nonAscii || std::any_of(piece.begin(), piece.end(), [](char c) {
                       return static_cast<unsigned char>(c) >= 0x80;
                   });
        if (nonAscii) {
            QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            const QString decoded = decoder(piece);
            if (decoder.hasError()) {
                return Encoding::Gbk;
            }
        }
        bytes.remove(0, cut);
        if (got <= 0) {
            break;
        }
    }
    return nonAscii ? Encoding::Utf8 : Encoding::Gbk;
}

bool forEachLine(const QString& path, const std::function<bool(QStringView line)>& take,
                 qsizetype pieceBytes) {
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) {
        return false;
    }
    const Encoding encoding = streamEncoding(in, pieceBytes);
    if (!in.seek(0)) {
        return false;
    }
    const bool bom = in.peek(kUtf8Bom.size()) == kUtf8Bom;
    if (bom && in.read(kUtf8Bom.size()) != kUtf8Bom) {
        return false;
    }
    LineSplitter lines(take);
    QStringDecoder gbk("GBK");
    bool first = true;
    QByteArray bytes;
    for (;;) {
        const qint64 got = readPiece(in, bytes, pieceBytes);
        if (got < 0) {
            return false;
        }
        QString text;
        if (encoding == Encoding::Gbk) {
            text = gbk(bytes);
            bytes.clear();
        } else {
            // Each piece decoded on its own, like QString::fromUtf8() on the
            // whole: a UTF-8 mark is dropped at the start of the text only.
            const qsizetype cut = got > 0 ? afterLastAscii(bytes) : bytes.size();
            QStringDecoder utf8(QStringDecoder::Utf8,
                                first ? QStringDecoder::Flag::Stateless
                                      : QStringDecoder::Flag::Stateless |
                                            QStringDecoder::Flag::ConvertInitialBom);
            text = utf8(QByteArrayView(bytes.constData(), cut));
            first = first && cut == 0;
            bytes.remove(0, cut);
        }
        if (!lines.feed(text)) {
            return true;
        }
        if (got == 0) {
            break;
        }
    }
    lines.finish();
    return true;
}

} // namespace voiceindex::detail
