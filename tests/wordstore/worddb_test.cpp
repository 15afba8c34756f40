/*
 * Tests WordDb over a SQLite word table. It checks how list numbers are kept through deletes and
 * rewritten by a listing, and that marks land on the rows shown at the marked lines, also after a
 * shuffle. It also covers updates in place, quoted text, the filtered and ordered queries, the
 * refusal of files that are not word databases, and the schema-version upgrade. WordDbTest opens a
 * fresh word.db in its own TestHome before each test.
 */
#include "lexiphon/wordstore/worddb.h"
#include "platform/sqlite/sqlite.h"
#include "tests/support/testenv.h"
#include "tests/support/wordreads.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

WordRecord word(const QString& w, const QString& mean = QString()) {
    WordRecord r;
    r.word = w;
    r.mean = mean;
    return r;
}

// Each row becomes "id:word", so one comparison checks both the order and the numbering.
QStringList words(const QList<WordRecord>& rows) {
    QStringList out;
    for (const WordRecord& r : rows) {
        out << QString::number(r.id) + ":" + r.word;
    }
    return out;
}

class WordDbTest : public ::testing::Test {
  protected:
    // ASSERT in SetUp stops the test before any body runs against an unopened database.
    void SetUp() override { ASSERT_TRUE(succeeded(db.open(home.file("word.db")))); }
    void addTen() {
        for (int i = 1; i <= 10; ++i) {
            EXPECT_TRUE(succeeded(db.append(word("w" + QString::number(i)), false)));
        }
    }
    TestHome home;
    WordDb db;
};

} // namespace

TEST_F(WordDbTest, EmptyTable) {
    EXPECT_TRUE(readListing(db).isEmpty());
    // With no rows the next number is 1, and an empty mark list still succeeds.
    EXPECT_EQ(db.nextid(), 1);
    EXPECT_TRUE(succeeded(db.savecheck({})));
    EXPECT_EQ(readCount(db), 0);
    EXPECT_FALSE(readRecord(db, 1).has_value());
}

// A table another program dropped cannot be counted: the count is a failure
// with the reason, never an empty list.
TEST_F(WordDbTest, ACountThatCannotBeReadIsAFailure) {
    addTen();
    {
        // A second, separately named connection drops the table; its scope ends before db.count(),
        // so only db sees the missing table.
        sqlite::Connection other("other");
        ASSERT_TRUE(succeeded(other.open(home.file("word.db"))));
        ASSERT_TRUE(succeeded(sqlite::exec(other.database(), "DROP TABLE word")));
    }
    const Result<int> counted = db.count();
    EXPECT_FALSE(counted.ok());
    EXPECT_TRUE(counted.error().contains("no such table")) << counted.error().toStdString();
}

// Worked through: after deleting 3 and 5, nextid stays 11 because 10 is still the largest.
// Deleting 10 gives 9 + 1 = 10. The relisting then numbers the seven rows 1..7, so w4 becomes 3
// and nextid 8, and w4's mark moves with it.
TEST_F(WordDbTest, DeletesKeepNumbersUntilRelistAndMarksLandOnTheirRows) {
    addTen();
    EXPECT_EQ(db.nextid(), 11);
    EXPECT_TRUE(succeeded(db.delrecord(3)));
    EXPECT_TRUE(succeeded(db.delrecord(5)));
    EXPECT_EQ(db.nextid(), 11);
    QList<int> ids;
    for (const WordRecord& r : readRows(db, ListQuery::Stored)) {
        ids << r.id;
    }
    EXPECT_EQ(ids, (QList<int>{1, 2, 4, 6, 7, 8, 9, 10}));
    EXPECT_TRUE(succeeded(db.savecheck({{4, true}, {10, true}, {1, false}})));
    EXPECT_EQ(readRecord(db, 4)->word, QString("w4"));
    EXPECT_EQ(readRecord(db, 4)->selected, 1);
    EXPECT_EQ(readRecord(db, 10)->selected, 1);
    EXPECT_EQ(readRecord(db, 6)->selected, 0);
    // Deleting the largest number moves nextid down to the next largest + 1.
    EXPECT_TRUE(succeeded(db.delrecord(10)));
    EXPECT_EQ(db.nextid(), 10);
    const auto relisted = readListing(db);
    EXPECT_EQ(words(relisted).first(), QString("1:w1"));
    EXPECT_EQ(words(relisted).at(2), QString("3:w4"));
    EXPECT_EQ(db.nextid(), 8);
    EXPECT_EQ(readRecord(db, 3)->selected, 1);
}

