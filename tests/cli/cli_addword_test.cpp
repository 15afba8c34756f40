// "add" completes a word as "Add New" does: voice indexes, then examples.
#include "lexiphon/examples/sampledb.h"
#include "platform/sqlite/sqlite.h"
#include "platform/textcodec/textcodec.h"
#include "tests/cli/clirunner.h"
#include "tests/support/testenv.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <gtest/gtest.h>

namespace {

// The file only has to exist with a few bytes. The parent folders are made first because QFile
// does not create them. The ASSERT returns only from this helper, so a failure here is reported
// and the test goes on.
void touch(const QString& path) {
    QDir().mkpath(path.left(path.lastIndexOf('/')));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("RIFF");
}

// Binds the row's values to the statement's placeholders in order. On failure, the database's
// error text becomes the assertion message.
void insert(const QSqlDatabase& db, const char* sql, const QVariantList& row) {
    sqlite::Statement statement(db, QString::fromLatin1(sql));
    const Status done = statement.run(row);
    ASSERT_TRUE(done) << done.error().toStdString();
}

// Reads "show" output lines of the form column=value. section('=', 1) keeps everything after the
// first '=', so values containing '=' stay whole. A column that is absent later reads back as an
// empty string through value().
QMap<QString, QString> shown(int id) {
    QMap<QString, QString> columns;
    const CliRun r = runCli({"show", QString::number(id)});
    for (const QString& line : textcodec::splitLines(r.out)) {
        columns.insert(line.section('=', 0, 0), line.section('=', 1));
    }
    return columns;
}

TEST(CliAdd, CompletesTheWordFromTheVoiceIndexesAndTheExampleDatabase) {
    TestHome home;
    home.addLetters();
    touch(home.file("rec/apple.wav"));
    touch(home.file("rec/apple_cn.wav"));
    touch(home.file("rec/lesson.mp3"));
    ASSERT_TRUE(textcodec::writeTextFile(home.file("word.idx"),
                                         "[word]\r\napple=" + home.file("rec/apple.wav") +
                                             "\r\npear=" + home.file("rec/missing.wav") + "\r\n"));
    ASSERT_TRUE(textcodec::writeTextFile(
        home.file("mean.idx"), "[mean]\r\napple=" + home.file("rec/apple_cn.wav") + "\r\n"));
    {
        // The inner scope closes this connection before any CLI process opens sample.db.
        sqlite::Connection maker("maker");
        ASSERT_TRUE(maker.open(home.file("sample.db")));
        ASSERT_TRUE(examples::createSampleSchema(maker.database()));
        insert(maker.database(),
               "INSERT INTO nce (sentence, file, starttime, endtime, book) VALUES (?, ?, ?, ?, ?)",
               {"I ate an apple today.", home.file("rec/lesson.mp3"), 1.5, 2.5, 1});
        // A row that names no lesson file still has its place in the lesson.
        insert(maker.database(),
               "INSERT INTO nce (sentence, file, starttime, endtime, book) VALUES (?, ?, ?, ?, ?)",
               {"A banana split.", "", 6.25, 7.5, 1});
        // No "l/pear.mp3" is created under the home folder, so the pear case expects the sentence
        // with an empty samplesound.
        insert(maker.database(), "INSERT INTO longman (word, sentence, soundfile) VALUES (?, ?, ?)",
               {"pear", "A ripe pear.", "l/pear.mp3"});
        insert(maker.database(), "INSERT INTO maindir (maindir) VALUES (?)", {home.path()});
    }
    // Pointing IDX and IDXCN at the two indexes is what lets "add" fill wordsound and meansound
    // from them.
    ASSERT_EQ(runCli({"set", "IDX", home.file("word.idx")}).code, 0);
    ASSERT_EQ(runCli({"set", "IDXCN", home.file("mean.idx")}).code, 0);

    // Each case lists only the columns it checks. Columns it does not list are not compared.
    const struct {
        QStringList args;
        QMap<QString, QString> expected;
    } cases[] = {
        // Both recordings from the indexes; the extended sentence with its clip.
        {{"apple"},
         {{"word", "apple"},
          {"wordsound", home.file("rec/apple.wav")},
          {"meansound", home.file("rec/apple_cn.wav")},
          {"sample", "I ate an apple today."},
          {"samplesound", home.file("rec/lesson.mp3")},
          {"starttime", "1.5"},
          {"endtime", "2.5"},
          {"matchclass", "1000"},
          {"selected", "1"}}},
        // The index names a missing file; Longman's sentence without its missing sound.
        {{"pear"},
         {{"wordsound", ""},
          {"sample", "A ripe pear."},
          {"samplesound", ""},
          {"matchclass", "1000"}}},
        // A typed example is kept and searches nothing.
        {{"a/b", "--sample", "Typed."},
         {{"word", "a,b"}, {"sample", "Typed."}, {"matchclass", "1000"}}},
        {{"kiwi"}, {{"sample", ""}, {"matchclass", "0"}}},
        // CheckFile is off: the extended sentence keeps its times without a file.
        {{"banana"},
         {{"sample", "A banana split."},
          {"samplesound", ""},
          {"starttime", "6.25"},
          {"endtime", "7.5"},
          {"matchclass", "1000"}}},
    };
    // The word table starts empty, so the cases receive ids 1 to 5 in table order. The
    // pre-increment in shown(++id) reads id 1 for the first case.
    int id = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const CliRun r = runCli(QStringList{"add"} + c.args);
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        const QMap<QString, QString> columns = shown(++id);
        for (auto it = c.expected.begin(); it != c.expected.end(); ++it) {
            // value() returns an empty string for a missing column, so an expected "" matches
            // whether the column is blank or absent.
            EXPECT_EQ(columns.value(it.key()), it.value()) << it.key().toStdString();
        }
    }
    // A word made only of spaces exits 1. The list still has exactly the five words the cases
    // added, so the failed add stored nothing.
    const CliRun blank = runCli({"add", "   "});
    EXPECT_EQ(blank.code, 1);
    EXPECT_EQ(runCli({"list"}).out.count('\n'), 5);
}

} // namespace
