#pragma once

#include "platform/result/result.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// A voice index: an INI-style text file whose sections ("word", "mean",
// "sample", "RPath") map a word to the audio file that speaks it.
//
// Reading rules, shared by every program of the suite:
// - section names and keys match without regard to letter case;
// - blanks around a key or a value are not part of it;
// - the first "=" of a line ends the key;
// - the first occurrence of a key in its section wins, and the first section
//   of a name is the one that answers;
// - lines before the first header belong to no section and answer nothing.
//
// Parse a file once and look words up in constant time; a bulk import looks up
// thousands of words and must not re-read the file for each.
class VoiceIndex {
  public:
    VoiceIndex() = default;

    static VoiceIndex parse(const QString& text);
    // A missing or unreadable file gives an empty index; *readable says which.
    static VoiceIndex load(const QString& path, bool* readable = nullptr);

    // The value of the first matching entry; nullopt when section or key is missing.
    std::optional<QString> find(const QString& section, const QString& key) const;
    // The value of the first matching entry, "" when there is none.
    QString value(const QString& section, const QString& key) const;

    bool hasSection(const QString& section) const;
    // Every header in file order (a repeated header is listed again).
    QStringList sectionNames() const;
    // The keys of the section in file order, repeated keys included.
    QStringList keys(const QString& section) const;

  private:
    struct Entry {
        QString key;
        QString value;
    };
    struct Section {
        QString name;
        QList<Entry> entries;
        QHash<QString, qsizetype> first; // folded key -> index of its first entry
    };

    const Section* sectionNamed(const QString& name) const;
    Section& openSection(const QString& name);

    QList<Section> sections_;
    QHash<QString, qsizetype> sectionIndex_; // folded name -> first section of that name
};

// Operations on index files that behave like the profile-string functions the
// suite's callers were written against: capacities are byte counts in GBK,
// the encoding the callers see, and include the terminating NUL.
namespace voiceindex {

// Capacity of Lexiphon's lookups (values of at most 510 bytes come back whole).
inline constexpr int kReaderCapacity = 511;

struct ProfileText {
    QString text;
    int length = 0; // GBK bytes of text; 0 means "no recording"
};

struct ProfileList {
    QStringList items; // the last one may be cut when the capacity ran out
    int count = 0;     // bytes the NUL-separated list takes, without its final NUL
};

// Cuts the text to at most maxBytes GBK bytes, never inside a character.
QString cutToBytes(const QString& text, int maxBytes);

ProfileText lookup(const VoiceIndex& index, const QString& section, const QString& key,
                   int capacity);
ProfileList packList(const QStringList& items, int capacity);

// One-shot forms that read the file for one answer.
ProfileText lookup(const QString& file, const QString& section, const QString& key, int capacity);
ProfileList sectionNames(const QString& file, int capacity);
ProfileList sectionKeys(const QString& file, const QString& section, int capacity);
// Whether the section has an entry (sectionKeys gives a key), the file read a
// piece at a time and only as far as the answer: an index of any size takes
// little memory. False for a missing or unreadable file.
bool sectionHasEntries(const QString& file, const QString& section);

// True when the line key=value reads back as this key with this value: no
// line break, no "=" in the key, and no key that would read as a header.
bool isStorableEntry(const QString& key, const QString& value);

// The encoding of an index file, as every reader takes it (textcodec's rule):
// UTF-8 when the file starts with a UTF-8 BOM or its bytes are valid UTF-8
// with at least one non-ASCII byte; GBK otherwise, and for a missing or
// empty file.
enum class Encoding { Gbk, Utf8 };
Encoding fileEncoding(const QString& file);
Encoding bytesEncoding(const QByteArray& bytes);

// True when the text, written in the encoding, reads back unchanged: GBK
// holds no emoji and no CJK letter outside its table (it would write "?").
bool canEncode(const QString& text, Encoding encoding);

// Replaces the value of the key's first occurrence in place, else appends
// key=value at the end of the section, else appends the section with its
// header at the end of the file; a missing file is created. Keys and values
// that cannot be stored as one entry (see isStorableEntry), or not in the
// file's encoding, are refused. A file read as UTF-8 is written back as
// UTF-8, anything else in GBK. A refusal or a failed write leaves the file as
// it was; the failure says which.
[[nodiscard]] Status writeEntry(const QString& file, const QString& section, const QString& key,
                                const QString& value);

// Whole-file writes with CR LF line ends, in GBK unless told otherwise. A
// character the encoding cannot hold is written as "?": callers check with
// canEncode first. The failure names the file and why it was not written.
[[nodiscard]] Status appendLines(const QString& file, const QStringList& lines,
                                 Encoding encoding = Encoding::Gbk);
[[nodiscard]] Status writeLines(const QString& file, const QStringList& lines);

// A GBK file whose bytes happen to be valid UTF-8 (a few Chinese names can
// be) would be read as UTF-8, and its non-ASCII entries would point nowhere.
// When that is so, appends a comment line (no "=", no header) that no UTF-8
// reading accepts. False when the file cannot be read or appended to.
bool keepReadingAsGbk(const QString& file);

// "word.idx" -> "word.idx.bak".
QString backupPath(const QString& file);

} // namespace voiceindex
