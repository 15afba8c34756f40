/*
 * Turns speech markup into a flat list of items. parseMarkup walks the string and uses tagEnd to
 * decide whether each "<" opens a tag or is plain text. Plain text is gathered with its entities
 * decoded, and each tag's inner text goes to parseTag. parseTag reads the tag name and, through
 * attribute, leadingInt and requiredName, its values, clamping numbers to their ranges. A tag it
 * does not understand yields no item but still ends the text before it.
 */
#include "platform/speech/markup.h"

#include <QRegularExpression>
#include <algorithm>
#include <optional>

namespace speech {

namespace {

// Without an "&" there is nothing to decode, so the string comes back untouched.
QString decodeEntities(QString text) {
    if (!text.contains(u'&')) {
        return text;
    }
    text.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
        .replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    text.replace(QStringLiteral("&quot;"), QStringLiteral("\""))
        .replace(QStringLiteral("&apos;"), QStringLiteral("'"));
    // "&amp;" is replaced last, so an escaped entity such as "&amp;lt;" becomes the text "&lt;"
    // and not "<".
    return text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
}

// Matches name="value" or name='value' pairs anywhere in the tag, comparing names without case;
// the first pair with the name wins.
std::optional<QString> attribute(const QString& tag, const QString& name) {
    static const QRegularExpression re(
        QStringLiteral(R"re(([A-Za-z]+)\s*=\s*(?:"([^"]*)"|'([^']*)'))re"));
    for (auto it = re.globalMatch(tag); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(1).compare(name, Qt::CaseInsensitive) == 0) {
            // Group 2 is the double-quoted value and group 3 the single-quoted one; testing where
            // group 2 starts keeps an empty "" value from being read as the other form.
            return m.capturedStart(2) >= 0 ? m.captured(2) : m.captured(3);
        }
    }
    return std::nullopt;
}

// The leading integer of an attribute value ("-3", " 50"); 0 when none.
int leadingInt(const QString& value) {
    static const QRegularExpression re(QStringLiteral(R"(^\s*([+-]?\d+))"));
    const auto m = re.match(value);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

// The name of a voice's required attributes "name=X;language=409".
std::optional<QString> requiredName(const QString& required) {
    // Pieces without "=", or with nothing before it, are skipped; "language=409;name=X" also gives
    // "X".
    for (const QString& piece : required.split(u';')) {
        const qsizetype eq = piece.indexOf(u'=');
        if (eq > 0 &&
            piece.left(eq).trimmed().compare(QStringLiteral("name"), Qt::CaseInsensitive) == 0) {
            return piece.mid(eq + 1).trimmed();
        }
    }
    return std::nullopt;
}

std::optional<MarkupItem> parseTag(const QString& tag) {
    using Kind = MarkupItem::Kind;
    static const QRegularExpression nameRe(QStringLiteral(R"(^\s*(/?)\s*([A-Za-z]+))"));
    const auto m = nameRe.match(tag);
    if (!m.hasMatch()) {
        return std::nullopt;
    }
    const bool closing = !m.captured(1).isEmpty();
    const QString name = m.captured(2).toLower();
    // Only </volume> closes anything; every other closing tag yields no item.
    if (closing) {
        return name == QStringLiteral("volume") ? std::optional(MarkupItem{Kind::EndVolume, {}, 0})
                                                : std::nullopt;
    }
    if (name == QStringLiteral("rate")) {
        if (const auto v = attribute(tag, QStringLiteral("absspeed"))) {
            return MarkupItem{Kind::Rate, {}, std::clamp(leadingInt(*v), -10, 10)};
        }
    } else if (name == QStringLiteral("voice")) {
        if (const auto v = attribute(tag, QStringLiteral("required"))) {
            if (const auto voiceName = requiredName(*v)) {
                return MarkupItem{Kind::Voice, *voiceName, 0};
            }
        }
    } else if (name == QStringLiteral("volume")) {
        const auto v = attribute(tag, QStringLiteral("level"));
        // A volume tag without a level still opens a full-volume span, so its </volume> has one to
        // close.
        return MarkupItem{Kind::Volume, {}, v ? std::clamp(leadingInt(*v), 0, 100) : 100};
    } else if (name == QStringLiteral("silence")) {
        if (const auto v = attribute(tag, QStringLiteral("msec"))) {
            return MarkupItem{Kind::Silence, {}, std::clamp(leadingInt(*v), 0, kMaxSilenceMsec)};
        }
    }
    return std::nullopt;
}

// The end (the ">") of the tag that starts at open, or -1 when the "<" there
// is plain text: a tag starts with a name, "/", "!" or "?" right after the
// "<" and ends before the next "<".
qsizetype tagEnd(const QString& markup, qsizetype open) {
    const qsizetype next = open + 1;
    if (next >= markup.size()) {
        return -1;
    }
    const QChar first = markup.at(next);
    const bool named = (first >= u'A' && first <= u'Z') || (first >= u'a' && first <= u'z') ||
                       first == u'/' || first == u'!' || first == u'?';
    // Both searches start after the "<": in "<b <i>" the second "<" comes before the ">", so "<b "
    // stays text.
    const qsizetype close = markup.indexOf(u'>', next);
    const qsizetype reopen = markup.indexOf(u'<', next);
    if (!named || close < 0 || (reopen >= 0 && reopen < close)) {
        return -1;
    }
    return close;
}

} // namespace

QList<MarkupItem> parseMarkup(const QString& markup) {
    QList<MarkupItem> items;
    QString text; // plain text gathered since the last tag
    auto flushText = [&items, &text] {
        if (!text.isEmpty()) {
            items.append({MarkupItem::Kind::Text, decodeEntities(text), 0});
            text.clear();
        }
    };
    qsizetype pos = 0;
    while (pos < markup.size()) {
        const qsizetype open = markup.indexOf(u'<', pos);
        const qsizetype textEnd = open < 0 ? markup.size() : open;
        text += QStringView(markup).mid(pos, textEnd - pos);
        if (open < 0) {
            break;
        }
        const qsizetype close = tagEnd(markup, open);
        if (close < 0) {
            // Only the "<" is taken and the search resumes after it, so a real tag later in the
            // same text is still found.
            text += u'<'; // "one < two" is spoken as written
            pos = open + 1;
            continue;
        }
        flushText();
        // The inner text excludes the "<" and ">": <rate absspeed="-3"> passes rate absspeed="-3"
        // and gives a Rate item with number -3.
        if (auto item = parseTag(markup.mid(open + 1, close - open - 1))) {
            items.append(*item);
        }
        pos = close + 1;
    }
    flushText();
    return items;
}

} // namespace speech
