// COMPOUND_TEXT read as the X Consortium's description of it has it: two
// halves (GL, bytes 0x21-0x7E; GR, 0xA0-0xFF), each showing the set last
// designated to it.
#include "addvoice/ui/compoundtext.h"

#include <QStringDecoder>

namespace addvoice {

namespace {

constexpr char kEsc = 0x1B;
constexpr unsigned char kCsi = 0x9B;
constexpr QChar kUnreadable = QChar::ReplacementCharacter;

// How the bytes of a set become characters: by a named encoding once their
// high bit is set (the EUC form of the double-byte sets, the ISO 8859 form of
// the others), or by a rule of its own.
enum class Rule { Ascii, JisRoman, Katakana, Named, Unknown };

struct CharSet {
    Rule rule;
    int width; // bytes per character
    const char* encoding = nullptr;
    bool operator==(const CharSet&) const = default;
};

constexpr CharSet kAscii{Rule::Ascii, 1};
constexpr CharSet kLatin1{Rule::Named, 1, "ISO-8859-1"};

// The set named by the final byte of a designation: 94 or 96 characters of
// one byte, or 94 x 94 of two.
CharSet designated(char size, char final) {
    if (size == '$') {
        switch (final) {
        case 'A':
            return {Rule::Named, 2, "EUC-CN"}; // GB 2312
        case '@':
        case 'B':
            return {Rule::Named, 2, "EUC-JP"}; // JIS X 0208
        case 'C':
            return {Rule::Named, 2, "EUC-KR"}; // KS C 5601
        default:
            return {Rule::Unknown, 2};
        }
    }
    if (size == '(' || size == ')') {
        switch (final) {
        case 'B':
            return kAscii;
        case 'J':
            return {Rule::JisRoman, 1};
        case 'I':
            return {Rule::Katakana, 1};
        default:
            return {Rule::Unknown, 1};
        }
    }
    static constexpr std::pair<char, const char*> kLatin[] = {
        {'A', "ISO-8859-1"}, {'B', "ISO-8859-2"}, {'C', "ISO-8859-3"},
        {'D', "ISO-8859-4"}, {'F', "ISO-8859-7"}, {'G', "ISO-8859-6"},
        {'H', "ISO-8859-8"}, {'L', "ISO-8859-5"}, {'M', "ISO-8859-9"}};
    for (const auto& [f, encoding] : kLatin) {
        if (f == final) {
            return {Rule::Named, 1, encoding};
        }
    }
    return {Rule::Unknown, 1};
}

QString unreadable(qsizetype characters) {
    return QString(characters, kUnreadable);
}

QString decodeNamed(const char* encoding, QByteArrayView bytes) {
    QStringDecoder decoder(encoding);
    return decoder.isValid() ? QString(decoder(bytes)) : unreadable(1);
}

// Characters of one set; bytes have their high bit set.
QString decodeRun(const CharSet& set, const QByteArray& bytes) {
    QString text;
    switch (set.rule) {
    case Rule::Named:
        return decodeNamed(set.encoding, bytes);
    case Rule::Unknown:
        return unreadable(bytes.size() / set.width);
    case Rule::Ascii:
    case Rule::JisRoman:
    case Rule::Katakana:
        break;
    }
    for (const char byte : bytes) {
        const auto code = static_cast<unsigned char>(byte & 0x7F);
        if (set.rule == Rule::Katakana) {
            text +=
                code >= 0x21 && code <= 0x5F ? QChar(char16_t(0xFF61 + code - 0x21)) : kUnreadable;
        } else if (set.rule == Rule::JisRoman && code == 0x5C) {
            text += QChar(u'\u00A5');
        } else if (set.rule == Rule::JisRoman && code == 0x7E) {
            text += QChar(u'\u203E');
        } else {
            text += QChar(char16_t(code));
        }
    }
    return text;
}

// The encoding an extended segment names, as X writes it ("big5-0",
// "iso8859-15") for the decoder.
QByteArray segmentEncoding(QByteArray name) {
    name = name.toLower();
    if (name.startsWith("iso8859-")) {
        return "ISO-8859-" + name.mid(8);
    }
    if (name == "iso10646-1") {
        return "UTF-16BE";
    }
    return name.endsWith("-0") ? name.chopped(2) : name;
}

class Reader {
  public:
    explicit Reader(QByteArrayView bytes) : bytes_(bytes) {}

