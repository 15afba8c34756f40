// The example commands against a sample.db made by the test: find-examples
// fills the words without an example, examples lists what the chooser would.
#include "platform/sqlite/sqlite.h"
#include "platform/textcodec/textcodec.h"
#include "tests/cli/clirunner.h"
#include "tests/examples/samplefixture.h"
#include "tests/support/testenv.h"

#include <QDir>
#include <QFile>
#include <functional>
#include <gtest/gtest.h>

namespace {

// A headword holding quotes, a percent sign, an underscore and apostrophes. The decoy row below
// differs from it only where it has '%' and '_', so the single hit expected for it shows those
// characters are matched as themselves.
const char kQuoted[] = "say \"50%\" o_k 'n'";

// Each test gets a fresh program folder with the letters and a sample.db of three Longman rows and
// two NCE rows. The commands under test read that file as their example database.
class CliExamples : public ::testing::Test {
  protected:
    void SetUp() override {
        home_.addLetters();
        SampleRows rows;
        rows.maindir = home_.file("voice");
        rows.longman = {{"apple", "An apple a day.", "l\\apple.mp3"},
                        {"say \"50x\" oxk 'n'", "Decoy.", "l\\decoy.mp3"},
                        {kQuoted, "Quoted headword.", "l\\q.mp3"}};
        // For 'look', the tests expect 'Look at this.' as the exact hit (1000). 'He looked up.'
        // comes back only with the lower degree 1.
        rows.nce = {{"He looked up.", "/n/1.mp3", 1.5, 2.5, 1},
                    {"Look at this.", "/n/2.mp3", 3.0, 4.0, 1}};
        ASSERT_TRUE(succeeded(writeSampleDb(home_.file("sample.db"), rows)));
    }

    static QStringList lines(const QString& text) { return textcodec::splitLines(text); }

    TestHome home_;
};

} // namespace

