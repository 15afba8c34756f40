// Word lists from spreadsheets (CSV, TSV) and from Anki's notes exported as
// plain text, and the choice of a file's format.
#include "lexiphon/wordstore/delimited.h"
#include "lexiphon/wordstore/importlist.h"
#include "platform/textcodec/textcodec.h"

#include <algorithm>
#include <optional>

namespace {

// Where each value of an entry is found: an index into a record's fields,
// or -1 when no column gives it.
struct Columns {
    qsizetype word = -1;
    qsizetype mean = -1;
    qsizetype sample = -1;
};

enum class Column { Other, Word, Mean, Sample };

Column columnNamed(const QString& name) {
    const QString n = name.trimmed().toCaseFolded();
    if (n == u"word" || n == u"单词") {
        return Column::Word;
    }
    if (n == u"meaning" || n == u"词意") {
        return Column::Mean;
    }
    if (n == u"example" || n == u"例句") {
        return Column::Sample;
    }
    return Column::Other;
}

// The columns named among the usable ones, the first of each name winning;
// nothing when no column is named "word".
std::optional<Columns> namedColumns(const QStringList& names, const QList<qsizetype>& usable) {
    Columns c;
    for (const qsizetype i : usable) {
        qsizetype* slot = nullptr;
        switch (columnNamed(names.value(i))) {
        case Column::Word:
            slot = &c.word;
            break;
        case Column::Mean:
            slot = &c.mean;
            break;
        case Column::Sample:
            slot = &c.sample;
            break;
        case Column::Other:
            break;
        }
        if (slot && *slot < 0) {
            *slot = i;
        }
    }
    if (c.word < 0) {
        return std::nullopt;
    }
    return c;
}

// Word, meaning and example in the first three usable columns.
Columns columnsInOrder(const QList<qsizetype>& usable) {
    return {usable.value(0, -1), usable.value(1, -1), usable.value(2, -1)};
}

QList<qsizetype> allColumns(qsizetype count) {
    QList<qsizetype> all;
    for (qsizetype i = 0; i < count; ++i) {
        all << i;
    }
    return all;
}

// The character an entity names (&amp; &#38; &#x26;), if it names one.
std::optional<QString> entity(QStringView name) {
    if (name.startsWith(u'#')) {
        const bool hex = name.size() > 1 && (name[1] == u'x' || name[1] == u'X');
        const QStringView digits = name.sliced(hex ? 2 : 1);
        bool ok = false;
        const uint code =
            digits.isEmpty() || digits.size() > 8 ? 0 : digits.toUInt(&ok, hex ? 16 : 10);
        if (!ok || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            return std::nullopt;
        }
        const char32_t ucs4 = code;
        return QString::fromUcs4(&ucs4, 1);
    }
    static const QList<std::pair<QStringView, QStringView>> named = {
        {u"amp", u"&"},   {u"lt", u"<"},   {u"gt", u">"},
        {u"quot", u"\""}, {u"apos", u"'"}, {u"nbsp", u" "},
    };
    for (const auto& [n, text] : named) {
        if (name == n) {
            return text.toString();
        }
    }
    return std::nullopt;
}

QString decodeEntities(QStringView text) {
    QString out;
    qsizetype i = 0;
    while (i < text.size()) {
        // Entity names are short: only a near semicolon can end one.
        const QStringView near = text.sliced(i + 1, std::min<qsizetype>(12, text.size() - i - 1));
        const qsizetype length = text[i] == u'&' ? near.indexOf(u';') : -1;
        if (length >= 0) {
            if (const std::optional<QString> decoded = entity(near.first(length))) {
                out += *decoded;
                i += length + 2;
                continue;
            }
        }
        out += text[i];
        ++i;
    }
    return out;
}

// Tags that break a line in the card: a space keeps the words apart.
bool breaksLine(QStringView tag) {
    qsizetype end = 0;
    while (end < tag.size() && tag[end].isLetterOrNumber()) {
        ++end;
    }
    const QString name = tag.first(end).toString().toLower();
    return name == u"br" || name == u"div" || name == u"p" || name == u"li";
}

// A field of an HTML export as text: tags dropped (a line break and the
// block tags become a space), then the entities decoded. A "<" that starts
// no tag stays.
QString htmlText(QStringView html) {
    QString out;
    qsizetype i = 0;
    bool closes = true; // false once no ">" is left: nothing after is a tag
    while (i < html.size()) {
        const bool tagStart =
            closes && html[i] == u'<' && i + 1 < html.size() &&
            (html[i + 1].isLetter() || html[i + 1] == u'/' || html[i + 1] == u'!');
        const qsizetype close = tagStart ? html.indexOf(u'>', i + 1) : -1;
        closes = closes && (!tagStart || close >= 0);
        if (close < 0) {
            out += html[i];
            ++i;
            continue;
        }
        QStringView tag = html.sliced(i + 1, close - i - 1);
        if (tag.startsWith(u'/')) {
            tag = tag.sliced(1);
        }
        if (breaksLine(tag)) {
            out += u' ';
        }
        i = close + 1;
    }
    return decodeEntities(out);
}

// A field as stored: a line break inside it becomes a space (none after a
// space), control characters are dropped, and blanks around it go.
QString fieldText(const QString& raw, bool html) {
    const QString text = html ? htmlText(raw) : raw;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r' || text[i] == u'\n') {
            if (out.isEmpty() || out.back() != u' ') {
                out += u' ';
            }
        } else {
            out += text[i];
        }
    }
    return importtext(out).trimmed();
}