// A listing writes only the numbers that change: a list numbered as it is
// read (the window's start) writes nothing, and every stored number matches
// the line it is shown on.
TEST_F(WordDbTest, ListingRewritesOnlyTheNumbersThatChange) {
    addTen();
    // SQLite's total_changes() counts rows this connection has changed, so its difference around a
    // listing is the number of rows that listing rewrote.
    const auto changes = [this] {
        Result<QSqlQuery> q = sqlite::query(db.database(), "SELECT total_changes()");
        return q && q->next() ? q->value(0).toInt() : -1;
    };
    const auto storedIds = [this](ListQuery order) {
        QList<int> ids;
        for (const WordRecord& r : readRows(db, order)) {
            ids << r.id;
        }
        return ids;
    };
    const struct {
        const char* deleted;
        ListQuery order;
        int written;
    } cases[] = {
        {nullptr, ListQuery::Stored, 0},   // numbered when appended
        {"w3", ListQuery::Stored, 7},      // the seven after the gap
        {nullptr, ListQuery::Stored, 0},   // numbered by the listing before
        {nullptr, ListQuery::WordDesc, 9}, // w9 .. w1: none keeps its place
    };
    for (const auto& c : cases) {
        if (c.deleted) {
            // Earlier listings may have renumbered the rows, so the deleted word's current id is
            // looked up by its text.
            const auto id = [&]() -> std::optional<int> {
                for (const WordRecord& r : readRows(db, ListQuery::Stored)) {
                    if (r.word == QLatin1String(c.deleted)) {
                        return r.id;
                    }
                }
                return std::nullopt;
            }();
            ASSERT_TRUE(id.has_value());
            ASSERT_TRUE(succeeded(db.delrecord(*id)));
        }
        const int before = changes();
        const auto listed = readListing(db, c.order);
        EXPECT_EQ(changes() - before, c.written) << c.deleted;
        QList<int> shown;
        for (const WordRecord& r : listed) {
            shown << r.id;
        }
        // The numbers stored in the listing's order must equal the numbers shown, and those run 1,
        // 2, 3 and so on.
        EXPECT_EQ(storedIds(c.order), shown);
        for (int k = 0; k < shown.size(); ++k) {
            EXPECT_EQ(shown[k], k + 1);
        }
    }
}

TEST_F(WordDbTest, MarksAfterAShuffleLandOnTheMarkedWords) {
    addTen();
    // After the shuffle, savecheck's numbers are lines of the SortKey view, not the order the rows
    // were appended in.
    EXPECT_TRUE(succeeded(db.shuffle(10)));
    const auto shuffled = readListing(db, ListQuery::SortKey);
    ASSERT_EQ(shuffled.size(), 10);
    // Line 2 of the shuffled view is marked: the word shown there gets the mark.
    const QString markedWord = shuffled.at(1).word;
    EXPECT_TRUE(succeeded(db.savecheck({{1, false}, {2, true}, {3, false}})));
    const auto stored = readRows(db, ListQuery::Stored);
    for (const WordRecord& r : stored) {
        EXPECT_EQ(r.selected, r.word == markedWord ? 1 : 0) << r.word.toStdString();
    }
    for (const WordRecord& r : stored) {
        // Each shuffled sort value lies in [0, 10) for ten rows.
        EXPECT_GE(r.sort, 0.0f);
        EXPECT_LT(r.sort, 10.0f);
    }
}

