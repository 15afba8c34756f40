// The example manager's work on sample.db: lessons from recordings and LRC
// files, a folder of lessons, dictionary examples, and opening older files.
#include "phrasebox/examplefile.h"
#include "phrasebox/folderimport.h"
#include "phrasebox/samplestore.h"
#include "platform/sqlite/sqlite.h"
#include "platform/textcodec/textcodec.h"
#include "tests/examples/samplefixture.h"
#include "tests/phrasebox/lessonfixture.h"
#include "tests/support/testenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <tuple>

using namespace phrasebox;

namespace {

// sentence, file, starttime, endtime, book
using NceRow = std::tuple<QString, QString, double, double, int>;

// Reads every nce row through its own read-only connection, in rowid order, so a test can compare
// the stored rows with an exact list. A failed open is only recorded by EXPECT_TRUE and the
// function goes on. A failed query gives an empty list, because the loop tests q before each
// next().
QList<NceRow> nceTable(const QString& path) {
    sqlite::Connection reader("reader");
    EXPECT_TRUE(reader.open(path, {.readOnly = true}));
    Result<QSqlQuery> q =
        sqlite::query(reader.database(),
                      "SELECT sentence, file, starttime, endtime, book FROM nce ORDER BY rowid");
    QList<NceRow> rows;
    while (q && q->next()) {
        rows.append({q->value(0).toString(), q->value(1).toString(), q->value(2).toDouble(),
                     q->value(3).toDouble(), q->value(4).toInt()});
    }
    return rows;
}

// Writes raw bytes such as "not a recording", so a file can carry an audio suffix without holding
// audio. ASSERT_TRUE in a void helper returns only from this helper, so the calling test keeps
// running after a failed open.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The lesson recordings and LRC files are made once for the whole suite in one shared temporary
// folder. Each test gets a new fixture object, with its own TestHome and an unopened SampleStore.
// Every test opens the store on dbPath() itself, or uses a SampleStore of its own.
class SampleStoreTest : public ::testing::Test {
  protected:
    // The recordings are spoken once for all tests.
    static void SetUpTestSuite() {
        // The folder must exist before makeLessons writes into it. The fixture's paths point into
        // the folder, so TearDownTestSuite deletes lessons_ before lessonsDir_. Deleting
        // lessonsDir_ removes the folder, since a QTemporaryDir removes its directory when
        // destroyed by default.
        lessonsDir_ = new QTemporaryDir;
        lessons_ = new LessonFixture(makeLessons(lessonsDir_->path()));
    }
    static void TearDownTestSuite() {
        delete lessons_;
        delete lessonsDir_;
    }
    void SetUp() override {
        // An empty greetings name is taken to mean the suite's lessons could not be made. A fatal
        // failure in SetUp stops each test before its body runs.
        ASSERT_FALSE(lessons_->greetings.name.isEmpty()) << "the lessons could not be made";
    }

    // The path lies inside this test's own TestHome, so the store file of one test is not the file
    // of another.
    QString dbPath() const { return home.file("sample.db"); }

    static const FixtureLesson& greetings() { return lessons_->greetings; }
    static const FixtureLesson& weather() { return lessons_->weather; }
    static QString lessonsDir() { return lessonsDir_->path(); }

    TestHome home;
    SampleStore store;

  private:
    // Static inline members give the suite one definition of each pointer without a definition
    // outside the class.
    static inline QTemporaryDir* lessonsDir_ = nullptr;
    static inline LessonFixture* lessons_ = nullptr;
};

} // namespace

