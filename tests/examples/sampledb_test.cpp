/*
 * Tests SampleDb, which opens the example database sample.db in a given folder. Each test builds
 * the file through sqlite connections of its own and then opens it to check what comes back. The
 * checks cover the lesson filter built at open and the extended sentences it lets through, Longman
 * lookups by headword, the root folder that sound paths are joined to, and which files count as an
 * example database at all. A file that is refused or missing must be left byte for byte as it was.
 */
#include "lexiphon/examples/sampledb.h"
#include "platform/sqlite/sqlite.h"
#include "tests/support/testenv.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <tuple>

namespace {

struct BookRow {
    int id;
    int noSearch;
};

// Runs one prepared statement per row, binding the row's values; on a failed row it records the
// database's message and returns.
void insertRows(const QSqlDatabase& db, const char* sql, const QList<QVariantList>& rows) {
    sqlite::Statement insert(db, QString::fromLatin1(sql));
    for (const QVariantList& row : rows) {
        const Status inserted = insert.run(row);
        ASSERT_TRUE(inserted) << inserted.error().toStdString();
    }
}

// Writes sample.db with the four tables the program reads.
void makeSampleDb(const QString& path, const QList<BookRow>& books,
                  const QStringList& maindirRows) {
    sqlite::Connection maker("maker");
    ASSERT_TRUE(maker.open(path));
    const QSqlDatabase db = maker.database();
    ASSERT_TRUE(examples::createSampleSchema(db));
    // Two headwords differ only in case, apple and Apple, so a case-blind lookup returns both, in
    // table order.
    insertRows(db, "INSERT INTO longman (word, sentence, soundfile) VALUES (?, ?, ?)",
               {{"apple", "An apple a day.", "l\\apple1.mp3"},
                {"say \"hi\"", "Say \"hi\" to her.", "l\\hi.mp3"},
                {"Apple", "Apples are red.", "l\\apple2.mp3"}});
    // Lesson 9 has a sentence but never a book row, so s9 is only read when the table has no
    // lessons at all.
    insertRows(db,
               "INSERT INTO nce (sentence, file, starttime, endtime, book) VALUES (?, ?, ?, ?, ?)",
               {{"s1", "/n/1.mp3", 1.5, 2.5, 1},
                {"s2", "/n/2.mp3", 3.0, 0.0, 2},
                {"s3", "/n/3.mp3", 0.0, 1.0, 3},
                {"s4", "/n/1.mp3", 2.5, 4.0, 1},
                {"s9", "/n/9.mp3", 0.0, 0.0, 9}});
    QList<QVariantList> bookRows;
    for (const BookRow& b : books) {
        bookRows.append({b.id, QString("Lesson %1").arg(b.id), b.noSearch});
    }
    insertRows(db, "INSERT INTO book (id, name, NoSearch) VALUES (?, ?, ?)", bookRows);
    QList<QVariantList> dirRows;
    for (const QString& dir : maindirRows) {
        dirRows.append({dir});
    }
    insertRows(db, "INSERT INTO maindir (maindir) VALUES (?)", dirRows);
}

QStringList sentences(const QList<NceSentence>& rows) {
    QStringList out;
    for (const NceSentence& r : rows) {
        out << r.sentence;
    }
    return out;
}

struct FilterCase {
    const char* name;
    QList<BookRow> books;
    LessonFilter filter;
    QStringList sentences;
};

void PrintTo(const FilterCase& c, std::ostream* os) {
    *os << c.name;
}

class BookFilterTest : public ::testing::TestWithParam<FilterCase> {};

} // namespace

