/*
 * Reads and maintains the example-sentence SQLite database. The free functions in examples check a
 * file's tables and columns, bring its schema up to date, and read or write the root folder and
 * the lesson switches. SampleDb owns one connection: open() runs openSampleFile, then reads the
 * root folder and builds the lesson filter, and every query method returns nothing until that has
 * succeeded (ready_). Rows are read by column position from the kLongmanColumns, kNceColumns and
 * kBookColumns lists. longman() and nceAt() reuse statements cached in unique_ptrs that open()
 * drops, and any failing query leaves its message in lastError_.
 */
#include "lexiphon/examples/sampledb.h"

#include "platform/folders/folders.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSqlQuery>
#include <QVariant>

namespace {

// One trailing "/" is dropped from a folder text; "/" itself stays.
QString withoutTrailingSlash(QString folder) {
    // The size check keeps a lone "/" as it is: "/data/" becomes "/data", "/" stays "/", and "//"
    // becomes "/".
    if (folder.size() > 1 && folder.endsWith(QLatin1Char('/'))) {
        folder.chop(1);
    }
    return folder;
}

// Gives the form SampleRoot holds: "" stays "", "/snd" becomes "/snd/", and "/snd/" is left
// unchanged.
QString rootOf(const QString& maindir) {
    if (maindir.isEmpty() || maindir.endsWith(QLatin1Char('/'))) {
        return maindir;
    }
    return maindir + QLatin1Char('/');
}

// The rows are read by the place of their columns in these lists: a file of
// its own may hold other columns, and in another order.
const char* const kLongmanColumns = "word, sentence, soundfile";
const char* const kNceColumns = "sentence, file, starttime, endtime, book";
const char* const kBookColumns = "id, name, NoSearch";

// Value positions 0..2 follow the order of kLongmanColumns, so the two must change together.
LongmanSentence longmanRow(const QSqlQuery& q) {
    return {q.value(0).toString(), q.value(1).toString(), q.value(2).toString()};
}

// A NULL time or book converts to 0 through QVariant; for endtime, 0 means play to the end.
NceSentence nceRow(const QSqlQuery& q) {
    return {q.value(0).toString(), q.value(1).toString(), q.value(2).toDouble(),
            q.value(3).toDouble(), q.value(4).toInt()};
}

Lesson lessonRow(const QSqlQuery& q) {
    return {q.value(0).toInt(), q.value(1).toString(), q.value(2).toInt()};
}

// Runs one statement with bound values and converts every row, in order.
template <typename RowOf>
auto selectRows(const QSqlDatabase& db, const QString& sql, const QVariantList& values, RowOf rowOf,
                QString* error) {
    // The element type is whatever rowOf returns, for example NceSentence when rowOf is nceRow.
    QList<decltype(rowOf(std::declval<const QSqlQuery&>()))> out;
    Result<QSqlQuery> q = sqlite::query(db, sql, values);
    // On a failed query the message goes to *error and an empty list is returned, the same list a
    // query with no rows gives.
    if (!q) {
        *error = q.error();
        return out;
    }
    while (q->next()) {
        out.append(rowOf(*q));
    }
    return out;
}

} // namespace