TEST_F(SampleStoreTest, LessonsGiveOneSentenceWithItsTranslationPerTimedLine) {
    ASSERT_TRUE(succeeded(store.open(dbPath())));
    const Result<AddedLesson> first = addLesson(store, greetings().audio, greetings().lrc);
    ASSERT_TRUE(succeeded(first));
    const Result<AddedLesson> second = addLesson(store, weather().audio, weather().lrc);
    ASSERT_TRUE(succeeded(second));

    const FixtureLesson& g = greetings();
    const FixtureLesson& w = weather();
    // The expected end of the last greetings sentence is the recording's length less 0.2 s,
    // rounded to hundredths. For example, seconds 7.456 gives 725.6, which llround makes 726, so
    // 7.26.
    const double musicMark = std::llround((g.seconds - 0.2) * 100) / 100.0;
    // Book numbers 1 and 2 follow the order of the addLesson calls. Each sentence ends where the
    // next timed line starts. An endtime of 0.0 is what a sentence with no later tag inside the
    // recording gets.
    EXPECT_EQ(nceTable(dbPath()),
              (QList<NceRow>{{kGreetings[0], g.audio, g.starts[0], g.starts[1], 1},
                             {kGreetings[1], g.audio, g.starts[1], g.starts[2], 1},
                             {kGreetings[2], g.audio, g.starts[2], musicMark, 1},
                             {kWeather[0], w.audio, w.starts[0], w.starts[1], 2},
                             // its next tag lies past the end: it plays to the end
                             {kWeather[1], w.audio, w.starts[1], 0.0, 2}}));
    // The third value of each LessonInfo repeats the third column of its book row. The fourth
    // counts that lesson's nce rows, here 3 and 2.
    EXPECT_EQ(*store.lessons(), (QList<LessonInfo>{{1, "Greetings", 0, 3}, {2, "Weather", 0, 2}}));

    // The second tag of "Look at the sky." lies 5 s past the end of the recording.
    EXPECT_NEAR(second->draft.seconds, w.seconds, 0.001);
    // A tag past the end is listed in pastEnd rather than stored, which is why Weather has two nce
    // rows.
    ASSERT_EQ(second->draft.pastEnd.size(), 1);
    EXPECT_EQ(second->draft.pastEnd[0].text, "Look at the sky.");
    EXPECT_EQ(second->draft.pastEnd[0].line, 5);
    // [offset:+200] moves it too.
    EXPECT_EQ(second->draft.pastEnd[0].start, std::llround((w.seconds + 5) * 100) * 10 - 200);
    EXPECT_TRUE(first->draft.pastEnd.isEmpty());
    EXPECT_TRUE(first->draft.leftOut.isEmpty());
}

TEST_F(SampleStoreTest, ALessonWithNoSentenceInsideItsRecordingIsRefused) {
    ASSERT_TRUE(succeeded(store.open(dbPath())));
    const QString lrc = home.file("late.lrc");
    ASSERT_TRUE(textcodec::writeTextFile(lrc, "[10:00.00]Far too late.\n"));
    // The only timed line starts at 10 minutes, past the end of the greetings recording, so no
    // sentence remains and the add fails.
    const Result<AddedLesson> added = addLesson(store, greetings().audio, lrc);
    ASSERT_FALSE(added);
    EXPECT_TRUE(added.error().startsWith("No sentence of " + lrc)) << added.error().toStdString();
    writeBytes(home.file("text.mp3"), "not a recording");
    // A file that ends in .mp3 but holds text is refused too. Both refusals leave book and nce
    // empty, so a refused lesson writes nothing.
    EXPECT_FALSE(addLesson(store, home.file("text.mp3"), greetings().lrc));
    EXPECT_TRUE(store.lessons()->isEmpty());
    EXPECT_TRUE(nceTable(dbPath()).isEmpty());
}