TEST_P(BookFilterTest, StartupFilterDecidesTheExtendedSentences) {
    const FilterCase& c = GetParam();
    TestHome home;
    makeSampleDb(home.file("sample.db"), c.books, {});
    SampleDb db;
    ASSERT_TRUE(db.open(home.path())) << db.lastError().toStdString();
    // The filter is built from the book table during open.
    EXPECT_EQ(db.BookFilter(), c.filter);
    const QList<NceSentence> rows = db.nce();
    EXPECT_EQ(sentences(rows), c.sentences);
    EXPECT_TRUE(db.lastError().isEmpty()) << db.lastError().toStdString();

    // The fill-in reads the same sentences with their rowids, and a row whole
    // by its rowid.
    QList<qint64> rowids;
    QStringList handed;
    // nceSentences hands over each sentence the filter lets through, with its rowid, in the order
    // nce() returns them.
    ASSERT_TRUE(succeeded(db.nceSentences([&](qint64 rowid, const QString& sentence) {
        rowids << rowid;
        handed << sentence;
    })));
    EXPECT_EQ(handed, c.sentences);
    // Each rowid must give back the whole row, so nceAt is compared with nce() field by field.
    for (qsizetype i = 0; i < rowids.size() && i < rows.size(); ++i) {
        const std::optional<NceSentence> row = db.nceAt(rowids[i]);
        ASSERT_TRUE(row.has_value());
        EXPECT_EQ(std::tie(row->sentence, row->file, row->starttime, row->endtime, row->book),
                  std::tie(rows[i].sentence, rows[i].file, rows[i].starttime, rows[i].endtime,
                           rows[i].book));
    }
    // Only five sentence rows are inserted, so rowid 1000 finds none.
    EXPECT_FALSE(db.nceAt(1000).has_value());
}

// In someLessonsOn the filter keeps the book table's order 3, 1, while sentences come in nce table
// order: s2 belongs to the skipped lesson 2, and s9 to lesson 9, which has no book row. With no
// book rows, every sentence, s9 too, is read.
INSTANTIATE_TEST_SUITE_P(
    Lessons, BookFilterTest,
    ::testing::Values(
        FilterCase{"noLessonRows", {}, {true, {}}, {"s1", "s2", "s3", "s4", "s9"}},
        FilterCase{"everyLessonOff", {{1, 1}, {2, 1}}, {false, {}}, {}},
        FilterCase{"someLessonsOn", {{3, 0}, {2, 1}, {1, 0}}, {false, {3, 1}}, {"s1", "s3", "s4"}},
        FilterCase{"allLessonsOn",
                   {{1, 0}, {2, 0}, {3, 0}},
                   {false, {1, 2, 3}},
                   {"s1", "s2", "s3", "s4"}}),
    [](const ::testing::TestParamInfo<FilterCase>& p) { return p.param.name; });

// A folder without sample.db: open fails, yet openFailure stays empty, and no call creates the
// file.
TEST(SampleDb, MissingFileLeavesEverythingOff) {
    TestHome home;
    SampleDb db;
    EXPECT_FALSE(db.open(home.path()));
    EXPECT_FALSE(db.SampleDBReady());
    EXPECT_TRUE(db.longman("apple").isEmpty());
    EXPECT_TRUE(db.nce().isEmpty());
    EXPECT_TRUE(db.books().isEmpty());
    EXPECT_FALSE(db.setRootFolder(home.path()));
    EXPECT_FALSE(QFile::exists(home.file("sample.db")));
    EXPECT_TRUE(db.openFailure().isEmpty());
}