namespace examples {

// Version 1 holds the four tables every sample.db has had; a file from before
// the version was kept (version 0) already has them and keeps its rows.
// Version 2 indexes the sentences by lesson, as the example manager lists them.
// Version 3 indexes the dictionary examples by the three columns a dictionary
// import compares, so that its duplicate check finds a row without reading
// the whole table (an import of many rows would take quadratic time), and by
// headword in any letter case, as the example search looks a word up.
QList<QStringList> sampleSchemaSteps() {
    // Each inner list is one step, and the stored step count says which steps a file has already
    // run. New schema must therefore be appended as a new step. IF NOT EXISTS lets a version-0
    // file that already has the tables pass step one with its rows intact.
    return {
        {
            QStringLiteral("CREATE TABLE IF NOT EXISTS longman (id INTEGER PRIMARY KEY, word TEXT, "
                           "sentence TEXT, soundfile TEXT)"),
            QStringLiteral("CREATE TABLE IF NOT EXISTS nce (id INTEGER PRIMARY KEY, sentence "
                           "TEXT, file TEXT, starttime REAL, endtime REAL, book INTEGER)"),
            QStringLiteral("CREATE TABLE IF NOT EXISTS book (id INTEGER, name TEXT, "
                           "NoSearch INTEGER)"),
            QStringLiteral("CREATE TABLE IF NOT EXISTS maindir (maindir TEXT)"),
        },
        {QStringLiteral("CREATE INDEX IF NOT EXISTS nce_book ON nce (book)")},
        {QStringLiteral("CREATE INDEX IF NOT EXISTS longman_entry ON longman (word, sentence, "
                        "soundfile)"),
         QStringLiteral("CREATE INDEX IF NOT EXISTS longman_headword ON longman (word COLLATE "
                        "NOCASE)")},
    };
}

Status createSampleSchema(const QSqlDatabase& db) {
    return sqlite::migrate(db, sampleSchemaSteps());
}

namespace {

// Messages are English; a window may install a translator for them.
QString tr(const char* text) {
    return QCoreApplication::translate("examples", text);
}

Failure notExampleDatabase(const QString& path, const QString& why) {
    return Failure{tr("%1 is not an example database: %2").arg(path, why)};
}

// The example tables and the columns read from them.
struct ExampleTable {
    const char* name;
    QStringList columns;
};

// Built once on first call; the names are compared case-insensitively against what the file
// stores.
const QList<ExampleTable>& exampleTables() {
    static const QList<ExampleTable> tables = {
        {"longman", {"word", "sentence", "soundfile"}},
        {"nce", {"sentence", "file", "starttime", "endtime", "book"}},
        {"book", {"id", "name", "NoSearch"}},
        {"maindir", {"maindir"}},
    };
    return tables;
}

// The columns of a table (names as stored); empty when there is no such table.
Result<QStringList> columnsOf(const QSqlDatabase& db, const QString& table) {
    Result<QSqlQuery> q =
        sqlite::query(db, QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table});
    if (!q) {
        return Failure{q.error()};
    }
    QStringList names;
    while (q->next()) {
        names << q->value(0).toString();
    }
    return names;
}

Status checkExampleTables(const QSqlDatabase& db, const QString& path) {
    Result<QSqlQuery> q =
        sqlite::query(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type='table'"));
    if (!q) {
        return Failure{tr("Cannot open %1: %2").arg(path, q.error())};
    }
    QStringList stored;
    while (q->next()) {
        stored << q->value(0).toString();
    }
    bool any = false;
    // A known table that is absent is skipped, because older files may lack some. A present one
    // must have every listed column, and extra columns are allowed. Example: an nce table without
    // book fails with "its table nce has no column book".
    for (const ExampleTable& t : exampleTables()) {
        const QString name = QLatin1String(t.name);
        if (!stored.contains(name, Qt::CaseInsensitive)) {
            continue;
        }
        any = true;
        const Result<QStringList> columns = columnsOf(db, name);
        if (!columns) {
            return Failure{tr("Cannot open %1: %2").arg(path, columns.error())};
        }
        for (const QString& column : t.columns) {
            if (!columns->contains(column, Qt::CaseInsensitive)) {
                return notExampleDatabase(path,
                                          tr("its table %1 has no column %2").arg(name, column));
            }
        }
    }
    // No known table at all: an empty database gets its own message, apart from a database of some
    // other kind.
    if (!any) {
        return notExampleDatabase(
            path, stored.isEmpty()
                      ? tr("it holds no table")
                      : tr("it holds none of the tables longman, nce, book and maindir"));
    }
    return Status::success();
}

} // namespace

Status openSampleFile(sqlite::Connection& connection, const QString& path) {
    // Closed first, so a rejected or failed file never leaves the previous connection open.
    connection.close();
    // SQLite would open an empty file as a database without tables; checking the kind first gives
    // a precise reason and leaves such files unopened.
    const Result<sqlite::FileKind> kind = sqlite::fileKind(path);
    if (!kind) {
        return Failure{kind.error()};
    }
    if (*kind == sqlite::FileKind::Empty) {
        return notExampleDatabase(path, tr("the file is empty"));
    }
    if (*kind == sqlite::FileKind::Other) {
        return notExampleDatabase(path, tr("it is not an SQLite database"));
    }
    if (Status opened = connection.open(path); !opened) {
        return Failure{tr("Cannot open %1: %2").arg(path, opened.error())};
    }
    if (Status checked = checkExampleTables(connection.database(), path); !checked) {
        // A database of another kind is not kept open after the check fails.
        connection.close();
        return checked;
    }
    return Status::success();
}

QString soundPathIn(const QString& maindir, const QString& soundfile) {
    // With maindir "/snd" and soundfile "a\b.mp3" the result is "/snd/a/b.mp3"; without a root
    // folder the sound file cannot be found, so "" is returned.
    if (maindir.isEmpty()) {
        return {};
    }
    QString relative = soundfile;
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return rootOf(maindir) + relative;
}

std::optional<QString> rootFolder(const QString& folder) {
    const QString dir = withoutTrailingSlash(folder);
    if (dir.isEmpty() || !folders::folderexists(dir)) {
        return std::nullopt;
    }
    return dir;
}

Status writeMaindir(const QSqlDatabase& db, const QString& folder) {
    // An immediate transaction takes the write lock at its start, so no other writer can slip in
    // between the UPDATE and the INSERT and add a second row.
    sqlite::Transaction t(db, sqlite::Transaction::Lock::Immediate);
    if (!t.begun()) {
        return t.begun();
    }
    sqlite::Statement update(db, QStringLiteral("UPDATE maindir SET maindir=?"));
    Status stored = update.run({folder});
    // No row was updated, so the table is empty and the row is added. When there are several rows,
    // the UPDATE sets all of them.
    if (stored && update.query().numRowsAffected() == 0) {
        stored =
            sqlite::exec(db, QStringLiteral("INSERT INTO maindir (maindir) VALUES (?)"), {folder});
    }
    // The commit happens only after a successful write; a failed write returns its own error
    // instead.
    return stored ? t.commit() : stored;
}

Result<QString> readMaindir(const QSqlDatabase& db) {
    Result<QSqlQuery> q =
        sqlite::query(db, QStringLiteral("SELECT maindir FROM maindir ORDER BY rowid LIMIT 1"));
    if (!q) {
        return Failure{q.error()};
    }
    // An empty table is not a failure: it reads as "no root folder set".
    return q->next() ? q->value(0).toString() : QString();
}

Result<bool> writeNoSearch(const QSqlDatabase& db, int id, bool noSearch) {
    Result<QSqlQuery> q = sqlite::query(db, QStringLiteral("UPDATE book SET NoSearch=? WHERE id=?"),
                                        {noSearch ? 1 : 0, id});
    if (!q) {
        return Failure{q.error()};
    }
    // book.id is not a primary key, so several rows may share an id; all of them are updated and
    // the result is true. Zero rows affected means no such lesson.
    return q->numRowsAffected() > 0;
}

} // namespace examples