TEST_F(SampleStoreTest, AFolderOfLessonsIsNumberedAfterTheExistingOnes) {
    SampleRows rows;
    // The highest existing book id is 7. The new lessons get 8 and 9, one past that highest id
    // rather than one past the number of books.
    rows.books = {{3, "Old", 1}, {7, "Older", 0}};
    rows.nce = {{"Kept.", "/old.mp3", 1.0, 2.0, 7}};
    ASSERT_TRUE(succeeded(writeSampleDb(dbPath(), rows)));
    const QString dir = home.file("lessons");
    ASSERT_TRUE(QDir().mkpath(dir));
    for (const FixtureLesson* l : {&greetings(), &weather()}) {
        for (const QString& file : {l->audio, l->lrc}) {
            ASSERT_TRUE(QFile::copy(file, dir + "/" + QFileInfo(file).fileName()));
        }
    }
    // broken.mp3 pairs with broken.lrc but is no recording, so it lands in failed while the import
    // goes on. extra.lrc has no recording of its name, so it is unpaired.
    writeBytes(dir + "/broken.mp3", "not a recording");
    ASSERT_TRUE(QFile::copy(greetings().lrc, dir + "/broken.lrc"));
    ASSERT_TRUE(QFile::copy(greetings().lrc, dir + "/extra.lrc"));

    ASSERT_TRUE(succeeded(store.open(dbPath())));
    QStringList told;
    // The callback is called before each paired lesson, in name order, and once more with an empty
    // name after the last one. Returning true lets the import continue.
    const FolderImport done = addLessonFolder(store, dir, [&](int, int, const QString& lrc) {
        told << QFileInfo(lrc).fileName();
        return true;
    });
    EXPECT_EQ(told, (QStringList{"broken.lrc", "greetings.lrc", "weather.lrc", ""}));
    ASSERT_EQ(done.added.size(), 2);
    EXPECT_EQ(done.added[0].id, 8);
    EXPECT_EQ(done.added[1].id, 9);
    ASSERT_EQ(done.failed.size(), 1);
    EXPECT_EQ(done.failed[0].lrc, dir + "/broken.lrc");
    EXPECT_EQ(done.unpaired, QStringList{dir + "/extra.lrc"});
    EXPECT_FALSE(done.cancelled);
    EXPECT_EQ(
        *store.lessons(),
        (QList<LessonInfo>{
            {3, "Old", 1, 0}, {7, "Older", 0, 1}, {8, "Greetings", 0, 3}, {9, "Weather", 0, 2}}));
    // The row that belonged to book 7 stays first in nce after the import.
    EXPECT_EQ(std::get<0>(nceTable(dbPath()).first()), "Kept.");

    // Cancelled before the first lesson: nothing more is added.
    const FolderImport cancelled =
        addLessonFolder(store, dir, [](int, int, const QString&) { return false; });
    EXPECT_TRUE(cancelled.cancelled);
    EXPECT_EQ(store.lessons()->size(), 4);
}

