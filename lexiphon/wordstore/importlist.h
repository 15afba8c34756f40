#pragma once

#include "lexiphon/wordstore/worddb.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>

class Prompts;
class VoiceIndex;
struct Settings;

// One word read from a word-list file, its word already cleaned for storing.
struct ImportEntry {
    QString word;
    QString mean;
    QString sample;
    bool operator==(const ImportEntry&) const = default;
};

// The title of the import's messages.
inline const QString kImportTitle = QStringLiteral("单词导入");

// The highest list number an import may give.
inline constexpr int kImportLimit = 7999;
// Byte layout of a GDS word list: a header, then fixed records.
inline constexpr int kGdsHeaderSize = 290;
inline constexpr int kGdsRecordSize = 128;

// cleanword, every "+" deleted, and control characters as importtext has them.
QString importword(const QString& word);
// A meaning or example as stored: a tab becomes a space, NUL and the other
// control characters are dropped (a stored text is one line of plain text).
QString importtext(const QString& text);
// True when the path's last four characters are ".GDS" in any letter case.
bool isGdsPath(const QString& path);
// True when the path ends in ".csv" or ".tsv" in any letter case.
bool isDelimitedPath(const QString& path);

// How a word-list file is read.
enum class WordListFormat {
    Txt,       // word=meaning lines and the other layouts of importparse.cpp
    Gds,       // fixed records after a header (a path ending in ".gds")
    Delimited, // a path ending in ".csv" or ".tsv", or a text list of tab-separated
               // columns (see wordListFormat): word, meaning, example columns
    AnkiText,  // notes exported as plain text: the first line starts with
               // "#separator:" or "#html:"
};

// What the lines of a list gave. A line here is a line of a TXT list, a
// record of a GDS file or of a delimited list (which may span lines). Empty
// lines count nowhere.
struct ImportCounts {
    int withMeaning = 0;    // a word with its meaning
    int withoutMeaning = 0; // a word without a meaning
    int skipped = 0;        // no word: empty word, a malformed record, the header row
    bool header = false;    // a header row named the columns (counted in skipped)
    // The line (from 1) of the record whose quote is never closed, 0 when
    // none is (counted in skipped). Reading went on at its next line, and
    // there the quotes pair up: a list has at most one such record.
    int unclosedQuote = 0;
    bool operator==(const ImportCounts&) const = default;
};

// A word-list file read into entries, in file order.
struct WordList {
    WordListFormat format = WordListFormat::Txt;
    QList<ImportEntry> entries;
    ImportCounts counts;
};

// The format of a file by its path and its text: ".gds" is GDS; a first
// line starting with "#separator:" or "#html:" is Anki text; ".csv" and ".tsv"
// are delimited; any other file is delimited by tabs when no line holds "="
// and its first line that is not blank holds a tab (a spreadsheet's "text,
// tab delimited"); anything else is TXT. Text is UTF-16 when it starts with
// its byte-order mark, else UTF-8 or GBK (textcodec::decodeText).
WordListFormat wordListFormat(const QString& path, const QByteArray& bytes);
// Reads a whole word-list file in its format. TXT and GDS are read exactly as
// parseWordListText and parseGdsFile read them.
WordList readWordList(const QString& path, const QByteArray& bytes);

// The entries of a TXT word list, in file order (see importparse.cpp for the
// line rules). A word still pending at the end is dropped.
QList<ImportEntry> parseWordListText(const QString& text);
// The entries of a whole GDS file (header included); a cut-short record adds nothing.
QList<ImportEntry> parseGdsFile(const QByteArray& bytes);

// The readers of the formats, with their counts. The TXT and GDS entries are
// those of the two functions above; a skipped TXT line is one that went into
// no entry.
WordList readTxtList(const QString& text);
WordList readGdsList(const QByteArray& bytes);
// Delimited text (see importdelimited.cpp): the separator is found in the
// first record, `preferred` winning a tie. A first record naming the columns
// (word, meaning, example or 单词, 词意, 例句, in any letter case; "word" at
// least) maps them by name; otherwise the columns are word, meaning, example.
WordList readDelimitedList(const QString& text, QChar preferred);
// Anki's notes as plain text: "#key:value" header lines ("#separator:",
// "#html:", "#columns:", the "#... column:" numbers), then delimited records
// (a tab between fields unless "#separator:" names another).
WordList readAnkiText(const QString& text);

// The recording the voice index names for the word in the section, "" when
// there is none. The path is used as the index gives it.
QString findvoice(const VoiceIndex& index, const QString& section, const QString& word);

// What the window sees of a running import. Every member may be left empty.
struct ImportObserver {
    // The import is about to store words: drop unsaved edits, disable the
    // controls, show the panel with its first status text.
    std::function<void()> started;
    // A new text for the panel's status line (Label16).
    std::function<void(const QString&)> status;
    // The word now being stored (Label18).
    std::function<void(const QString&)> storing;
    // Lets pending window events run; called after every entry.
    std::function<void()> yield;
    // The import is over (whatever the outcome): hide the panel, enable the controls.
    std::function<void()> finished;
};

// The example search over the new rows, given the row count before the
// import. Hand one in only while the example database is open.
using ExampleSearch = std::function<void(int rowsBefore)>;

struct ImportResult {
    // ListUnread: the word list could not be read before any word was stored
    // (`error` says why); the caller says so as for its other reads.
    // Refused: a delimited (CSV/TSV) list none of whose lines gave a meaning, most
    // likely a file of other columns or separators; nothing was stored and
    // the caller says so (importRefusedText in the window).
    enum class Outcome { Done, LimitReached, ReadFailed, StoreFailed, ListUnread, Refused };
    Outcome outcome = Outcome::Done;
    int rowsBefore = 0;
    int stored = 0;
    QString error;
    // What the file's lines gave (also when nothing was stored).
    WordListFormat format = WordListFormat::Txt;
    ImportCounts counts;
    // When set, the caller rebuilds the list from `relistQuery` without
    // renumbering, keeps it as the list's query and takes `listOrder` as the
    // run order.
    bool relist = false;
    ListQuery relistQuery = ListQuery::MatchAsc;
    ListOrder listOrder = ListOrder::WordAscending;
};

// Appends the words of a word-list file to the word table, with their
// recordings from the three voice indexes of the settings. Every row stored
// before a failure stays stored. A file that readWordListFile refuses is
// said in a box (wordListFaultText) and ends as ReadFailed.
ImportResult importlist(const QString& path, WordDb& db, const Settings& settings, Prompts& prompts,
                        const ImportObserver& observer = {},
                        const ExampleSearch& searchsamplea = {});
// The same for a list the caller has read itself.
ImportResult importWordList(const WordList& list, WordDb& db, const Settings& settings,
                            Prompts& prompts, const ImportObserver& observer = {},
                            const ExampleSearch& searchsamplea = {});

// The window's words after an import whose lines were skipped (other than a
// header row) or gave words without a meaning; empty when all went well.
QString importNoticeText(const ImportResult& result);
// The window's words for a refused list: what columns and separators it
// needs, and the lines whose quote is not closed.
QString importRefusedText(const QString& path, const ImportCounts& counts = {});
