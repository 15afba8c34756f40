/*
 * Keeps the word list in one SQLite table. open connects, refuses an existing file that has tables
 * but no word table, migrates the schema and adds an index on id. Each row has two numbers: pos
 * fixes stored order, and id is the list number shown, which listword rewrites as 1..n in display
 * order and which nextid_ follows for appends. Every read goes through select, which checks all
 * fourteen columns once per query and maps each row into a WordRecord. Writes that touch many rows
 * run inside one transaction.
 */
#include "lexiphon/wordstore/worddb.h"

#include <QDateTime>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>
#include <iterator>

namespace {

// pos, as INTEGER PRIMARY KEY, is SQLite's rowid, so inserts that leave it out get a key above the
// largest one. Text columns are NOT NULL with '' as default, which is why the text helper never
// binds NULL.
const char* const kCreateTable = "CREATE TABLE IF NOT EXISTS word ("
                                 " pos INTEGER PRIMARY KEY,"
                                 " id INTEGER NOT NULL DEFAULT 0,"
                                 " word TEXT NOT NULL DEFAULT '',"
                                 " mean TEXT NOT NULL DEFAULT '',"
                                 " sample TEXT NOT NULL DEFAULT '',"
                                 " wordsound TEXT NOT NULL DEFAULT '',"
                                 " meansound TEXT NOT NULL DEFAULT '',"
                                 " samplesound TEXT NOT NULL DEFAULT '',"
                                 " samplesoundcn TEXT NOT NULL DEFAULT '',"
                                 " starttime REAL NOT NULL DEFAULT 0,"
                                 " endtime REAL NOT NULL DEFAULT 0,"
                                 " selected INTEGER NOT NULL DEFAULT 0,"
                                 " sort REAL NOT NULL DEFAULT 0,"
                                 " matchclass INTEGER NOT NULL DEFAULT 0)";

// Version 1 is the table as every word.db has had it. A file from before the
// version was kept (version 0) already holds it, and the step leaves it so.
QList<QStringList> schemaSteps() {
    return {{QString::fromLatin1(kCreateTable)}};
}

// Marks are stored by list number, one row at a time; without this index each
// of them reads the whole table. It is no schema version of its own: a file
// with it stays readable by every earlier version, which ignores it.
const char* const kCreateNumberIndex = "CREATE INDEX IF NOT EXISTS word_id ON word (id)";

// An existing file is a word database when it holds the word table, or no
// table at all (an empty file). A database of another kind is not written to.
Status isWordDatabase(const QSqlDatabase& db) {
    Result<QSqlQuery> tables =
        sqlite::query(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type='table'"));
    if (!tables) {
        return Failure{tables.error()};
    }
    bool anyTable = false;
    // Names are compared without regard to case, as SQLite does; once the word table is found the
    // file is accepted, whatever other tables it holds.
    while (tables->next()) {
        if (tables->value(0).toString().compare(QLatin1String("word"), Qt::CaseInsensitive) == 0) {
            return {};
        }
        anyTable = true;
    }
    // Reached only when there were tables and none was word; a file with no tables at all is
    // accepted and gets its table from the schema step.
    if (anyTable) {
        return Failure{
            QStringLiteral("The file is a database of another kind: it has no word table")};
    }
    return {};
}

const char* const kColumns = "word, mean, sample, wordsound, meansound, samplesound, "
                             "samplesoundcn, starttime, endtime, matchclass";

// Ties keep stored order so that every view is repeatable.
QString orderClause(ListQuery q) {
    switch (q) {
    case ListQuery::Stored:
    case ListQuery::StoredRenumber:
        return " ORDER BY pos";
    case ListQuery::WordAsc:
        return " ORDER BY word COLLATE NOCASE, pos";
    case ListQuery::WordDesc:
        return " ORDER BY word COLLATE NOCASE DESC, pos";
    case ListQuery::MatchAsc:
        return " ORDER BY matchclass, pos";
    case ListQuery::MatchDesc:
        return " ORDER BY matchclass DESC, pos";
    case ListQuery::SoundAsc:
        return " ORDER BY wordsound COLLATE NOCASE, pos";
    case ListQuery::SoundDesc:
        return " ORDER BY wordsound COLLATE NOCASE DESC, pos";
    case ListQuery::SortKey:
        return " ORDER BY sort, pos";
    }
    // Reached only for a value outside the listed enumerators, which then falls back to stored
    // order.
    return " ORDER BY pos";
}

// Run orders offer no match-class or sound order; Stored reads by pos like the fallback.
QString runOrderClause(ListOrder order) {
    switch (order) {
    case ListOrder::WordAscending:
        return " ORDER BY word COLLATE NOCASE, pos";
    case ListOrder::WordDescending:
        return " ORDER BY word COLLATE NOCASE DESC, pos";
    case ListOrder::SortKey:
        return " ORDER BY sort, pos";
    case ListOrder::Stored:
        break;
    }
    return " ORDER BY pos";
}

// fromQuery reads these by index, so their order here must match the value(n) numbers in
// fromQuery, e.g. index 13 is matchclass.
const char* const kRowColumns[] = {"pos",           "id",        "word",      "mean",
                                   "sample",        "wordsound", "meansound", "samplesound",
                                   "samplesoundcn", "starttime", "endtime",   "selected",
                                   "sort",          "matchclass"};

// A row read without one of its columns would show or write that column as
// empty: such a table cannot be read.
Status hasRowColumns(const QSqlRecord& rec) {
    for (const char* name : kRowColumns) {
        if (rec.indexOf(QLatin1String(name)) < 0) {
            return Failure{
                QStringLiteral("the word table has no column \"%1\"").arg(QLatin1String(name))};
        }
    }
    return Status::success();
}

// The place of each row column in a query's result, found once per query:
// asking the query for its record on every row costs more than the row.
struct RowColumns {
    // at[c] is the result's column index for kRowColumns[c]; select has already confirmed every
    // name, so no entry is -1 when rows are read.
    int at[std::size(kRowColumns)];
    explicit RowColumns(const QSqlRecord& rec) {
        for (std::size_t c = 0; c < std::size(kRowColumns); ++c) {
            at[c] = rec.indexOf(QLatin1String(kRowColumns[c]));
        }
    }
};

WordRecord fromQuery(const QSqlQuery& q, const RowColumns& columns) {
    // Values are fetched through the precomputed positions, so SELECT * works whatever the table's
    // column order.
    const auto value = [&](int column) { return q.value(columns.at[column]); };
    WordRecord r;
    r.pos = value(0).toLongLong();
    r.id = value(1).toInt();
    r.word = value(2).toString();
    r.mean = value(3).toString();
    r.sample = value(4).toString();
    r.wordsound = value(5).toString();
    r.meansound = value(6).toString();
    r.samplesound = value(7).toString();
    r.samplesoundcn = value(8).toString();
    r.starttime = value(9).toDouble();
    r.endtime = value(10).toDouble();
    r.selected = value(11).toInt();
    r.sort = value(12).toFloat();
    r.matchclass = value(13).toInt();
    return r;
}

// A null QString would bind as NULL; the text columns hold "" instead.
QVariant text(const QString& s) {
    // QString() is null, while QStringLiteral("") is empty but not null; binding the latter keeps
    // the NOT NULL text columns satisfied.
    return s.isNull() ? QVariant(QStringLiteral("")) : QVariant(s);
}

QList<QVariant> contentValues(const WordRecord& r) {
    // Ten values in the order of kColumns, so append and saverecord can add their own trailing
    // values, id and selected or the WHERE id, after them.
    return {text(r.word),      text(r.mean),        text(r.sample),        text(r.wordsound),
            text(r.meansound), text(r.samplesound), text(r.samplesoundcn), r.starttime,
            r.endtime,         r.matchclass};
}

} // namespace

QString cleanword(const QString& word) {
    QString out = word;
    for (QChar& c : out) {
        switch (c.unicode()) {
        case '/':
        case '\\':
        case '<':
        case '>':
        case '*':
        case ':':
        case '?':
        case '|':
        case '"':
            c = QLatin1Char(',');
            break;
        default:
            break;
        }
    }
    return out;
}

// The random generator is seeded from the clock in milliseconds, cut to 32 bits, so shuffles
// differ from one start to the next.
WordDb::WordDb(QString connectionName)
    : connection_(std::move(connectionName)),
      random_(static_cast<quint32>(QDateTime::currentMSecsSinceEpoch())) {}

WordDb::~WordDb() = default;

QSqlDatabase WordDb::database() const {
    return connection_.database();
}

bool WordDb::isOpen() const {
    return connection_.isOpen();
}

Status WordDb::open(const QString& path) {
    // Read before opening, since opening can create the file; only a file that existed beforehand
    // is checked for being another kind of database.
    const bool existed = QFileInfo::exists(path);
    Status opened = connection_.open(path);
    if (opened && existed) {
        opened = isWordDatabase(database());
    }
    if (opened) {
        opened = sqlite::migrate(database(), schemaSteps());
    }
    // Every failure closes the connection, so isOpen reports false and later calls do not act on a
    // half-checked file.
    if (!opened) {
        connection_.close();
        return opened;
    }
    // Only speed depends on it: a file that cannot take it (read-only) works as before.
    (void)sqlite::exec(database(), QString::fromLatin1(kCreateNumberIndex));
    // Reset here; listword later sets it from the number of rows.
    nextid_ = 1;
    return Status::success();
}

Status WordDb::write(const QString& sql, const QList<QVariant>& values) {
    return sqlite::exec(database(), sql, values);
}

Result<QList<WordRecord>> WordDb::select(const QString& sql, const QList<QVariant>& values) {
    Result<QSqlQuery> q = sqlite::query(database(), sql, values);
    if (!q) {
        return Failure{q.error()};
    }
    const QSqlRecord rec = q->record();
    // Checked against the result's record before any row is read, so a missing column fails the
    // whole read instead of part of it.
    if (Status complete = hasRowColumns(rec); !complete) {
        return Failure{complete.error()};
    }
    const RowColumns columns(rec);
    QList<WordRecord> out;
    while (q->next()) {
        out.append(fromQuery(*q, columns));
    }
    // A step error makes next() return false early; without this check the rows read so far would
    // pass as the whole table.
    if (q->lastError().isValid()) {
        return Failure{q->lastError().text()};
    }
    return out;
}

Result<int> WordDb::count() {
    Result<QSqlQuery> q = sqlite::query(database(), QStringLiteral("SELECT count(*) FROM word"));
    if (!q) {
        return Failure{q.error()};
    }
    // A count query gives exactly one row, so no row means the step failed or the result was
    // unusable.
    if (!q->next()) {
        return Failure{q->lastError().isValid() ? q->lastError().text()
                                                : QStringLiteral("the word table gives no count")};
    }
    return q->value(0).toInt();
}

Result<QList<WordRecord>> WordDb::rows(ListQuery q) {
    return select("SELECT * FROM word" + orderClause(q));
}

Result<WordDb::Listing> WordDb::listword(ListQuery q) {
    Result<QList<WordRecord>> read = rows(q);
    if (!read) {
        return Failure{read.error()};
    }
    // The rows are renumbered in this view's order, and nextid_ follows the count: 5 rows get ids
    // 1 to 5 and nextid_ becomes 6.
    Listing out{std::move(*read), Status::success()};
    // renumber returns before its commit on a failed update, while out.rows already holds new
    // numbers, so the table is read again to show the stored ones.
    if (Status renumbered = renumber(out.rows); !renumbered) {
        // What is shown is what is stored: the rows keep their old numbers.
        Result<QList<WordRecord>> stored = rows(q);
        if (!stored) {
            return Failure{stored.error()};
        }
        return Listing{std::move(*stored), renumbered};
    }
    nextid_ = static_cast<int>(out.rows.size()) + 1;
    return out;
}

Status WordDb::renumber(QList<WordRecord>& rows) {
    sqlite::Transaction t(database());
    sqlite::Statement upd(database(), QStringLiteral("UPDATE word SET id=? WHERE pos=?"));
    for (int k = 0; k < rows.size(); ++k) {
        // A row that already has its number is left alone: a list read in the
        // order it was last numbered writes nothing.
        if (rows[k].id == k + 1) {
            continue;
        }
        rows[k].id = k + 1;
        // rows is updated in place, so the caller's listing shows the new numbers without another
        // read.
        if (Status done = upd.run({k + 1, rows[k].pos}); !done) {
            return done;
        }
    }
    return t.commit();
}

Result<std::optional<WordRecord>> WordDb::record(int id) {
    // An id with no row yields an empty optional rather than a failure; only a read error is a
    // failure.
    const Result<QList<WordRecord>> found = select("SELECT * FROM word WHERE id=?", {id});
    if (!found) {
        return Failure{found.error()};
    }
    if (found->isEmpty()) {
        return std::optional<WordRecord>();
    }
    return std::optional<WordRecord>(found->first());
}

void WordDb::followStoredNumbers() {
    // Only ever raises nextid_ past the largest stored id and never lowers it: nextid_ 4 with
    // max(id) 9 becomes 10, so an append never reuses a number in the table.
    Result<QSqlQuery> top = sqlite::query(database(), QStringLiteral("SELECT max(id) FROM word"));
    if (top && top->next() && !top->value(0).isNull()) {
        nextid_ = qMax(nextid_, top->value(0).toInt() + 1);
    }
}

Result<int> WordDb::append(const WordRecord& r, bool marked) {
    // The immediate lock is taken before max(id) is read, so no other connection can write between
    // that read and the insert.
    sqlite::Transaction t(database(), sqlite::Transaction::Lock::Immediate);
    if (!t.begun()) {
        return Failure{t.begun().error()};
    }
    followStoredNumbers();
    QList<QVariant> values = contentValues(r);
    // The twelve placeholders are the ten content values, then id, then selected as 1 or 0.
    values << nextid_ << (marked ? 1 : 0);
    const Status inserted =
        sqlite::exec(database(),
                     QString("INSERT INTO word (%1, id, selected) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)")
                         .arg(kColumns),
                     values);
    if (!inserted) {
        return Failure{inserted.error()};
    }
    if (const Status committed = t.commit(); !committed) {
        return Failure{committed.error()};
    }
    // Returns the number given to the new row, then advances nextid_ for the next append.
    return nextid_++;
}

// Inserts in one transaction, numbering rows from nextid_ up to maxId: with nextid_ 98 and maxId
// 100, three rows are stored and limitReached is set at the fourth.
WordDb::Appended WordDb::appendBatch(const QList<WordRecord>& batch, int maxId) {
    sqlite::Transaction t(database(), sqlite::Transaction::Lock::Immediate);
    if (!t.begun()) {
        return {0, false, t.begun()};
    }
    followStoredNumbers();
    sqlite::Statement ins(database(),
                          QStringLiteral("INSERT INTO word (word, mean, sample, wordsound, "
                                         "meansound, samplesound, samplesoundcn, matchclass, id) "
                                         "VALUES (?,?,?,?,?,?,?,?,?)"));
    const int firstId = nextid_;
    Appended result;
    for (const WordRecord& r : batch) {
        if (nextid_ > maxId) {
            result.limitReached = true;
            break;
        }
        const Status inserted = ins.run({text(r.word), text(r.mean), text(r.sample),
                                         text(r.wordsound), text(r.meansound), text(r.samplesound),
                                         text(r.samplesoundcn), r.matchclass, nextid_});
        // A failed insert stops the batch, but the rows before it are still committed below and
        // counted in stored.
        if (!inserted) {
            result.status = inserted;
            break;
        }
        ++nextid_;
        ++result.stored;
    }
    // Where the words were to go, with the first reason: an insert that
    // fails on a full disk may end the transaction, so that the commit can
    // only say that none is active.
    auto inFile = [this](const Status& why) -> Status {
        return Failure{QStringLiteral("Cannot store the words in %1: %2")
                           .arg(database().databaseName(), why.error())};
    };
    if (const Status committed = t.commit(); !committed) {
        // Nothing of the batch reached the file: its numbers are free again.
        nextid_ = firstId;
        // The reason given is the insert's failure when there was one, otherwise the commit's own
        // error; stored is reported as 0.
        return {0, false, inFile(result.status ? committed : result.status)};
    }
    // After a successful commit an insert failure is still reported, together with the count of
    // rows stored before it.
    if (!result.status) {
        result.status = inFile(result.status);
    }
    return result;
}

Status WordDb::saverecord(int id, const WordRecord& r) {
    // The existence check turns an unknown number into a failure, since an UPDATE that matches no
    // row would succeed without changing anything.
    const Result<std::optional<WordRecord>> stored = record(id);
    if (!stored) {
        return Failure{stored.error()};
    }
    if (!stored->has_value()) {
        return Failure{QStringLiteral("No word has the number %1").arg(id)};
    }
    QList<QVariant> values = contentValues(r);
    values << id;
    return write("UPDATE word SET word=?, mean=?, sample=?, wordsound=?, meansound=?, "
                 "samplesound=?, samplesoundcn=?, starttime=?, endtime=?, matchclass=? "
                 "WHERE id=?",
                 values);
}

Status WordDb::delrecord(int id) {
    const Status ok = write("DELETE FROM word WHERE id=?", {id});
    // nextid_ is recomputed from the remaining largest id even when the delete failed: with ids 1
    // to 5, deleting 5 gives 5 and deleting 3 gives 6, and an empty table gives 1.
    nextid_ = 1;
    Result<QSqlQuery> q = sqlite::query(database(), QStringLiteral("SELECT max(id) FROM word"));
    if (q && q->next() && !q->value(0).isNull()) {
        nextid_ = q->value(0).toInt() + 1;
    }
    return ok;
}

Status WordDb::deleteAll() {
    const Status deleted = write("DELETE FROM word");
    // Reset only when the delete succeeded, so a failed delete keeps the numbering of the rows
    // still stored.
    if (deleted) {
        nextid_ = 1;
    }
    return deleted;
}

Status WordDb::savecheck(const QList<QPair<int, bool>>& marks) {
    // An empty list returns before a transaction is opened.
    if (marks.isEmpty()) {
        return Status::success();
    }
    sqlite::Transaction t(database());
    sqlite::Statement upd(database(), QStringLiteral("UPDATE word SET selected=? WHERE id=?"));
    // Marks are written by id, which the id index speeds up; an id with no row updates nothing and
    // is not an error.
    for (const auto& [id, on] : marks) {
        if (Status done = upd.run({on ? 1 : 0, id}); !done) {
            return done;
        }
    }
    return t.commit();
}

Status WordDb::clearMarks() {
    return write("UPDATE word SET selected=0");
}

// Gives every row a random sort key from 0 up to lineCount, read in stored order; the SortKey
// order then shows the list shuffled, with pos breaking any ties.
Status WordDb::shuffle(int lineCount) {
    const Result<QList<WordRecord>> all = rows(ListQuery::Stored);
    if (!all) {
        return Failure{all.error()};
    }
    sqlite::Transaction t(database());
    sqlite::Statement upd(database(), QStringLiteral("UPDATE word SET sort=? WHERE pos=?"));
    for (const WordRecord& r : *all) {
        const Status done =
            upd.run({static_cast<float>(random_.generateDouble() * lineCount), r.pos});
        if (!done) {
            return done;
        }
    }
    return t.commit();
}

QString WordDb::runQueryText(WordFilter filter, ListOrder order) {
    QString sql = "SELECT * FROM word";
    // Only Marked and Unmarked filter on selected; any other filter takes every row.
    if (filter == WordFilter::Marked) {
        sql += " WHERE selected=1";
    } else if (filter == WordFilter::Unmarked) {
        sql += " WHERE selected=0";
    }
    return sql + runOrderClause(order);
}

Result<QList<WordRecord>> WordDb::runRows(WordFilter filter, ListOrder order) {
    // A closed database is reported as a failure before any query is built.
    if (!isOpen()) {
        return Failure{QStringLiteral("The word database is not open")};
    }
    return select(runQueryText(filter, order));
}

// Maps a sort button and its lone modifier to a list view and a run order. 'd' and 'u' sort by
// word, by sound with Shift, or by match class with Ctrl, the last also setting a word run order.
// Any other button uses the random sort key when a modifier is held, otherwise stored order with
// renumbering.
SortAction sortAction(char button, bool ctrlAlone, bool shiftAlone) {
    switch (button) {
    case 'd':
        if (ctrlAlone) {
            return {ListQuery::MatchAsc, ListOrder::WordAscending, false, false};
        }
        return {shiftAlone ? ListQuery::SoundAsc : ListQuery::WordAsc, ListOrder::Stored, false,
                false};
    case 'u':
        if (ctrlAlone) {
            return {ListQuery::MatchDesc, ListOrder::WordDescending, false, false};
        }
        return {shiftAlone ? ListQuery::SoundDesc : ListQuery::WordDesc, ListOrder::Stored, false,
                false};
    default:
        if (ctrlAlone || shiftAlone) {
            return {ListQuery::SortKey, ListOrder::SortKey, shiftAlone, true};
        }
        return {ListQuery::StoredRenumber, ListOrder::Stored, false, true};
    }
}