TEST_F(CliExamples, FindExamplesFillsTheWordsWithoutOneAndListsThemByDegree) {
    // Added while both searches are off, so that "add" finds no example itself.
    for (const char* name : {"UseExtSample", "UseLongmanSample"}) {
        ASSERT_EQ(runCli({"set", name, "0"}).code, 0);
    }
    for (const char* word : {"look", "zebra", "apple"}) {
        ASSERT_EQ(runCli({"add", word}).code, 0);
    }
    // Turned back on so that find-examples itself searches both sources.
    for (const char* name : {"UseExtSample", "UseLongmanSample"}) {
        ASSERT_EQ(runCli({"set", name, "1"}).code, 0);
    }
    CliRun r = runCli({"find-examples"});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    // Words are numbered in the order added: look 1, zebra 2, apple 3. They are listed from the
    // lowest degree up: zebra with none, look fuzzy, apple exact with 1000.
    EXPECT_EQ(lines(r.out), (QStringList{"found examples for 2 of 3 words: 1 exact (1000), 1 fuzzy",
                                         "2  zebra", "1  look", "3  apple"}));
    // Word 1 is look, and its stored example is the fuzzy one, with matchclass 1.
    const QStringList shown = lines(runCli({"show", "1"}).out);
    EXPECT_TRUE(shown.contains("sample=He looked up.")) << shown.join('\n').toStdString();
    EXPECT_TRUE(shown.contains("matchclass=1"));

    // A second run counts only zebra, the one word still without an example, and finds none for
    // it. Words that already have an example are not searched again.
    r = runCli({"find-examples"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(lines(r.out).first(), "found examples for 0 of 1 words: 0 exact (1000), 0 fuzzy");
}

TEST_F(CliExamples, ExamplesListsWhatTheChooserWould) {
    struct Case {
        QStringList args;
        QStringList out;
    };
    const QString root = home_.file("voice");
    // Each line is sentence, degree, file, start and end, separated by tabs. A Longman row has no
    // times, so its last two columns are empty, and its file is the main folder joined with its
    // relative path, with '/' in place of the backslash.
    const QList<Case> cases = {
        {{"look"}, {"He looked up.\t1\t/n/1.mp3\t1.5\t2.5", "Look at this.\t1000\t/n/2.mp3\t3\t4"}},
        {{"--exact", "look"}, {"Look at this.\t1000\t/n/2.mp3\t3\t4"}},
        {{"look", "at"}, {"Look at this.\t1000\t/n/2.mp3\t3\t4"}},
        {{"zebra"}, {}},
        // The text is searched as given: no blank is dropped or merged.
        {{"--fuzzy", "look  at"}, {"Look at this.\t13\t/n/2.mp3\t3\t4"}},
        {{"--fuzzy", "look ", "at"}, {"Look at this.\t13\t/n/2.mp3\t3\t4"}},
        {{"--", " look"}, {}},
        {{"--longman", kQuoted}, {"Quoted headword.\t1000\t" + root + "/l/q.mp3\t\t"}},
        {{"--longman", "say \"50_"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const CliRun r = runCli(QStringList{"examples"} + c.args);
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        EXPECT_EQ(lines(r.out), c.out);
    }
}

// Usage errors end with code 2. With the database gone, each command ends with code 1, prints
// nothing to standard output and gives one error line.
TEST_F(CliExamples, UsageErrorsAndAMissingDatabase) {
    struct Case {
        QStringList args;
        int code;
    };
    for (const Case& c : {Case{{"examples"}, 2}, Case{{"examples", "--longman", "--exact", "x"}, 2},
                          Case{{"find-examples", "extra"}, 2}}) {
        EXPECT_EQ(runCli(c.args).code, c.code) << c.args.join(' ').toStdString();
    }
    // Removed only after the usage cases, so those reach code 2 with the database present.
    ASSERT_TRUE(QFile::remove(home_.file("sample.db")));
    for (const QStringList& args : {QStringList{"find-examples"}, QStringList{"examples", "x"}}) {
        const CliRun r = runCli(args);
        EXPECT_EQ(r.code, 1);
        EXPECT_TRUE(r.out.isEmpty());
        ASSERT_EQ(lines(r.err).size(), 1) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains("no example database")) << r.err.toStdString();
    }
}

// Import searches for examples itself. Look gets the fuzzy 'He looked up.', and zebra, with no
// match, is stored with matchclass 0.
TEST_F(CliExamples, ImportFindsExamplesForTheNewWords) {
    ASSERT_TRUE(textcodec::writeTextFile(home_.file("words.txt"), "look=看\nzebra=斑马\n"));
    const CliRun r = runCli({"import", home_.file("words.txt")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QStringList shown = lines(runCli({"show", "1"}).out);
    EXPECT_TRUE(shown.contains("sample=He looked up.")) << shown.join('\n').toStdString();
    EXPECT_TRUE(shown.contains("matchclass=1"));
    EXPECT_TRUE(lines(runCli({"show", "2"}).out).contains("matchclass=0"));
}

// A sample.db that is there but no example database is said as such by every
// command that would use it, which then fails and changes nothing.
TEST_F(CliExamples, ASampleDbThatIsNoExampleDatabaseIsSaidAndLeftAsItIs) {
    const QString path = home_.file("sample.db");
    // Replaces sample.db with a fresh SQLite file made by the given statements. The connection
    // gets its own name, 'other'.
    const auto sqliteFile = [&](const QStringList& statements) {
        QFile::remove(path);
        sqlite::Connection other("other");
        return succeeded(other.open(path)) &&
               succeeded(sqlite::execAll(other.database(), statements));
    };
    // Each kind makes one faulty sample.db and names the reason the error line must end with.
    struct Kind {
        const char* what;
        std::function<bool()> make;
        QString why;
    };
    const QList<Kind> kinds = {
        {"a database of another kind",
         [&] {
             return sqliteFile({"CREATE TABLE word (word TEXT)", "INSERT INTO word VALUES ('x')"});
         },
         "it holds none of the tables longman, nce, book and maindir"},
        {"a database without tables", [&] { return sqliteFile({"PRAGMA user_version = 1"}); },
         "it holds no table"},
        {"an example table without its columns",
         [&] { return sqliteFile({"CREATE TABLE nce (sentence TEXT, file TEXT)"}); },
         "its table nce has no column starttime"},
        {"an empty file",
         [&] {
             // These two kinds need no SQLite call, so make reports success directly.
             writeFileContents(path, {});
             return true;
         },
         "the file is empty"},
        {"a file that is no database",
         [&] {
             writeFileContents(path, "apple\tAn apple a day.\n");
             return true;
         },
         "it is not an SQLite database"},
    };
    ASSERT_TRUE(textcodec::writeTextFile(home_.file("words.txt"), "look=看\n"));
    struct Command {
        QStringList args;
        QString prefix; // before the path in the message
    };
    // Every command that reads sample.db. Add and import put their own words before the path.
    const QList<Command> commands = {
        {{"lessons"}, {}},
        {{"lessons", "skip", "1"}, {}},
        {{"find-examples"}, {}},
        {{"examples", "look"}, {}},
        {{"examples", "--longman", "apple"}, {}},
        {{"add", "apple"}, "nothing added: "},
        {{"import", home_.file("words.txt")}, "nothing imported: "},
        {{"sample-db", "create"}, {}},
        {{"sample-db", "add-lessons", home_.path()}, {}},
    };
    for (const Kind& k : kinds) {
        ASSERT_TRUE(k.make()) << k.what;
        // Taken once per kind and compared after each command, so a write by any of them is
        // caught.
        const QByteArray before = fileContents(path);
        for (const Command& c : commands) {
            SCOPED_TRACE(std::string(k.what) + ": " + c.args.join(' ').toStdString());
            const CliRun r = runCli(c.args);
            EXPECT_EQ(r.code, 1);
            EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
            // The message names the command, plus its subcommand for sample-db, then the prefix,
            // the path and the kind's reason.
            EXPECT_EQ(lines(r.err),
                      QStringList{"lexiphon-cli: " + c.args.first() +
                                  (c.args.first() == "sample-db" ? " " + c.args[1] : "") + ": " +
                                  c.prefix + path + " is not an example database: " + k.why});
            EXPECT_EQ(fileContents(path), before);
        }
        // After all the commands of a kind, no file is left beside sample.db, such as an SQLite
        // journal.
        EXPECT_EQ(QDir(home_.path()).entryList({"sample.db*"}, QDir::Files),
                  QStringList{"sample.db"});
    }
    // Nothing was added or imported.
    EXPECT_TRUE(runCli({"list"}).out.isEmpty());
    // A word with its example typed needs no example database.
    EXPECT_EQ(runCli({"add", "pear", "--sample", "A pear."}).code, 0);
}
