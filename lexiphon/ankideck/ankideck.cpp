/*
 * Derives the stable names and ids of an Anki deck from SHA-1 hashes, and converts between plain
 * text and field HTML. GUIDs and ids hash a fixed prefix plus the word key or deck name, so the
 * same input gives the same result and the prefixes keep the kinds apart. fieldText turns plain
 * text into escaped field HTML; stripHtml removes tags and decodes entities for sort fields and
 * checksums, and fieldChecksum hashes its result.
 */
#include "lexiphon/ankideck/ankideck.h"

#include <QCryptographicHash>
#include <QRegularExpression>

namespace ankideck {

namespace {

QByteArray sha1(const QString& text) {
    return QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1);
}

// The first 64 bits of a hash as a number.
quint64 leading64(const QByteArray& hash) {
    // Big-endian: the hash's first byte becomes the highest byte of n. At least 8 bytes are
    // needed, and SHA-1 gives 20.
    quint64 n = 0;
    for (int i = 0; i < 8; ++i) {
        n = (n << 8) | static_cast<quint8>(hash.at(i));
    }
    return n;
}

// Anki's own ids are milliseconds since 1970, about 1.7e12 now: a derived id
// lies between 1e12 and 2e12, clear of the default deck (1), and stays exact
// in the JSON readers of both programs (below 2^53).
qint64 derivedId(const QString& text) {
    constexpr quint64 kBase = 1'000'000'000'000ULL;
    // The remainder is below kBase, so the id lies from 1e12 to 2e12 - 1.
    return static_cast<qint64>(kBase + leading64(sha1(text)) % kBase);
}

} // namespace

QStringList fieldNames() {
    return {QStringLiteral("Word"),        QStringLiteral("Meaning"),
            QStringLiteral("Example"),     QStringLiteral("Translation"),
            QStringLiteral("Memory aid"),  QStringLiteral("WordAudio"),
            QStringLiteral("ExampleAudio")};
}

QString wordKey(const QString& word) {
    // simplified trims the ends and collapses inner whitespace, so "Big  Apple " and "big apple"
    // share one key.
    return word.simplified().toLower();
}

QString noteGuid(const QString& word) {
    static const QByteArray kTable =
        QByteArrayLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789!#$%&()*+,"
                          "-./:;<=>?@[]^_`{|}~");
    // The prefix keeps this hash apart from mediaName's hash of the same word key.
    quint64 n = leading64(sha1(QStringLiteral("lexiphon-note:") + wordKey(word)));
    QString guid;
    // Base-91 digits come out least significant first and are prepended, so the most significant
    // ends up first; the do-while gives one character even for n = 0. Since 91^10 exceeds 2^64, at
    // most 10 digits are made.
    do {
        guid.prepend(QLatin1Char(kTable.at(static_cast<qsizetype>(n % 91))));
        n /= 91;
    } while (n != 0);
    return guid;
}

QString mediaName(const QString& word, const QString& kind) {
    // The first 16 hex digits (64 bits) of the SHA-1 of the word key; unlike noteGuid, no prefix
    // is hashed.
    const QString hash = QString::fromLatin1(sha1(wordKey(word)).toHex().left(16));
    return QStringLiteral("lexiphon-") + hash + QLatin1Char('-') + kind + QStringLiteral(".mp3");
}

qint64 noteTypeId() {
    return derivedId(QStringLiteral("lexiphon-notetype:") + QLatin1String(kNoteTypeName));
}

qint64 deckId(const QString& deckName) {
    return derivedId(QStringLiteral("lexiphon-deck:") + deckName);
}

QString fieldText(const QString& plain) {
    // Control characters are no text: U+001F would even split the note into
    // more fields than its type has. Line breaks become <br>, a tab stays.
    QString text = plain;
    // C0 controls other than tab, CR and LF are dropped, and DEL too, before escaping.
    text.removeIf([](QChar c) {
        return (c.unicode() < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') ||
               c.unicode() == 0x7f;
    });
    QString html = text.toHtmlEscaped();
    // CRLF is replaced first so it becomes one <br>, not two.
    html.replace(QStringLiteral("\r\n"), QStringLiteral("<br>"));
    html.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    html.replace(QLatin1Char('\r'), QStringLiteral("<br>"));
    return html;
}

QString soundTag(const QString& mediaName) {
    return QStringLiteral("[sound:") + mediaName + QLatin1Char(']');
}

QString stripHtml(const QString& html) {
    static const QRegularExpression sound(QStringLiteral(R"(\[sound:([^\]]*)\])"));
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    static const QRegularExpression numeric(QStringLiteral("&#(x?)([0-9a-fA-F]+);"));
    QString text = html;
    // "[sound:a.mp3]" becomes "a.mp3".
    text.replace(sound, QStringLiteral("\\1"));
    text.remove(tag);
    QString decoded;
    qsizetype from = 0;
    // The result is built piece by piece: the text before each match, then the match's character.
    // E.g. "&#65;" and "&#x41;" both give "A"; a code of 0, one above 0x10FFFF or one that does
    // not parse in its base stays as written.
    for (QRegularExpressionMatchIterator it = numeric.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        decoded += text.mid(from, m.capturedStart() - from);
        bool ok = false;
        const uint code = m.captured(2).toUInt(&ok, m.captured(1).isEmpty() ? 10 : 16);
        decoded += ok && code > 0 && code <= 0x10FFFF
                       ? QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1)
                       : m.captured(0);
        from = m.capturedEnd();
    }
    decoded += text.mid(from);
    // &amp; comes last so "&amp;lt;" decodes to "&lt;" and not on to "<".
    const std::pair<const char*, const char*> entities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&nbsp;", " "}, {"&amp;", "&"}};
    for (const auto& [entity, character] : entities) {
        decoded.replace(QLatin1String(entity), QLatin1String(character));
    }
    return decoded;
}

qint64 fieldChecksum(const QString& html) {
    // 8 hex digits are 32 bits, so the checksum lies from 0 to 4294967295.
    return sha1(stripHtml(html)).toHex().left(8).toLongLong(nullptr, 16);
}

} // namespace ankideck
