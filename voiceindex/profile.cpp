/*
 * Implements profile-style operations on index files: lookups and lists sized to GBK byte
 * capacities, and writers that either rewrite a file in its own encoding or append to it. Lookups
 * and lists load a VoiceIndex and pass its answers through cutToBytes and packList, which count
 * bytes with gbkBytes. sectionHasEntries instead streams lines through detail::forEachLine and
 * stops as soon as it has an answer. writeEntry reads the whole file and picks its encoding with
 * bytesEncoding. It refuses text that would not read back, edits the decoded lines through
 * placeEntry, and saves the whole file again with CR LF line ends. Lines are judged with
 * detail::classify, the same rule VoiceIndex::parse uses, so a written entry reads back where it
 * was placed.
 */
#include "platform/folders/outputfile.h"
#include "platform/textcodec/textcodec.h"
#include "voiceindex/linereader.h"
#include "voiceindex/profileline.h"
#include "voiceindex/voiceindex.h"

#include <QFile>

namespace voiceindex {

using detail::ProfileLine;

namespace {

const QByteArray kUtf8Bom("\xEF\xBB\xBF");

// Case-insensitive compare used by placeEntry, so "Word" finds a section headed [word].
bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool isAscii(const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() >= 0x80) {
            return false;
        }
    }
    return true;
}

// "；GBK": its first byte (0xA3) cannot start a UTF-8 character.
const QString kGbkMarker = QStringLiteral("；GBK");

Failure notWritten(const QString& file, const QString& why) {
    return Failure{QStringLiteral("cannot write the index file %1: %2").arg(file, why)};
}

// Opening in append mode creates a missing file; a short write or a failed flush is reported with
// the file's error text.
Status appendBytes(const QString& file, const QByteArray& bytes) {
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Append)) {
        return notWritten(file, out.errorString());
    }
    if (out.write(bytes) != bytes.size() || !out.flush()) {
        return notWritten(file, out.errorString());
    }
    return Status::success();
}

bool hasLineBreak(const QString& text) {
    return text.contains(u'\r') || text.contains(u'\n');
}

// Where the entry goes: the line to replace, or the line to insert before.
struct Placement {
    // Stays -1 when no header of the section exists; the entry then goes at the end of the file
    // under a new header.
    qsizetype line = -1;
    bool replace = false;
    QString key; // the stored spelling of a replaced key
};

// Only the first section of the name is searched, and only the first matching key in it is
// replaced, following the reading rule that first occurrences win.
Placement placeEntry(const QStringList& lines, const QString& section, const QString& key) {
    qsizetype header = -1;
    for (qsizetype i = 0; i < lines.size() && header < 0; ++i) {
        const ProfileLine l = detail::classify(lines.at(i));
        if (l.kind == ProfileLine::Header && sameName(l.name, section)) {
            header = i;
        }
    }
    if (header < 0) {
        return {};
    }
    // Starting at the header makes an empty section insert right after it. Example: ["[word]",
    // "a=1", "", "[mean]"] with key b ends with lastContent 1, so b goes in at 2, before the blank
    // line.
    qsizetype lastContent = header;
    for (qsizetype i = header + 1; i < lines.size(); ++i) {
        const ProfileLine l = detail::classify(lines.at(i));
        if (l.kind == ProfileLine::Header) {
            break;
        }
        if (l.kind == ProfileLine::Entry && sameName(l.name, key)) {
            return {i, true, l.name};
        }
        // Comment lines count as content too; only blank lines are passed over.
        if (!lines.at(i).trimmed().isEmpty()) {
            lastContent = i;
        }
    }
    // After the section's last line, so blank separators stay before the next header.
    return {lastContent + 1, false, {}};
}

// The whole index anew, as every output is written; only a regular file can
// be an index.
Status saveBytes(const QString& file, const QByteArray& bytes) {
    if (const Status written = folders::writeOutput(file, bytes, {.regularOnly = true}); !written) {
        return notWritten(file, written.error());
    }
    return Status::success();
}

// GBK bytes of the text; plain ASCII, the usual case, needs no encoder.
int gbkBytes(const QString& text) {
    // ASCII text counts one byte per character; any other character sends the whole text to the
    // GBK encoder for its length.
    for (QChar c : text) {
        if (c.unicode() >= 0x80) {
            return textcodec::gbkLength(text);
        }
    }
    return static_cast<int>(text.size());
}

// Every line, the last included, ends in CR LF: ["a", "b"] gives "a\r\nb\r\n". An empty list gives
// "" rather than a lone line break.
QString joinLines(const QStringList& lines) {
    return lines.isEmpty() ? QString()
                           : lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

} // namespace