bool isBlank(const delimited::Record& r) {
    for (const QString& f : r.fields) {
        if (!f.trimmed().isEmpty()) {
            return false;
        }
    }
    return true;
}

// How the records of a list turn into entries.
struct Layout {
    std::optional<Columns> columns; // unset: by a header row, else in order
    QList<qsizetype> usable;        // the columns that may give a value (empty: all)
    bool html = false;
    int linesBefore = 0; // lines of the file before the records' text
};

WordList entriesOf(const QList<delimited::Record>& records, Layout layout, WordListFormat format) {
    WordList out;
    out.format = format;
    for (const delimited::Record& r : records) {
        if (r.malformed) {
            ++out.counts.skipped;
            out.counts.unclosedQuote = layout.linesBefore + r.line;
            continue;
        }
        if (isBlank(r)) {
            continue;
        }
        if (!layout.columns) {
            // The first record either names the columns or is the first word.
            const QList<qsizetype> usable = allColumns(r.fields.size());
            layout.columns = namedColumns(r.fields, usable);
            if (layout.columns) {
                out.counts.header = true;
                ++out.counts.skipped;
                continue;
            }
            layout.columns = columnsInOrder(usable);
        }
        const auto value = [&](qsizetype column) {
            return column < 0 ? QString() : fieldText(r.fields.value(column), layout.html);
        };
        // Trimmed again: a "+" the cleaning drops may have kept blanks apart.
        const QString word = importword(value(layout.columns->word)).trimmed();
        if (word.isEmpty()) {
            ++out.counts.skipped;
            continue;
        }
        ImportEntry e{word, value(layout.columns->mean), value(layout.columns->sample)};
        ++(e.mean.isEmpty() ? out.counts.withoutMeaning : out.counts.withMeaning);
        out.entries.append(std::move(e));
    }
    return out;
}

// The separator a "#separator:" line names: the character itself or its name.
std::optional<QChar> namedSeparator(const QString& value) {
    static const QList<std::pair<QString, QChar>> names = {
        {QStringLiteral("tab"), u'\t'},      {QStringLiteral("comma"), u','},
        {QStringLiteral("semicolon"), u';'}, {QStringLiteral("space"), u' '},
        {QStringLiteral("pipe"), u'|'},
    };
    if (value.size() == 1) {
        for (const auto& [name, c] : names) {
            if (value[0] == c) {
                return c;
            }
        }
    }
    const QString name = value.trimmed().toLower();
    for (const auto& [n, c] : names) {
        if (name == n) {
            return c;
        }
    }
    return std::nullopt;
}

bool startsAnkiHeader(QStringView line) {
    return line.startsWith(u"#separator:", Qt::CaseInsensitive) ||
           line.startsWith(u"#html:", Qt::CaseInsensitive);
}

// The text up to the first line break.
QStringView firstLine(QStringView text) {
    qsizetype end = 0;
    while (end < text.size() && text[end] != u'\r' && text[end] != u'\n') {
        ++end;
    }
    return text.first(end);
}

// A spreadsheet saved as tab-separated text: no line holds "=" (which the
// TXT rules need) and the first line that is not blank holds a tab.
bool isTabSeparatedText(QStringView text) {
    if (text.contains(u'=')) {
        return false;
    }
    for (QStringView rest = text; !rest.isEmpty();) {
        const QStringView line = firstLine(rest);
        if (!line.trimmed().isEmpty()) {
            return line.contains(u'\t');
        }
        rest = rest.sliced(std::min(rest.size(), line.size() + 1));
    }
    return false;
}