    QString read() {
        while (at_ < bytes_.size()) {
            const auto byte = static_cast<unsigned char>(bytes_[at_]);
            if (byte == kEsc) {
                flush();
                escape();
            } else if (byte == kCsi) {
                skipDirection();
            } else if (byte == '\t' || byte == '\n' || byte == ' ') {
                flush();
                text_ += QChar(char16_t(byte));
                ++at_;
            } else if ((byte > 0x20 && byte < 0x7F) || byte >= 0xA0) {
                character(byte >= 0x80 ? gr_ : gl_);
            } else {
                ++at_; // other controls have no place in a title
            }
        }
        flush();
        return text_;
    }

  private:
    void flush() {
        if (!run_.isEmpty()) {
            text_ += decodeRun(runSet_, run_);
            run_.clear();
        }
    }

    void character(const CharSet& set) {
        const qsizetype end = at_ + set.width;
        const bool sameHalf =
            end <= bytes_.size() && (bytes_[end - 1] & 0x80) == (bytes_[at_] & 0x80);
        if (!sameHalf) {
            flush();
            text_ += kUnreadable;
            ++at_;
            return;
        }
        if (!(set == runSet_)) {
            flush();
            runSet_ = set;
        }
        for (; at_ < end; ++at_) {
            run_ += char(bytes_[at_] | (set.rule == Rule::Ascii ? 0 : 0x80));
        }
    }

    // ESC, then intermediate bytes (0x20-0x2F), then a final byte.
    void escape() {
        qsizetype end = at_ + 1;
        while (end < bytes_.size() && bytes_[end] >= 0x20 && bytes_[end] <= 0x2F) {
            ++end;
        }
        if (end >= bytes_.size()) {
            at_ = bytes_.size();
            return;
        }
        const QByteArrayView middle = bytes_.sliced(at_ + 1, end - at_ - 1);
        const char final = bytes_[end];
        at_ = end + 1;
        if (middle == "%" && final == 'G') {
            utf8();
        } else if (middle == "%/") {
            extendedSegment();
        } else if (middle == "(") {
            gl_ = designated('(', final);
        } else if (middle == ")") {
            gr_ = designated(')', final);
        } else if (middle == "-") {
            gr_ = designated('-', final);
        } else if (middle == "$" || middle == "$(") {
            gl_ = designated('$', final);
        } else if (middle == "$)") {
            gr_ = designated('$', final);
        }
    }

    // UTF-8 up to ESC % @ (or the end).
    void utf8() {
        const qsizetype end = bytes_.indexOf(QByteArrayView("\x1B%@"), at_);
        const qsizetype stop = end < 0 ? bytes_.size() : end;
        text_ += QString::fromUtf8(bytes_.sliced(at_, stop - at_));
        at_ = end < 0 ? stop : end + 3;
    }

    // Two length bytes (7 bits each), then the encoding's name, STX and the
    // bytes in that encoding, the name and STX counted in the length.
    void extendedSegment() {
        if (at_ + 2 > bytes_.size()) {
            at_ = bytes_.size();
            return;
        }
        const qsizetype length = (bytes_[at_] & 0x7F) * 128 + (bytes_[at_ + 1] & 0x7F);
        at_ += 2;
        const QByteArrayView segment = bytes_.sliced(at_, std::min(length, bytes_.size() - at_));
        at_ += segment.size();
        const qsizetype stx = segment.indexOf('\x02');
        if (stx < 0) {
            text_ += kUnreadable;
            return;
        }
        const QByteArray encoding = segmentEncoding(segment.first(stx).toByteArray());
        text_ += decodeNamed(encoding.constData(), segment.sliced(stx + 1));
    }

    // CSI [1|2] ]: the direction of the text, which a title does not show.
    void skipDirection() {
        ++at_;
        while (at_ < bytes_.size() && (bytes_[at_] < 0x40 || bytes_[at_] > 0x7E)) {
            ++at_;
        }
        ++at_;
    }

    QByteArrayView bytes_;
    qsizetype at_ = 0;
    CharSet gl_ = kAscii;
    CharSet gr_ = kLatin1;
    CharSet runSet_ = kAscii;
    QByteArray run_;
    QString text_;
};

} // namespace

QString decodeCompoundText(QByteArrayView bytes) {
    return Reader(bytes).read();
}

} // namespace addvoice
