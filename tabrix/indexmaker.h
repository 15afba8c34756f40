#pragma once

#include "platform/result/result.h"

#include <QList>
#include <QString>
#include <functional>

class Prompts;
class Registry;

// Tabrix: writes a voice index for a folder tree of recordings. Every file
// whose name ends in "." + one of the types becomes one entry of the "word"
// section, keyed by the name without that ending, with its full path as value.
namespace tabrix {

// One row of TypeTable.
struct TypeRow {
    QString type;           // as typed, without surrounding blanks
    qint16 matchLength = 0; // length of the type + 1 (the dot)
    qint64 fileCount = 0;
    qint64 byteTotal = 0; // 64-bit so that a large tree cannot overflow it
};
using TypeTable = QList<TypeRow>;

inline constexpr int kMaxTypes = 99;

// The type list of the "file types" box: pieces separated by ";".
TypeTable makeTypeTable(const QString& typeText);

// Text up to the first NUL (all of it when there is none), stored back too.
QString StripNulls(QString& text);

enum class Backup { NotNeeded, Made, Failed };
// Renames an existing non-empty index to its name + ".bak"; never overwrites
// an existing backup.
Backup backupIndex(const QString& indexPath);

bool isRootFolder(const QString& folder);

// Called once per folder as the scan reaches it.
using Progress = std::function<void(const QString& folder)>;

// Why a file of a matching type got no entry.
enum class SkipReason {
    NotInEncoding, // its path holds a character the index's encoding cannot (GBK: emoji, rare CJK)
    Undecodable,   // its name is not valid text in the file system's encoding: no path reaches it
    EqualsInKey,   // "=" in the key would end the key early
    ReadsAsHeader, // the line would read as a section header ("[x] y.wav")
    LineBreak,     // a line break in the name or a folder name would split the line
    FolderUnread,  // a folder that could not be read: its files are not known
};

struct SkippedName {
    QString path; // the full path; a folder's ends in "/"
    SkipReason reason;
};

// What a written index holds.
struct IndexSummary {
    QString text;               // the totals per type and the skipped names
    QList<SkippedName> skipped; // every matching file without an entry, in scan order
};

// Appends the "[word]" header and one entry per matching file of the tree to
// the index, counting into the table. The folder is made absolute first, so
// the entries always carry absolute paths. The index keeps the encoding it
// has (voiceindex::fileEncoding: GBK when missing or empty, as in every run);
// a file whose line that encoding cannot hold, or that cannot be one entry,
// gets no entry and is not counted: it is listed in `skipped` and in the
// summary. No entry points at a path other than its file's. An index that
// cannot be written is a failure with the message to show.
[[nodiscard]] Result<IndexSummary> makeIndex(const QString& folder, const QString& indexPath,
                                             TypeTable& types, const Progress& progress = {});

QString summaryText(const TypeTable& types);

// How many skipped names the summary lists by name; the rest are counted.
inline constexpr int kListedSkips = 10;
// "" when nothing was skipped; otherwise an empty line, the count, then the
// first kListedSkips paths (relative to the scanned folder) with their reasons.
QString skippedText(const QList<SkippedName>& skipped, const QString& root);

// Stores the index's absolute path as IDX under Software\Sonrel.
[[nodiscard]] Status registerIndex(Registry& registry, const QString& indexPath);

// One click of "Go!". The front end supplies the folder (a null text means the
// user cancelled) and shows the busy pointer while the tree is scanned.
struct RunHooks {
    std::function<QString()> chooseFolder;
    std::function<void(bool busy)> setBusy;
    Progress progress;
};

enum class RunEnd {
    Stopped,              // the run ended early; the window stays open for another run
    Finished,             // the summary was shown; the program ends
    FinishedUnregistered, // as Finished, but registering was asked for and failed (the
                          // summary says why)
};

RunEnd run(const QString& typeText, const QString& indexPath, const RunHooks& hooks,
           Prompts& prompts, Registry& registry);

} // namespace tabrix