// What counts as an example database: the tables the example manager makes,
// also as a file from before the version was kept has them (some, with
// columns of its own); anything else is refused, saying why, and left as it is.
TEST(SampleDb, OnlyAnExampleDatabaseIsOpened) {
    struct Case {
        const char* what;
        QStringList statements; // run on a new SQLite file; none: bytes is the file
        QByteArray bytes;
        QString why; // "" when it is opened
    };
    // Table and column names match whatever their case (NCE, Sentence, nosearch), and extra tables
    // and columns are accepted; a book table without name is refused. A file holding only the
    // 16-byte SQLite header is expected to fail with a Cannot open message.
    const QList<Case> cases = {
        {"the current schema",
         {"CREATE TABLE longman (id INTEGER PRIMARY KEY, word TEXT, sentence TEXT, soundfile TEXT)",
          "CREATE TABLE nce (id INTEGER PRIMARY KEY, sentence TEXT, file TEXT, starttime REAL, "
          "endtime REAL, book INTEGER)",
          "CREATE TABLE book (id INTEGER, name TEXT, NoSearch INTEGER)",
          "CREATE TABLE maindir (maindir TEXT)", "PRAGMA user_version = 2"},
         {},
         ""},
        {"an old file with some of the tables and columns of its own",
         {"CREATE TABLE NCE (Sentence TEXT, file TEXT, starttime REAL, endtime REAL, book "
          "INTEGER, note TEXT)",
          "CREATE TABLE book (id INTEGER, name TEXT, nosearch INTEGER)", "CREATE TABLE mine (x)"},
         {},
         ""},
        {"another kind",
         {"CREATE TABLE word (word TEXT)", "INSERT INTO word VALUES ('apple')"},
         {},
         "it holds none of the tables longman, nce, book and maindir"},
        {"no table", {"PRAGMA user_version = 1"}, {}, "it holds no table"},
        {"a table of the name with other columns",
         {"CREATE TABLE book (id INTEGER, title TEXT, author TEXT)"},
         {},
         "its table book has no column name"},
        {"an empty file", {}, {}, "the file is empty"},
        {"text", {}, "not a database at all", "it is not an SQLite database"},
        {"the header of a database and nothing else",
         {},
         QByteArray("SQLite format 3\0", 16),
         "Cannot open"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestHome home;
        const QString path = home.file("sample.db");
        // Without statements the bytes become the file; empty bytes give an empty file.
        if (c.statements.isEmpty()) {
            writeFileContents(path, c.bytes);
        } else {
            // Scoped to this branch, so the maker connection is gone before the file is read and
            // opened below.
            sqlite::Connection maker("maker");
            ASSERT_TRUE(maker.open(path));
            ASSERT_TRUE(sqlite::execAll(maker.database(), c.statements));
        }
        // Taken before open, to show that opening changes no byte.
        const QByteArray before = fileContents(path);
        SampleDb db;
        const bool opened = db.open(home.path());
        EXPECT_EQ(db.SampleDBReady(), opened);
        if (c.why.isEmpty()) {
            EXPECT_TRUE(opened) << db.openFailure().toStdString();
            EXPECT_TRUE(db.openFailure().isEmpty());
        } else if (c.why == "Cannot open") {
            EXPECT_FALSE(opened);
            EXPECT_TRUE(db.openFailure().startsWith("Cannot open " + path + ": "))
                << db.openFailure().toStdString();
        } else {
            EXPECT_FALSE(opened);
            EXPECT_EQ(db.openFailure(), path + " is not an example database: " + c.why);
            EXPECT_TRUE(db.longman("apple").isEmpty());
        }
        EXPECT_EQ(fileContents(path), before);
        // No journal or other sample.db* file may be left beside it.
        EXPECT_EQ(QDir(home.path()).entryList({"sample.db*"}), QStringList{"sample.db"});
    }
}

TEST(SampleDb, FileThatIsNoDatabaseIsLeftAloneAndOff) {
    TestHome home;
    QFile f(home.file("sample.db"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a database at all, just some text that is long enough");
    f.close();
    SampleDb db;
    // The file is refused, and the text written above is read back unchanged.
    EXPECT_FALSE(db.open(home.path()));
    EXPECT_FALSE(db.SampleDBReady());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "not a database at all, just some text that is long enough");
}

// setNoSearch reports false for lesson 7, which has no row. buildBookFilter rereads the switches,
// so lesson 2 leaves the filter. setBookFilter then replaces the filter outright: {3, 2} lets
// through s2 and s3, in nce table order.
TEST(SampleDb, LessonSwitchesAndAFilterSetFromOutside) {
    TestHome home;
    makeSampleDb(home.file("sample.db"), {{1, 0}, {2, 0}, {3, 0}}, {});
    SampleDb db;
    ASSERT_TRUE(db.open(home.path()));
    EXPECT_TRUE(db.setNoSearch(2, true));
    EXPECT_FALSE(db.setNoSearch(7, true));
    EXPECT_EQ(db.book(2)->NoSearch, 1);
    EXPECT_FALSE(db.book(7).has_value());
    db.buildBookFilter();
    EXPECT_EQ(db.BookFilter().books, (QList<int>{1, 3}));
    db.setBookFilter({false, {3, 2}});
    EXPECT_EQ(sentences(db.nce()), (QStringList{"s2", "s3"}));
}

// APPLE returns apple and Apple in table order. The headword is bound as a value, so its quotes
// match as text, and a headword that would widen an SQL condition if pasted in finds nothing.
TEST(SampleDb, LongmanHeadwordIsAValueNotSqlText) {
    TestHome home;
    makeSampleDb(home.file("sample.db"), {}, {});
    SampleDb db;
    ASSERT_TRUE(db.open(home.path()));
    const QList<LongmanSentence> apples = db.longman("APPLE");
    ASSERT_EQ(apples.size(), 2);
    EXPECT_EQ(apples[0].sentence, "An apple a day.");
    EXPECT_EQ(apples[1].sentence, "Apples are red.");
    ASSERT_EQ(db.longman("say \"hi\"").size(), 1);
    EXPECT_TRUE(db.longman("x\" or \"1\"=\"1").isEmpty());
    EXPECT_TRUE(db.longman("pear").isEmpty());
}

// maindir is read from the table at open, and SampleRoot adds a slash. soundPath joins a backslash
// path to it with forward slashes: l\apple1.mp3 becomes voice/l/apple1.mp3.
TEST(SampleDb, RootFolderFromTheTableJoinsSoundFiles) {
    TestHome home;
    const QString voice = home.file("voice");
    ASSERT_TRUE(QDir().mkpath(voice));
    makeSampleDb(home.file("sample.db"), {}, {voice});
    SampleDb db;
    ASSERT_TRUE(db.open(home.path()));
    EXPECT_EQ(db.maindir(), voice);
    EXPECT_EQ(db.SampleRoot(), voice + "/");
    EXPECT_EQ(db.soundPath(db.longman("apple").first().soundfile), voice + "/l/apple1.mp3");
}

namespace {

struct RootCase {
    const char* name;
    bool rowAtStart;
    const char* newFolder; // relative to the test home; "" for an empty text
    bool stored;
};

void PrintTo(const RootCase& c, std::ostream* os) {
    *os << c.name;
}

class RootFolderTest : public ::testing::TestWithParam<RootCase> {};

} // namespace

TEST_P(RootFolderTest, OnlyAnExistingFolderIsStored) {
    const RootCase& c = GetParam();
    TestHome home;
    ASSERT_TRUE(QDir().mkpath(home.file("old")));
    ASSERT_TRUE(QDir().mkpath(home.file("new")));
    const QString old = home.file("old");
    makeSampleDb(home.file("sample.db"), {}, c.rowAtStart ? QStringList{old} : QStringList{});
    {
        // Scoped so this SampleDb is destroyed before the second one opens the same file.
        SampleDb db;
        ASSERT_TRUE(db.open(home.path()));
        const QString before = c.rowAtStart ? old : QString();
        EXPECT_EQ(db.maindir(), before);
        // With no root row, soundPath gives an empty text.
        EXPECT_EQ(db.soundPath("a.mp3").isEmpty(), !c.rowAtStart);

        // An empty newFolder stands for an empty text, not for the home folder.
        const QString text = *c.newFolder ? home.file(c.newFolder) : QString();
        EXPECT_EQ(db.setRootFolder(text), c.stored);
        // A refused folder leaves the old root, or none, in place.
        const QString expected = c.stored ? home.file("new") : before;
        EXPECT_EQ(db.maindir(), expected);
        EXPECT_EQ(db.SampleRoot(), expected.isEmpty() ? QString() : expected + "/");
    }
    // What the next start reads.
    SampleDb again;
    ASSERT_TRUE(again.open(home.path()));
    EXPECT_EQ(again.maindir(), c.stored ? home.file("new") : (c.rowAtStart ? old : QString()));
}

// new/ is stored without its slash, a plain file counts as no folder, and with no row at the start
// an accepted folder creates the row.
INSTANTIATE_TEST_SUITE_P(
    Cases, RootFolderTest,
    ::testing::Values(RootCase{"existingFolder", true, "new", true},
                      RootCase{"trailingSlashDropped", true, "new/", true},
                      RootCase{"missingFolderChangesNothing", true, "absent", false},
                      RootCase{"plainFileIsNoFolder", true, "sample.db", false},
                      RootCase{"emptyText", true, "", false},
                      RootCase{"noRowThenOkCreatesIt", false, "new", true},
                      RootCase{"noRowAndMissingFolder", false, "absent", false}),
    [](const ::testing::TestParamInfo<RootCase>& p) { return p.param.name; });