// Returns the whole text when it fits; otherwise adds characters one by one while their GBK bytes
// stay within maxBytes. Example: "ab中" with maxBytes 3 counts 1 and 1, then the two bytes of 中
// would make 4, so "ab" comes back.
QString cutToBytes(const QString& text, int maxBytes) {
    if (maxBytes <= 0) {
        return QString();
    }
    if (gbkBytes(text) <= maxBytes) {
        return text;
    }
    int used = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        // A surrogate pair is one character, which GBK stores as a single "?".
        const qsizetype width = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const int bytes = gbkBytes(text.mid(i, width));
        if (used + bytes > maxBytes) {
            break;
        }
        used += bytes;
        i += width;
    }
    return text.left(i);
}

// capacity - 1 leaves room for the NUL, so capacity 511 returns up to 510 bytes. A found but empty
// value also gives length 0, the same as a missing key.
ProfileText lookup(const VoiceIndex& index, const QString& section, const QString& key,
                   int capacity) {
    const std::optional<QString> found = index.find(section, key);
    if (!found) {
        return {};
    }
    ProfileText out;
    out.text = cutToBytes(*found, capacity - 1);
    out.length = gbkBytes(out.text);
    return out;
}

// Example with capacity 10 and items "abc", "defgh": abc takes 4, so count is 4. defgh would need
// 6 more, over the 9 allowed, so it is cut to 10 - 2 - 4 = 4 bytes, "defg". count becomes 8,
// because the cut item's bytes are counted without its NUL. Items after the cut are dropped.
ProfileList packList(const QStringList& items, int capacity) {
    ProfileList out;
    // Below 2 there is no room for one terminated item plus the final NUL, so nothing is listed.
    if (capacity < 2) {
        return out;
    }
    for (const QString& item : items) {
        const int bytes = gbkBytes(item);
        // Each item takes its NUL; the list keeps room for its own final NUL.
        if (out.count + bytes + 1 <= capacity - 1) {
            out.items << item;
            out.count += bytes + 1;
            continue;
        }
        // Does not fit: the list ends in the cut item and two NULs.
        const QString cut = cutToBytes(item, capacity - 2 - out.count);
        // When no byte is left the cut is empty, no item is added and count stays as it was.
        if (!cut.isEmpty()) {
            out.items << cut;
        }
        out.count += gbkBytes(cut);
        break;
    }
    return out;
}

// Loads and parses the whole file on each call; a missing file answers like a missing key.
ProfileText lookup(const QString& file, const QString& section, const QString& key, int capacity) {
    return lookup(VoiceIndex::load(file), section, key, capacity);
}

ProfileList sectionNames(const QString& file, int capacity) {
    return packList(VoiceIndex::load(file).sectionNames(), capacity);
}

ProfileList sectionKeys(const QString& file, const QString& section, int capacity) {
    return packList(VoiceIndex::load(file).keys(section), capacity);
}

// Builds the line as it would be written and reads it back with classify. Example: key "a=b" reads
// as key "a", and key "[x]" makes "[x]=v" read as a header, so both are refused. A value may hold
// "=", because only the first one ends the key.
bool isStorableEntry(const QString& key, const QString& value) {
    if (hasLineBreak(key) || hasLineBreak(value)) {
        return false;
    }
    const ProfileLine l = detail::classify(QString(key + u'=' + value));
    return l.kind == ProfileLine::Entry && l.name == key.trimmed() && l.value == value.trimmed();
}

Encoding bytesEncoding(const QByteArray& bytes) {
    return bytes.startsWith(kUtf8Bom) || textcodec::looksLikeUtf8(bytes) ? Encoding::Utf8
                                                                         : Encoding::Gbk;
}

// An unopenable file counts as GBK; otherwise streamEncoding judges the bytes in pieces from the
// start, without holding the whole file.
Encoding fileEncoding(const QString& file) {
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        return Encoding::Gbk;
    }
    return detail::streamEncoding(in);
}

// The query is trimmed and folded, as VoiceIndex matches names. forEachLine's result is ignored,
// so an unreadable file leaves found false.
bool sectionHasEntries(const QString& file, const QString& section) {
    const QString wanted = section.trimmed().toCaseFolded();
    bool inSection = false;
    bool found = false;
    detail::forEachLine(file, [&](QStringView raw) {
        const ProfileLine l = detail::classify(raw);
        if (l.kind == ProfileLine::Header) {
            // Only the first section of the name answers: its end ends the look.
            if (inSection) {
                return false;
            }
            // Lines before any header, and entries of other sections, are skipped while inSection
            // is false.
            inSection = l.name.toCaseFolded() == wanted;
        } else if (l.kind == ProfileLine::Entry && inSection) {
            found = true;
            return false;
        }
        return true;
    });
    return found;
}