// The format of a text list (not GDS) by its path and text.
WordListFormat textFormat(const QString& path, QStringView text) {
    if (startsAnkiHeader(firstLine(text))) {
        return WordListFormat::AnkiText;
    }
    if (isDelimitedPath(path) || isTabSeparatedText(text)) {
        return WordListFormat::Delimited;
    }
    return WordListFormat::Txt;
}

} // namespace

bool isDelimitedPath(const QString& path) {
    const QString suffix = path.right(4).toLower();
    return suffix == u".csv" || suffix == u".tsv";
}

WordList readDelimitedList(const QString& text, QChar preferred) {
    const QChar separator = delimited::detectSeparator(text, preferred);
    return entriesOf(delimited::records(text, separator), Layout{}, WordListFormat::Delimited);
}

WordList readAnkiText(const QString& text) {
    std::optional<QChar> separator;
    bool html = false;
    std::optional<QString> columnNames;
    QList<qsizetype> special; // guid, note type, deck and tags: never a word's value
    qsizetype at = 0;
    int headerLines = 0;
    // Header lines come first, each "#key:value"; a line starting with "#"
    // without a colon is the first note.
    while (at < text.size() && text[at] == u'#') {
        const QStringView line = firstLine(QStringView(text).sliced(at));
        const qsizetype colon = line.indexOf(u':');
        if (colon < 0) {
            break;
        }
        const QString key = line.sliced(1, colon - 1).trimmed().toString().toLower();
        const QString value = line.sliced(colon + 1).toString();
        if (key == u"separator") {
            separator = namedSeparator(value);
        } else if (key == u"html") {
            html = value.trimmed().toLower() == u"true";
        } else if (key == u"columns") {
            columnNames = value;
        } else if (key == u"guid column" || key == u"notetype column" || key == u"deck column" ||
                   key == u"tags column") {
            bool ok = false;
            const int column = value.trimmed().toInt(&ok);
            if (ok && column > 0) {
                special << column - 1;
            }
        }
        at += line.size();
        ++headerLines;
        if (at < text.size() && text[at] == u'\r') {
            ++at;
        }
        if (at < text.size() && text[at] == u'\n') {
            ++at;
        }
    }
    const QStringView body = QStringView(text).sliced(at);
    // Without a separator named the export's own default: counting would
    // take the semicolons of HTML entities for separators.
    const QChar sep = separator.value_or(u'\t');
    const QList<delimited::Record> records = delimited::records(body, sep);

    QStringList names;
    if (columnNames) {
        const QList<delimited::Record> named = delimited::records(*columnNames, sep);
        names = named.value(0).fields;
    }
    qsizetype width = names.size();
    for (const delimited::Record& r : records) {
        width = std::max(width, r.fields.size());
    }
    for (const qsizetype i : special) {
        width = std::max(width, i + 1);
    }
    Layout layout;
    layout.html = html;
    layout.linesBefore = headerLines;
    for (qsizetype i = 0; i < width; ++i) {
        if (!special.contains(i)) {
            layout.usable << i;
        }
    }
    layout.columns = namedColumns(names, layout.usable).value_or(columnsInOrder(layout.usable));
    return entriesOf(records, layout, WordListFormat::AnkiText);
}

WordListFormat wordListFormat(const QString& path, const QByteArray& bytes) {
    if (isGdsPath(path)) {
        return WordListFormat::Gds;
    }
    return textFormat(path, textcodec::decodeText(bytes, textcodec::Utf16::ByBom));
}

WordList readWordList(const QString& path, const QByteArray& bytes) {
    if (isGdsPath(path)) {
        return readGdsList(bytes);
    }
    const QString text = textcodec::decodeText(bytes, textcodec::Utf16::ByBom);
    switch (textFormat(path, text)) {
    case WordListFormat::AnkiText:
        return readAnkiText(text);
    case WordListFormat::Delimited:
        if (!isDelimitedPath(path)) {
            // Chosen for its tabs: a comma in a meaning is no separator there.
            return entriesOf(delimited::records(text, u'\t'), Layout{}, WordListFormat::Delimited);
        }
        return readDelimitedList(text, path.right(4).toLower() == u".tsv" ? u'\t' : u',');
    case WordListFormat::Gds:
    case WordListFormat::Txt:
        break;
    }
    return readTxtList(text);
}