TEST_F(WordDbTest, DeleteAllThenAppendGivesNumberOne) {
    addTen();
    EXPECT_TRUE(succeeded(db.deleteAll()));
    EXPECT_EQ(readCount(db), 0);
    // After deleteAll the numbering restarts at 1, and passing true to append stores the new row
    // already marked.
    EXPECT_EQ(db.append(word("fresh"), true).valueOr(0), 1);
    EXPECT_EQ(readRecord(db, 1)->selected, 1);
}

TEST_F(WordDbTest, UpdatesNeverMoveRowsAndMissingRowWritesNothing) {
    addTen();
    WordRecord r = *readRecord(db, 2);
    r.word = "changed";
    r.sample = "An example.";
    r.matchclass = 1000;
    r.starttime = 1.5;
    EXPECT_TRUE(db.saverecord(2, r));
    // Saving to a number no row has returns false and adds no row, so the count stays 10.
    EXPECT_FALSE(db.saverecord(99, r));
    EXPECT_EQ(readCount(db), 10);
    const auto stored = readRows(db, ListQuery::Stored);
    EXPECT_EQ(stored.at(1).word, QString("changed"));
    EXPECT_EQ(stored.at(1).matchclass, 1000);
    EXPECT_DOUBLE_EQ(stored.at(1).starttime, 1.5);
    EXPECT_EQ(stored.at(2).word, QString("w3"));
}

TEST_F(WordDbTest, QuotesAndSqlTextAreStoredUnchanged) {
    // Quotes and SQL text in every field must come back unchanged, and the count of 1 shows no
    // statement inside them ran.
    const QString nasty = "it's; DROP TABLE word; -- \"x\" ' OR '1'='1";
    WordRecord r = word(nasty, QString::fromUtf8("苹果'"));
    r.sample = "Robert'); DELETE FROM word;--";
    const int id = db.append(r, false).valueOr(0);
    const auto back = readRecord(db, id);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->word, nasty);
    EXPECT_EQ(back->mean, QString::fromUtf8("苹果'"));
    EXPECT_EQ(back->sample, r.sample);
    EXPECT_EQ(readCount(db), 1);
}

TEST_F(WordDbTest, ViewsAndRunQueries) {
    for (const char* w : {"pear", "Apple", "banana"}) {
        EXPECT_TRUE(succeeded(db.append(word(w), false)));
    }
    // Rows 1 (pear) and 3 (banana) are marked, so the Marked filter lists them and Unmarked leaves
    // only Apple.
    EXPECT_TRUE(succeeded(db.savecheck({{1, true}, {3, true}})));
    EXPECT_EQ(words(readRows(db, ListQuery::WordAsc)),
              (QStringList{"2:Apple", "3:banana", "1:pear"}));
    EXPECT_EQ(words(readRows(db, ListQuery::WordDesc)),
              (QStringList{"1:pear", "3:banana", "2:Apple"}));
    EXPECT_EQ(words(*db.runRows(WordFilter::Marked, ListOrder::Stored)),
              (QStringList{"1:pear", "3:banana"}));
    EXPECT_EQ(words(*db.runRows(WordFilter::Unmarked, ListOrder::WordAscending)),
              (QStringList{"2:Apple"}));
    EXPECT_EQ(words(*db.runRows(WordFilter::All, ListOrder::WordDescending)),
              (QStringList{"1:pear", "3:banana", "2:Apple"}));
}