SampleDb::SampleDb(QString connectionName) : connection_(std::move(connectionName)) {}

SampleDb::~SampleDb() = default;

bool SampleDb::open(const QString& programFolder) {
    // State is cleared first, so a failed reopen leaves the object not ready. The cached
    // statements are released before openSampleFile closes the connection they were prepared on.
    ready_ = false;
    longmanQuery_.reset();
    nceAtQuery_.reset();
    openFailure_.clear();
    const QString path = folders::joinPath(programFolder, QStringLiteral("sample.db"));
    // A missing file leaves openFailure_ empty, which is how openFailure() tells "none" from
    // "unusable".
    if (!QFileInfo(path).isFile()) {
        return false; // an optional file: its absence is not reported
    }
    if (const Status opened = examples::openSampleFile(connection_, path); !opened) {
        lastError_ = openFailure_ = opened.error();
        return false;
    }
    ready_ = true;
    // This must come after ready_ is set, because books(), used by buildBookFilter, returns
    // nothing until then.
    readRoot();
    buildBookFilter();
    return true;
}

void SampleDb::readRoot() {
    // A failed read is treated like an empty table: no root folder, and lastError_ is not set.
    maindir_ = examples::readMaindir(connection_.database()).valueOr(QString());
    sampleRoot_ = rootOf(maindir_);
}

void SampleDb::buildBookFilter() {
    // Back to the default, allLessons. An empty lesson table or a failed read keeps it, so every
    // sentence is searched. Example: lessons {1, NoSearch 0} and {2, NoSearch 1} give books [1].
    bookFilter_ = LessonFilter{};
    const QList<Lesson> lessons = books();
    if (lessons.isEmpty()) {
        return;
    }
    bookFilter_.allLessons = false;
    for (const Lesson& l : lessons) {
        if (l.NoSearch == 0) {
            bookFilter_.books.append(l.id);
        }
    }
}

QString SampleDb::soundPath(const QString& soundfile) const {
    return examples::soundPathIn(maindir_, soundfile);
}

bool SampleDb::setRootFolder(const QString& folder) {
    if (!ready_) {
        return false;
    }
    const std::optional<QString> dir = examples::rootFolder(folder);
    if (!dir) {
        return false;
    }
    // The database is written before the members, so a failed write leaves maindir_ and SampleRoot
    // unchanged.
    const Status stored = examples::writeMaindir(connection_.database(), *dir);
    if (!stored) {
        lastError_ = stored.error();
        return false;
    }
    maindir_ = *dir;
    sampleRoot_ = rootOf(*dir);
    return true;
}