// Checks by round trip: the text is encoded, decoded again and must come back equal. ASCII passes
// at once, since both encodings hold it unchanged.
bool canEncode(const QString& text, Encoding encoding) {
    if (isAscii(text)) {
        return true;
    }
    if (encoding == Encoding::Utf8) {
        return QString::fromUtf8(text.toUtf8()) == text;
    }
    return textcodec::fromGbk(textcodec::toGbk(text)) == text;
}

Status writeEntry(const QString& file, const QString& section, const QString& key,
                  const QString& value) {
    // The section name is trimmed, as classify trims it on reading.
    const QString name = section.trimmed();
    const QString k = key.trimmed();
    // A "]" would end the header early: "a]b" would be written as "[a]b]" and read back as section
    // "a".
    if (hasLineBreak(name) || name.contains(u']')) {
        return Failure{QStringLiteral("\"%1\" cannot be the name of a section").arg(name)};
    }
    if (!isStorableEntry(k, value)) {
        return Failure{QStringLiteral("\"%1\" and \"%2\" cannot be stored as one entry: "
                                      "a line break, or \"=\" or a header in the key")
                           .arg(k, value)};
    }
    // A missing file leaves bytes empty, which bytesEncoding takes as GBK, so the new file is
    // written in GBK.
    QByteArray bytes;
    QFile in(file);
    if (in.exists()) {
        if (!in.open(QIODevice::ReadOnly)) {
            return Failure{
                QStringLiteral("cannot read the index file %1: %2").arg(file, in.errorString())};
        }
        bytes = in.readAll();
        in.close();
    }
    const bool utf8 = bytesEncoding(bytes) == Encoding::Utf8;
    // In GBK a character it cannot hold would be stored as "?".
    if (!canEncode(name + k + value, utf8 ? Encoding::Utf8 : Encoding::Gbk)) {
        return Failure{
            QStringLiteral("the encoding of the index file %1 (%2) cannot hold "
                           "\"%3=%4\"")
                .arg(file, utf8 ? QStringLiteral("UTF-8") : QStringLiteral("GBK"), k, value)};
    }
    // The file is rebuilt from its lines, so every line break, a lone LF included, is written back
    // as CR LF.
    QStringList lines = textcodec::splitLines(textcodec::decodeText(bytes));

    const QString entry = k + u'=' + value;
    const Placement at = placeEntry(lines, name, k);
    if (at.line < 0) {
        // With no section of that name, the header and the entry go at the end of the file.
        lines << u'[' + name + u']' << entry;
    } else if (at.replace) {
        // Spacing around the old "=" is not kept: "a = 1" becomes "a=2".
        lines[at.line] = at.key + u'=' + value; // the key keeps its spelling
    } else {
        lines.insert(at.line, entry);
    }
    const QString text = joinLines(lines);
    if (!utf8) {
        return saveBytes(file, textcodec::toGbk(text));
    }
    // A UTF-8 file keeps a BOM only when it already had one.
    return saveBytes(file, (bytes.startsWith(kUtf8Bom) ? kUtf8Bom : QByteArray()) + text.toUtf8());
}

Status appendLines(const QString& file, const QStringList& lines, Encoding encoding) {
    // The lines follow whatever the file ends with. An empty list appends no bytes, though the
    // open still creates a missing file.
    const QString text = joinLines(lines);
    return appendBytes(file, encoding == Encoding::Utf8 ? text.toUtf8() : textcodec::toGbk(text));
}

// Reads the whole file; a file already read as GBK is left untouched and gives true.
bool keepReadingAsGbk(const QString& file) {
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray bytes = in.readAll();
    in.close();
    if (bytesEncoding(bytes) == Encoding::Gbk) {
        return true;
    }
    // A CR LF goes first when the last line lacks its line break, so the marker starts a line of
    // its own instead of joining the last entry.
    const QByteArray ending = bytes.isEmpty() || bytes.endsWith('\n') ? QByteArray() : "\r\n";
    return appendBytes(file, ending + textcodec::toGbk(kGbkMarker + QStringLiteral("\r\n"))).ok();
}

Status writeLines(const QString& file, const QStringList& lines) {
    // Always GBK, whatever the file held before, and the whole file is replaced.
    return saveBytes(file, textcodec::toGbk(joinLines(lines)));
}

QString backupPath(const QString& file) {
    return file + QStringLiteral(".bak");
}

} // namespace voiceindex