TEST(WordDbOpen, FileThatIsNoWordDatabaseIsReportedAndLeftUntouched) {
    const struct {
        const char* name;
        // An empty list means the file is written as 4096 'x' bytes rather than made by SQLite.
        QStringList statements; // run on a fresh SQLite file; none: 4096 bytes of text
    } cases[] = {
        {"text", {}},
        {"otherTables", {"CREATE TABLE notes (text TEXT)", "INSERT INTO notes VALUES ('keep')"}},
        {"laterSchemaVersion",
         {"CREATE TABLE word (pos INTEGER PRIMARY KEY)", "PRAGMA user_version = 2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestHome home;
        const QString path = home.file("word.db");
        if (c.statements.isEmpty()) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(4096, 'x'));
        } else {
            sqlite::Connection maker("maker");
            ASSERT_TRUE(succeeded(maker.open(path)));
            for (const QString& sql : c.statements) {
                ASSERT_TRUE(sqlite::exec(maker.database(), sql));
            }
        }
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray before = f.readAll();
        f.close();

        // Each foreign file must fail to open with a reason, leave db closed and keep its bytes
        // exactly as before.
        WordDb db("broken");
        const Status opened = db.open(path);
        EXPECT_FALSE(opened);
        EXPECT_FALSE(opened.error().isEmpty());
        EXPECT_FALSE(db.isOpen());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), before);
    }
}

TEST(WordDbOpen, FileFromBeforeSchemaVersionsKeepsItsWords) {
    TestHome home;
    const QString path = home.file("word.db");
    {
        WordDb db("old");
        ASSERT_TRUE(succeeded(db.open(path)));
        EXPECT_TRUE(succeeded(db.append(word("kept", "m"), true)));
        // Files written before the version was kept say 0.
        ASSERT_TRUE(sqlite::exec(db.database(), "PRAGMA user_version = 0"));
    }
    WordDb db("reopened");
    ASSERT_TRUE(succeeded(db.open(path)));
    EXPECT_EQ(words(readRows(db, ListQuery::Stored)), QStringList{"1:kept"});
    EXPECT_EQ(readRecord(db, 1)->selected, 1);
    // Reopening keeps the word and its mark and stamps the file with version 1.
    EXPECT_EQ(*sqlite::userVersion(db.database()), 1);
}

TEST(CleanWord, EachForbiddenCharacterBecomesAComma) {
    EXPECT_EQ(cleanword("a/b\\c<d>e*f:g?h|i\"j"), QString("a,b,c,d,e,f,g,h,i,j"));
    EXPECT_EQ(cleanword("well-known"), QString("well-known"));
}

TEST(ListLine, ThreeModesAndNumber) {
    WordRecord r;
    r.id = 12;
    r.word = "apple";
    r.mean = QString::fromUtf8("n. 苹果");
    // Each line is the number, two spaces, then the word, the meaning, or word=meaning.
    EXPECT_EQ(listline(r, DisplayMode::Word), QString("12  apple"));
    EXPECT_EQ(listline(r, DisplayMode::Meaning), QString::fromUtf8("12  n. 苹果"));
    EXPECT_EQ(listline(r, DisplayMode::WordAndMeaning), QString::fromUtf8("12  apple=n. 苹果"));
}

// A mark is stored through an index on the list number, and the index leaves
// the file's schema version as earlier versions know it.
TEST_F(WordDbTest, MarksAreStoredThroughAnIndexOnTheNumber) {
    Result<QSqlQuery> plan = sqlite::query(
        db.database(), "EXPLAIN QUERY PLAN UPDATE word SET selected=? WHERE id=?", {1, 7});
    ASSERT_TRUE(succeeded(plan));
    QStringList steps;
    while (plan->next()) {
        // Column 3 of EXPLAIN QUERY PLAN output is the step's detail text.
        steps << plan->value(3).toString();
    }
    // The single step must search through the word_id index, and user_version must stay 1 with
    // that index present.
    EXPECT_EQ(steps, QStringList{"SEARCH word USING INDEX word_id (id=?)"});
    Result<QSqlQuery> version = sqlite::query(db.database(), "PRAGMA user_version");
    ASSERT_TRUE(succeeded(version) && version->next());
    EXPECT_EQ(version->value(0).toInt(), 1);
}
