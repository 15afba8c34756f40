#pragma once

#include "platform/result/result.h"
#include "platform/sqlite/sqlite.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

// Which lessons of the extended collection the search reads.
struct LessonFilter {
    // The lesson table has no rows: every sentence is read.
    bool allLessons = true;
    // Otherwise only the sentences of these lessons (none at all when empty).
    QList<int> books;
    bool operator==(const LessonFilter&) const = default;
};

// A dictionary example of one headword; soundfile is relative to SampleRoot.
struct LongmanSentence {
    QString word;
    QString sentence;
    QString soundfile;
};

// A sentence cut out of a lesson recording; endtime 0 plays to the end.
struct NceSentence {
    QString sentence;
    QString file;
    double starttime = 0;
    double endtime = 0;
    int book = 0;
};

struct Lesson {
    int id = 0;
    QString name;
    int NoSearch = 0;
};

// The optional example-sentence database `sample.db` in the program folder:
// one connection from startup to exit. Every value in a statement is bound.
class SampleDb {
  public:
    explicit SampleDb(QString connectionName = QStringLiteral("sample"));
    ~SampleDb();
    SampleDb(const SampleDb&) = delete;
    SampleDb& operator=(const SampleDb&) = delete;

    // Startup: opens the file when the folder holds one, reads the root folder
    // (maindir()) and builds the lesson filter. Without a usable example
    // database the example features stay off, whatever UseSampleDB says; a
    // file that is there but cannot be used is left as it is, and
    // openFailure() says why.
    bool open(const QString& programFolder);

    bool SampleDBReady() const { return ready_; }
    // Why the sample.db of the last open() is not used ("PATH is not an
    // example database: ..."); "" when it is used or there is none.
    const QString& openFailure() const { return openFailure_; }
    // The root folder of the example audio with a final "/", "" when none is set.
    QString SampleRoot() const { return sampleRoot_; }
    QString maindir() const { return maindir_; }
    QString lastError() const { return lastError_; }

    const LessonFilter& BookFilter() const { return bookFilter_; }
    void setBookFilter(LessonFilter filter) { bookFilter_ = std::move(filter); }
    // From the lesson table: the lessons whose NoSearch is 0, in table order.
    void buildBookFilter();

    // SampleRoot + soundfile ("\" read as "/"); "" while no root folder is set.
    QString soundPath(const QString& soundfile) const;
    // Stores an existing folder (one trailing "/" dropped) as the root folder,
    // adding the row when the table has none. False, and nothing changed, for
    // a text that names no folder.
    bool setRootFolder(const QString& folder);

    // The examples of a headword (compared without regard to letter case).
    QList<LongmanSentence> longman(const QString& word);
    // The sentences of the lessons BookFilter lets through, in table order.
    QList<NceSentence> nce();
    // The rowid and sentence of each row nce() gives, in its order, handed
    // to take one at a time: a search over many rows reads no more of them.
    Status nceSentences(const std::function<void(qint64 rowid, const QString& sentence)>& take);
    // The row of nce with that rowid, nullopt when there is none.
    std::optional<NceSentence> nceAt(qint64 rowid);
    QList<Lesson> books();
    std::optional<Lesson> book(int id);
    // False when no lesson has that number, or when the write fails (lastError says why).
    bool setNoSearch(int id, bool noSearch);

  private:
    void readRoot();
    // The statement reading these columns of the rows BookFilter lets
    // through, in table order, with its values; nullopt when it lets none.
    std::optional<std::pair<QString, QVariantList>> nceQuery(const QString& columns) const;

    sqlite::Connection connection_;
    // longman() and nceAt() run for every word of a fill-in: their statements
    // are prepared once per opened file (and dropped before it closes).
    sqlite::Statement& prepared(std::unique_ptr<sqlite::Statement>& statement, const char* sql,
                                const char* columns);
    std::unique_ptr<sqlite::Statement> longmanQuery_;
    std::unique_ptr<sqlite::Statement> nceAtQuery_;
    QString lastError_;
    QString openFailure_;
    bool ready_ = false;
    QString maindir_;
    QString sampleRoot_;
    LessonFilter bookFilter_;
};

namespace examples {

// The schema of sample.db, step by step (PRAGMA user_version counts the steps).
QList<QStringList> sampleSchemaSteps();
// Brings a database to the current schema: an empty one gets the tables
// longman, nce, book and maindir; an existing one keeps every row.
Status createSampleSchema(const QSqlDatabase& db);
// Opens an existing sample.db when it is an example database: an SQLite file
// holding one or more of the tables longman, nce, book and maindir (a file
// from before the version was kept may lack some), each with the columns the
// programs read from it. Anything else (an empty file, a file that is no
// SQLite database, a database of another kind) is closed again untouched,
// and the failure says "PATH is not an example database: WHY"; a file that
// cannot be opened gives "Cannot open PATH: WHY".
Status openSampleFile(sqlite::Connection& connection, const QString& path);
// The root folder + "/" + soundfile ("\\" read as "/"); "" without a root folder.
QString soundPathIn(const QString& maindir, const QString& soundfile);
// The text stored as root folder for a folder the user gives: one trailing
// "/" dropped; nullopt when it names no existing folder.
std::optional<QString> rootFolder(const QString& folder);
// Stores the root folder of the example audio in the one row of maindir,
// adding the row when the table has none.
Status writeMaindir(const QSqlDatabase& db, const QString& folder);
// The root folder of the example audio, "" when the table has no row.
Result<QString> readMaindir(const QSqlDatabase& db);
// Sets a lesson's search switch; false when no lesson has that number.
Result<bool> writeNoSearch(const QSqlDatabase& db, int id, bool noSearch);

} // namespace examples