TEST_F(SampleStoreTest, DictionaryExamplesWithAMissingSoundFileAreReported) {
    const QString root = home.file("voice");
    ASSERT_TRUE(QDir().mkpath(root + "/l"));
    for (const char* file : {"/l/apple.mp3", "/l/pear.mp3"}) {
        writeBytes(root + file, "x");
    }
    const QString tsv = home.file("examples.tsv");
    ASSERT_TRUE(textcodec::writeTextFile(
        tsv, "word\tsentence\tsoundfile\r\napple\tAn apple a day.\tl\\apple.mp3\r\n"
             "pear\tA ripe pear. 熟梨。\tl/pear.mp3\r\nplum\tPlums are sweet.\tl/plum.mp3\r\n"
             "only a headword\r\n\r\n"));
    const QString csv = home.file("examples.csv");
    ASSERT_TRUE(textcodec::writeTextFile(
        csv, "apple,\"An apple, a day.\",l/apple.mp3\nplum,\"Say \"\"plum\"\".\",l/plum.mp3\n"));
    struct Case {
        QString file;
        bool checkFiles;
        int stored;
        QStringList sentences;
    };
    // l/plum.mp3 is absent, so it is reported as missing in every case. With checkFiles false its
    // row is still stored; with true it is left out. apple is stored under the check although its
    // TSV path uses a backslash.
    const QList<Case> cases = {
        {tsv, false, 3, {"An apple a day.", "A ripe pear. 熟梨。", "Plums are sweet."}},
        {tsv, true, 2, {"An apple a day.", "A ripe pear. 熟梨。"}},
        {csv, false, 2, {"An apple, a day.", "Say \"plum\"."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString() + (c.checkFiles ? " checked" : ""));
        // Each case removes the file and opens a new store under its own name, so rows of an
        // earlier case are not counted as duplicates.
        QFile::remove(dbPath());
        SampleStore fresh("fresh");
        ASSERT_TRUE(succeeded(fresh.open(dbPath())));
        // setRoot is given a trailing slash, and maindir() returns the folder without it.
        ASSERT_TRUE(succeeded(fresh.setRoot(root + "/")));
        EXPECT_EQ(*fresh.maindir(), root);
        const Result<ExampleFile> read = readExampleFile(c.file);
        ASSERT_TRUE(succeeded(read));
        const Result<ExampleImport> done =
            importExamples(fresh.database(), read->rows, root, c.checkFiles);
        ASSERT_TRUE(succeeded(done));
        EXPECT_EQ(done->stored, c.stored);
        EXPECT_EQ(done->missing, QStringList{"l/plum.mp3"});
        QStringList stored;
        Result<QSqlQuery> q =
            sqlite::query(fresh.database(), "SELECT sentence FROM longman ORDER BY rowid");
        while (q && q->next()) {
            stored << q->value(0).toString();
        }
        EXPECT_EQ(stored, c.sentences);
        if (c.file == tsv) {
            ASSERT_EQ(read->bad.size(), 1);
            EXPECT_EQ(read->bad[0].line, 5);
        }
    }
    // Importing the same rows again stores none twice; without a root folder
    // the files cannot be checked.
    SampleStore again("again");
    ASSERT_TRUE(succeeded(again.open(dbPath())));
    // again opens the file the CSV case left, which already holds both CSV rows, so both count as
    // duplicates. With an empty root, an import that checks files fails.
    const ExampleFile rows = *readExampleFile(csv);
    EXPECT_EQ(importExamples(again.database(), rows.rows, root, false)->duplicates, 2);
    EXPECT_FALSE(importExamples(again.database(), rows.rows, "", true));
}

TEST_F(SampleStoreTest, OpeningAnOlderFileKeepsEveryRowAndAddsOnlyWhatIsMissing) {
    {
        sqlite::Connection old("old");
        ASSERT_TRUE(old.open(dbPath()));
        // An old-style file built by hand: nce has an extra note column, book has a NoSearch
        // column, and user_version is left unset.
        ASSERT_TRUE(sqlite::execAll(
            old.database(),
            {"CREATE TABLE nce (sentence TEXT, file TEXT, starttime REAL, endtime REAL, "
             "book INTEGER, note TEXT)",
             "CREATE TABLE book (id INTEGER, name TEXT, NoSearch INTEGER)",
             "INSERT INTO nce VALUES ('Mine.', '/a.mp3', 1, 2, 4, 'my own column')",
             "INSERT INTO book VALUES (4, 'Mine', 0)"}));
    }
    ASSERT_TRUE(succeeded(store.open(dbPath())));
    // Opening brings the file to version 3 and keeps both the existing book and the extra column
    // with its value.
    EXPECT_EQ(*sqlite::userVersion(store.database()), 3);
    EXPECT_EQ(*store.lessons(), (QList<LessonInfo>{{4, "Mine", 0, 1}}));
    Result<QSqlQuery> q = sqlite::query(store.database(), "SELECT note FROM nce");
    ASSERT_TRUE(q && q->next());
    EXPECT_EQ(q->value(0).toString(), "my own column");
    EXPECT_TRUE(succeeded(store.setRoot(home.path())));
    // Setting the same root twice leaves one maindir row. A folder that does not exist is refused.
    EXPECT_TRUE(succeeded(store.setRoot(home.path())));
    Result<QSqlQuery> dirs = sqlite::query(store.database(), "SELECT count(*) FROM maindir");
    ASSERT_TRUE(dirs && dirs->next());
    EXPECT_EQ(dirs->value(0).toInt(), 1);
    EXPECT_FALSE(store.setRoot(home.file("missing")));

    // A database of another kind is not written to.
    {
        sqlite::Connection other("other");
        ASSERT_TRUE(other.open(home.file("word.db")));
        ASSERT_TRUE(sqlite::exec(other.database(), "CREATE TABLE word (word TEXT)"));
    }
    // The bytes are read before the open, so the comparison after the refusal shows the file was
    // not written.
    const QByteArray other = fileContents(home.file("word.db"));
    SampleStore wrong("wrong");
    const Status refused = wrong.open(home.file("word.db"));
    EXPECT_EQ(refused.error(), home.file("word.db") +
                                   " is not an example database: it holds none of the tables "
                                   "longman, nce, book and maindir");
    EXPECT_EQ(fileContents(home.file("word.db")), other);

    // A file of a later version is left as it is.
    ASSERT_TRUE(sqlite::exec(store.database(), "PRAGMA user_version = 9"));
    SampleStore later("later");
    EXPECT_FALSE(later.open(dbPath()));
}

// Recordings pair with LRC files of the same base name even when the suffix differs in letter
// case, as with .MP3. Pairs come in natural order (1, 2, 10) whatever the case of the first
// letter. Files without a partner come back as full paths.
TEST(LessonFiles, PairsRecordingsWithTheirLyricsInNaturalOrder) {
    QTemporaryDir dir;
    for (const char* name : {"Lesson 10.mp3", "Lesson 10.lrc", "lesson 2.wav", "lesson 2.lrc",
                             "Lesson 1.MP3", "Lesson 1.lrc", "Lesson 3.mp3", "notes.lrc"}) {
        // Opening a QFile for writing creates an empty file, which is closed when the temporary
        // QFile is destroyed at the end of the statement.
        QFile(dir.filePath(name)).open(QIODevice::WriteOnly);
    }
    const FolderLessons found = lessonFiles(dir.path());
    QStringList pairs;
    for (const LessonFiles& l : found.lessons) {
        pairs << QFileInfo(l.audio).fileName() + "+" + QFileInfo(l.lrc).fileName();
    }
    EXPECT_EQ(pairs, (QStringList{"Lesson 1.MP3+Lesson 1.lrc", "lesson 2.wav+lesson 2.lrc",
                                  "Lesson 10.mp3+Lesson 10.lrc"}));
    EXPECT_EQ(found.unpaired,
              (QStringList{dir.filePath("Lesson 3.mp3"), dir.filePath("notes.lrc")}));
}

TEST_F(SampleStoreTest, AWavRecordingIsMeasuredByItsHeader) {
    // The WAV is 3.0 s at 22050 Hz with 2 channels, and its length must come from the header.
    writeTestWav(home.file("tone.wav"), 3.0, 22050, 2);
    ASSERT_TRUE(textcodec::writeTextFile(home.file("tone.lrc"),
                                         "[00:01.00]Inside.\n[00:02.99]Last.\n[00:03.00]After.\n"));
    const Result<LessonDraft> draft = readLesson(home.file("tone.wav"), home.file("tone.lrc"));
    ASSERT_TRUE(succeeded(draft));
    EXPECT_DOUBLE_EQ(draft->seconds, 3.0);
    EXPECT_EQ(draft->sentences,
              (QList<LessonSentence>{{"Inside.", 1.0, 2.99}, {"Last.", 2.99, 3.0}}));
    ASSERT_EQ(draft->pastEnd.size(), 1);
    EXPECT_EQ(draft->pastEnd[0].text, "After.");
    EXPECT_EQ(draft->name, "tone");
}

TEST_F(SampleStoreTest, ALessonIsRenamedInBookAndAnEmptyNameIsRefused) {
    ASSERT_TRUE(succeeded(store.open(dbPath())));
    ASSERT_TRUE(succeeded(addLesson(store, greetings().audio, greetings().lrc)));
    // Spaces around the new name are trimmed. A name of only whitespace is refused, and so is a
    // lesson number that has no book row.
    ASSERT_TRUE(succeeded(store.renameLesson(1, "  Morning talk ")));
    const Status empty = store.renameLesson(1, " \t");
    EXPECT_EQ(empty.error(), "A lesson needs a name");
    EXPECT_EQ(store.renameLesson(2, "Other").error(), "No lesson is numbered 2");

    sqlite::Connection reader("reader");
    ASSERT_TRUE(succeeded(reader.open(dbPath(), {.readOnly = true})));
    // A separate read-only connection checks that book still holds exactly one row, now with the
    // trimmed name.
    Result<QSqlQuery> q = sqlite::query(reader.database(), "SELECT id, name FROM book");
    ASSERT_TRUE(succeeded(q));
    ASSERT_TRUE(q->next());
    EXPECT_EQ(q->value(1).toString(), "Morning talk");
    EXPECT_FALSE(q->next());
}

// A missing sample.db is made whole before it takes its name; an empty one is
// no example database (the manager never leaves one) and stays as it is.
TEST_F(SampleStoreTest, AMissingFileIsMadeWholeAndAnEmptyOneIsRefused) {
    ASSERT_TRUE(succeeded(store.open(dbPath())));
    EXPECT_EQ(*sqlite::userVersion(store.database()), 3);
    // Only sample.db matches the pattern, so no other file of that name stays beside it after the
    // open.
    EXPECT_EQ(QDir(home.path()).entryList({"sample.db*"}), QStringList{"sample.db"});
    EXPECT_EQ(*store.lessons(), QList<LessonInfo>{});

    const QString empty = home.file("empty/sample.db");
    ASSERT_TRUE(QDir().mkpath(home.file("empty")));
    // A zero-byte file is refused. It keeps its size of 0, and no other file appears in its
    // folder.
    writeFileContents(empty, {});
    SampleStore other("other");
    EXPECT_EQ(other.open(empty).error(), empty + " is not an example database: the file is empty");
    EXPECT_EQ(QFileInfo(empty).size(), 0);
    EXPECT_EQ(QDir(home.file("empty")).entryList(QDir::Files), QStringList{"sample.db"});
}

namespace {

// word, sentence, soundfile as stored; a NULL reads "(NULL)".
using LongmanRow = std::tuple<QString, QString, QString>;

// Turns NULL into a marker, so a stored NULL and an empty string compare as different rows.
QString orNull(const QVariant& v) {
    return v.isNull() ? QStringLiteral("(NULL)") : v.toString();
}

// Unlike nceTable, this reads through the connection it is given, so it sees that connection's
// rows.
QList<LongmanRow> longmanTable(const QSqlDatabase& db) {
    QList<LongmanRow> rows;
    Result<QSqlQuery> q =
        sqlite::query(db, "SELECT word, sentence, soundfile FROM longman ORDER BY rowid");
    while (q && q->next()) {
        rows.append({orNull(q->value(0)), orNull(q->value(1)), orNull(q->value(2))});
    }
    return rows;
}

// A sample.db as the example manager wrote it at schema version 2, before
// the dictionary examples had an index, holding rows of an earlier import and
// one row an other program stored without a sound file.
void makeVersion2File(const QString& path) {
    // Applies only the first two schema steps. The rows that follow include two identical apple
    // rows, so the version 2 table holds duplicates.
    sqlite::Connection old("version2");
    ASSERT_TRUE(succeeded(old.open(path)));
    ASSERT_TRUE(succeeded(sqlite::migrate(old.database(), examples::sampleSchemaSteps().first(2))));
    ASSERT_TRUE(succeeded(sqlite::execAll(
        old.database(),
        {"INSERT INTO longman (word, sentence, soundfile) VALUES ('apple', 'An apple a day.', "
         "'l/apple.mp3')",
         "INSERT INTO longman (word, sentence, soundfile) VALUES ('pear', 'A pear.', NULL)",
         "INSERT INTO longman (word, sentence, soundfile) VALUES ('apple', 'An apple a day.', "
         "'l/apple.mp3')"})));
}

} // namespace

// An import into a file brought to the current schema (with the index on
// longman) counts and stores exactly what the same import stores into the
// file as version 2 had it (the duplicate check reading the whole table).
TEST(DictionaryImport, StoresWhatAnImportWithoutTheIndexStores) {
    TestHome home;
    const QString root = home.file("voice");
    ASSERT_TRUE(QDir().mkpath(root + "/l"));
    writeFileContents(root + "/l/apple.mp3", "x");
    const QString tsv = home.file("examples.tsv");
    ASSERT_TRUE(textcodec::writeTextFile(
        tsv, "apple\tAn apple a day.\tl/apple.mp3\n"  // stored before
             "Apple\tAn apple a day.\tl/apple.mp3\n"  // letter case differs
             "apple\tAn apple a day. \tl/apple.mp3\n" // trimmed: stored before
             "apple\tAn apple a day.\tl\\apple.mp3\n" // another spelling of the file
             "pear\tA pear.\t\n"                      // no sound file
             "pear\tA pear.\t\n"
             "plum\t熟李子。\tl/plum.mp3\n"
             "plum\t熟李子。\tl/plum.mp3\n" // twice in one import
             "plum\t熟李子\tl/plum.mp3\n"));
    const Result<ExampleFile> read = readExampleFile(tsv);
    ASSERT_TRUE(succeeded(read));
    ASSERT_EQ(read->rows.size(), 9);

    struct Outcome {
        int stored = 0;
        int duplicates = 0;
        QStringList missing;
        QList<LongmanRow> rows;
    };
    // Each database gets the same rows twice, first without and then with the file check. The
    // second pass meets what the first stored, and the counts of both passes are summed.
    const auto importInto = [&](const QSqlDatabase& db) {
        Outcome out;
        for (bool checkFiles : {false, true}) {
            const Result<ExampleImport> done = importExamples(db, read->rows, root, checkFiles);
            EXPECT_TRUE(succeeded(done));
            if (done) {
                out.stored += done->stored;
                out.duplicates += done->duplicates;
                out.missing += done->missing;
            }
        }
        out.rows = longmanTable(db);
        return out;
    };

    makeVersion2File(home.file("old.db"));
    // The copy is made before any import, so both databases start from the same version 2
    // contents. old.db is opened only through sqlite::Connection, while sample.db is opened by
    // SampleStore.
    ASSERT_TRUE(QFile::copy(home.file("old.db"), home.file("sample.db")));
    Outcome before;
    {
        sqlite::Connection old("old");
        ASSERT_TRUE(succeeded(old.open(home.file("old.db"))));
        before = importInto(old.database());
    }
    SampleStore current("current");
    ASSERT_TRUE(succeeded(current.open(home.file("sample.db"))));
    EXPECT_EQ(*sqlite::userVersion(current.database()), 3);
    const Outcome after = importInto(current.database());

    EXPECT_EQ(after.stored, before.stored);
    EXPECT_EQ(after.duplicates, before.duplicates);
    EXPECT_EQ(after.missing, before.missing);
    EXPECT_EQ(after.rows, before.rows);
    // The rows the file held stay in front, in their order.
    const QList<LongmanRow> held = {{"apple", "An apple a day.", "l/apple.mp3"},
                                    {"pear", "A pear.", "(NULL)"},
                                    {"apple", "An apple a day.", "l/apple.mp3"}};
    // All three held rows, the duplicate included, stay first, so the upgrade neither removed nor
    // reordered them.
    EXPECT_EQ(after.rows.mid(0, 3), held);
    EXPECT_GT(after.stored, 0);
    EXPECT_GT(after.duplicates, 0);
}

// The duplicate check of a dictionary import looks rows up in an index: with
// a scan of the table for every row, an import of many rows takes quadratic
// time.
// The import's duplicate check and the example search's headword look-up
// (any letter case) each find their rows through an index.
TEST(DictionaryImport, FindsStoredRowsThroughAnIndex) {
    TestHome home;
    makeVersion2File(home.file("sample.db"));
    SampleStore store("indexed");
    ASSERT_TRUE(succeeded(store.open(home.file("sample.db"))));
    // Column 3 of SQLite's EXPLAIN QUERY PLAN output is the detail text, one row for each step of
    // the plan.
    const auto planOf = [&](const char* sql, const QVariantList& values) {
        Result<QSqlQuery> plan =
            sqlite::query(store.database(), QStringLiteral("EXPLAIN QUERY PLAN ") + sql, values);
        QStringList steps;
        while (plan && plan->next()) {
            steps << plan->value(3).toString();
        }
        return steps;
    };
    EXPECT_EQ(planOf("SELECT 1 FROM longman WHERE word=? AND sentence=? AND soundfile=?",
                     {"apple", "An apple a day.", "l/apple.mp3"}),
              QStringList{"SEARCH longman USING COVERING INDEX longman_entry (word=? AND "
                          "sentence=? AND soundfile=?)"});
    // SQLite uses an index for a COLLATE NOCASE comparison only when the index has that collation,
    // so this plan shows longman_headword serves the look-up in any letter case.
    EXPECT_EQ(planOf("SELECT sentence FROM longman WHERE word=? COLLATE NOCASE ORDER BY rowid",
                     {"Apple"}),
              QStringList{"SEARCH longman USING INDEX longman_headword (word=?)"});
}
