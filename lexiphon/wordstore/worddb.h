#pragma once

#include "lexiphon/settings/settings.h"
#include "lexiphon/wordstore/wordrecord.h"
#include "platform/result/result.h"
#include "platform/sqlite/sqlite.h"

#include <QList>
#include <QPair>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <optional>

// The queries that can produce the list on screen (`listsql`).
enum class ListQuery {
    Stored,         // "Select * from word"
    StoredRenumber, // "SELECT * FROM word " (plain "->")
    WordAsc,        // "SELECT * FROM word ORDER BY word"
    WordDesc,
    MatchAsc, // "SELECT * FROM word ORDER BY matchclass"
    MatchDesc,
    SoundAsc, // "SELECT * FROM word ORDER BY wordsound"
    SoundDesc,
    SortKey, // "SELECT * FROM word ORDER BY sort"
};

// The order of a run's words (`ListOrderMode`), set by the list view's sorts.
enum class ListOrder { Stored = 0, WordAscending = 1, WordDescending = 2, SortKey = 3 };

// The word database `word.db`: one connection for the whole run. Every value
// in a statement is bound; stored order is the insertion order (`pos`).
class WordDb {
  public:
    explicit WordDb(QString connectionName = QStringLiteral("word"));
    ~WordDb();
    WordDb(const WordDb&) = delete;
    WordDb& operator=(const WordDb&) = delete;

    // Creates a missing file with an empty table. An existing file that is not
    // a word database (one holding the word table, or no table at all) is left
    // untouched and an error text is returned.
    Status open(const QString& path);
    bool isOpen() const;

    int nextid() const { return nextid_; }
    void setNextid(int n) { nextid_ = n; }

    // Every read fails when the rows cannot be read (a word table that lacks
    // a column among them): an empty list always means no rows.
    // The number of rows; 0 always means an empty table.
    [[nodiscard]] Result<int> count();
    // Rows in the order of the query, without writing anything.
    [[nodiscard]] Result<QList<WordRecord>> rows(ListQuery q);
    // Renumbering listing: writes id = 1..N in the query's order (stored order
    // or sort-key order), hands back the rows and sets nextid = N + 1. When the
    // numbers cannot be stored, the rows come back as stored and `numbered`
    // says why.
    struct Listing {
        QList<WordRecord> rows;
        Status numbered;
    };
    [[nodiscard]] Result<Listing> listword(ListQuery q = ListQuery::Stored);

    // The row with that number; nullopt when there is none.
    [[nodiscard]] Result<std::optional<WordRecord>> record(int id);
    // Every write returns its result; a failed one has stored nothing.
    // Appends a row with id = nextid, then increments nextid. Gives the id.
    [[nodiscard]] Result<int> append(const WordRecord& r, bool marked);
    // Appends many rows in one transaction (the import), numbered after the
    // highest number stored when the transaction takes the write lock, so
    // that two processes importing at once never share a number. Numbers stop
    // at maxId. A row that cannot be stored ends the batch: the rows before it
    // are kept, and the status says why.
    struct Appended {
        int stored = 0;
        bool limitReached = false;
        Status status;
    };
    [[nodiscard]] Appended appendBatch(const QList<WordRecord>& rows, int maxId);
    // Update by number; fails (nothing written) when no row has that number.
    [[nodiscard]] Status saverecord(int id, const WordRecord& r);
    // Delete by number; nextid becomes the largest number left + 1.
    [[nodiscard]] Status delrecord(int id);
    [[nodiscard]] Status deleteAll();

    // For each (number, selected) pair, sets the row's mark; one transaction.
    [[nodiscard]] Status savecheck(const QList<QPair<int, bool>>& marks);
    [[nodiscard]] Status clearMarks();
    // Every row gets sort = uniform [0,1) * lineCount, in stored order.
    [[nodiscard]] Status shuffle(int lineCount);

    // The rows of a generation run, by WordSelect and ListOrderMode; fails
    // when the database is not open or the rows cannot be read.
    [[nodiscard]] Result<QList<WordRecord>> runRows(WordFilter filter, ListOrder order);
    static QString runQueryText(WordFilter filter, ListOrder order);

    QSqlDatabase database() const;

  private:
    Status write(const QString& sql, const QList<QVariant>& values = {});
    Status renumber(QList<WordRecord>& rows);
    // Inside a write transaction: numbers continue after the highest stored
    // one, which another process may have added.
    void followStoredNumbers();
    Result<QList<WordRecord>> select(const QString& sql, const QList<QVariant>& values = {});

    sqlite::Connection connection_;
    int nextid_ = 1;
    // The shuffles' random numbers, seeded from the clock when the database object is made.
    QRandomGenerator random_;
};

// What a sort button does: the view's query, the run order code it leaves,
// and whether it makes a new shuffle first. `button` is 'd' ("↓"), 'u' ("↑")
// or 'r' ("→"); `ctrl`/`shift` are the modifiers held alone at release.
struct SortAction {
    ListQuery query;
    ListOrder order;
    bool shuffle;
    bool renumber;
};
SortAction sortAction(char button, bool ctrlAlone, bool shiftAlone);