QList<LongmanSentence> SampleDb::longman(const QString& word) {
    if (!ready_) {
        return {};
    }
    // The word is bound on each run; NOCASE matches the longman_headword index. The statement is
    // prepared on the first call only.
    sqlite::Statement& longman =
        prepared(longmanQuery_, "SELECT %1 FROM longman WHERE word=? COLLATE NOCASE ORDER BY rowid",
                 kLongmanColumns);
    if (const Status ran = longman.run({word}); !ran) {
        lastError_ = ran.error();
        return {};
    }
    QSqlQuery& q = longman.query();
    QList<LongmanSentence> out;
    while (q.next()) {
        out.append(longmanRow(q));
    }
    // Releases the result set so the cached statement is free to run again on the next call.
    q.finish();
    return out;
}

std::optional<std::pair<QString, QVariantList>> SampleDb::nceQuery(const QString& columns) const {
    if (!ready_) {
        return std::nullopt;
    }
    // With no lesson table there is no WHERE clause and no bound values.
    if (bookFilter_.allLessons) {
        return std::pair{QStringLiteral("SELECT %1 FROM nce ORDER BY rowid").arg(columns),
                         QVariantList{}};
    }
    if (bookFilter_.books.isEmpty()) {
        return std::nullopt; // every lesson switched off: nothing to search
    }
    // One placeholder per lesson: books [1, 3] gives "book IN (?,?)" with the values 1 and 3.
    const QStringList marks(bookFilter_.books.size(), QStringLiteral("?"));
    QVariantList ids;
    for (int id : bookFilter_.books) {
        ids << id;
    }
    return std::pair{QStringLiteral("SELECT %1 FROM nce WHERE book IN (%2) ORDER BY rowid")
                         .arg(columns, marks.join(QLatin1Char(','))),
                     ids};
}

QList<NceSentence> SampleDb::nce() {
    // An empty list comes back both before open() succeeds and when every lesson is switched off.
    const auto select = nceQuery(QLatin1String(kNceColumns));
    if (!select) {
        return {};
    }
    return selectRows(connection_.database(), select->first, select->second, nceRow, &lastError_);
}

Status
SampleDb::nceSentences(const std::function<void(qint64 rowid, const QString& sentence)>& take) {
    const auto select = nceQuery(QStringLiteral("rowid, sentence"));
    if (!select) {
        // Nothing to read counts as success, and take is never called.
        return Status::success();
    }
    Result<QSqlQuery> q = sqlite::query(connection_.database(), select->first, select->second);
    if (!q) {
        lastError_ = q.error();
        return Failure{q.error()};
    }
    while (q->next()) {
        take(q->value(0).toLongLong(), q->value(1).toString());
    }
    return Status::success();
}

std::optional<NceSentence> SampleDb::nceAt(qint64 rowid) {
    if (!ready_) {
        return std::nullopt;
    }
    // Prepared once; rowid is unique, so at most one row comes back.
    sqlite::Statement& row = prepared(nceAtQuery_, "SELECT %1 FROM nce WHERE rowid=?", kNceColumns);
    if (const Status ran = row.run({rowid}); !ran) {
        lastError_ = ran.error();
        return std::nullopt;
    }
    QSqlQuery& q = row.query();
    std::optional<NceSentence> found;
    if (q.next()) {
        found = nceRow(q);
    }
    q.finish();
    return found;
}

sqlite::Statement& SampleDb::prepared(std::unique_ptr<sqlite::Statement>& statement,
                                      const char* sql, const char* columns) {
    // Prepared lazily against the current connection. open() resets the pointer, so the next file
    // gets a fresh statement.
    if (!statement) {
        statement = std::make_unique<sqlite::Statement>(
            connection_.database(), QString::fromLatin1(sql).arg(QLatin1String(columns)));
    }
    return *statement;
}

QList<Lesson> SampleDb::books() {
    if (!ready_) {
        return {};
    }
    return selectRows(
        connection_.database(),
        QStringLiteral("SELECT %1 FROM book ORDER BY rowid").arg(QLatin1String(kBookColumns)), {},
        lessonRow, &lastError_);
}

std::optional<Lesson> SampleDb::book(int id) {
    if (!ready_) {
        return std::nullopt;
    }
    const QList<Lesson> found =
        selectRows(connection_.database(),
                   QStringLiteral("SELECT %1 FROM book WHERE id=? ORDER BY rowid")
                       .arg(QLatin1String(kBookColumns)),
                   {id}, lessonRow, &lastError_);
    // Since ids may repeat, the first row in table order is the one returned.
    return found.isEmpty() ? std::nullopt : std::optional<Lesson>(found.first());
}

bool SampleDb::setNoSearch(int id, bool noSearch) {
    if (!ready_) {
        return false;
    }
    const Result<bool> changed = examples::writeNoSearch(connection_.database(), id, noSearch);
    if (!changed) {
        lastError_ = changed.error();
        return false;
    }
    // True only when at least one lesson row carried that id.
    return *changed;
}
