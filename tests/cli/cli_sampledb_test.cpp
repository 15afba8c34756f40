// lexiphon-cli sample-db: the example manager's work on the command line, and
// a lesson added there feeding the example search and a "Do!" run.
#include "platform/textcodec/textcodec.h"
#include "tests/cli/clirunner.h"
#include "tests/phrasebox/lessonfixture.h"
#include "tests/support/testenv.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// Each test gets a fresh TestHome with its letters added and a lessons folder that makeLessons
// fills. lessons_ keeps the audio and LRC paths, the names, the sentence start times and the
// recording lengths that the tests compare against. SetUp stops the test when the greetings lesson
// has no name, because every test reads that lesson.
class CliSampleDb : public ::testing::Test {
  protected:
    void SetUp() override {
        home_.addLetters();
        ASSERT_TRUE(QDir().mkpath(home_.file("lessons")));
        lessons_ = makeLessons(home_.file("lessons"));
        ASSERT_FALSE(lessons_.greetings.name.isEmpty()) << "the lessons could not be made";
    }

    // Outputs are compared as lists of lines, so a test never depends on how a whole stream ends.
    static QStringList lines(const QString& text) { return textcodec::splitLines(text); }

    TestHome home_;
    LessonFixture lessons_;
};

// (seconds, text) of the timed lines of an LRC file written by a run.
QList<QPair<double, QString>> lrcLines(const QString& path) {
    // Only tags of the form [mm:ss.xx] match, so header tags such as [ti:...] are skipped. For
    // example, "[01:02.50]Hi" gives 1*60 + 2.5 = 62.5 seconds and the text "Hi". The pattern is
    // static, so it is compiled once.
    static const QRegularExpression tag(QStringLiteral(R"(^\[(\d\d):(\d\d\.\d\d)\](.*)$)"));
    QList<QPair<double, QString>> out;
    // The run's LRC is decoded as GBK before it is split, so its Chinese text comes through
    // intact.
    for (const QString& line : textcodec::splitLines(textcodec::fromGbk(fileContents(path)))) {
        const QRegularExpressionMatch m = tag.match(line);
        if (m.hasMatch()) {
            out.append({m.captured(1).toInt() * 60 + m.captured(2).toDouble(), m.captured(3)});
        }
    }
    return out;
}

} // namespace

// The greetings lesson is added to the sample database, three words are imported, and their
// examples are searched. The test then generates output and checks that the example's LRC line
// lasts as long as its clip.
TEST_F(CliSampleDb, ALessonAddedHereGivesTheWordsTheirExamplesAndTheRunClipsThem) {
    const FixtureLesson& g = lessons_.greetings;
    CliRun r = runCli({"sample-db", "add-lesson", g.audio, g.lrc});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // In a fresh database the lesson is numbered 1 and is named after its LRC. Its three timed
    // lines give 3 sentences.
    EXPECT_EQ(lines(r.out), QStringList{"added lesson 1 \"Greetings\": 3 sentences"});
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();

    // Without AutoSearch the import asks whether to search examples: declined,
    // so that find-examples does it.
    ASSERT_EQ(runCli({"set", "AutoSearch", "0"}).code, 0);
    ASSERT_TRUE(textcodec::writeTextFile(home_.file("words.txt"),
                                         "morning=n. 早晨\nweekend=n. 周末\nzebra=n. 斑马\n"));
    ASSERT_EQ(runCli({"import", home_.file("words.txt")}).code, 0);
    r = runCli({"find-examples"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // One of the three words is expected to get no example, and both examples found must be exact
    // matches.
    EXPECT_EQ(lines(r.out).value(0), "found examples for 2 of 3 words: 2 exact (1000), 0 fuzzy");
    // Word 1 is "morning". Its example must be the lesson's first sentence, starting at the first
    // start time and ending where the second sentence starts.
    const QStringList morning = lines(runCli({"show", "1"}).out);
    for (const QString& field :
         {"sample=" + kGreetings[0], "samplesound=" + g.audio,
          "starttime=" + QString::number(g.starts[0]), "endtime=" + QString::number(g.starts[1]),
          QString("matchclass=1000")}) {
        EXPECT_TRUE(morning.contains(field)) << field.toStdString() << "\n"
                                             << morning.join('\n').toStdString();
    }

    const QString out = home_.file("out");
    r = runCli({"generate", "--output", out});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // The generate run must write exactly one LRC, so lrcs.first() is the file to check.
    const QStringList lrcs = QDir(out).entryList({"*.lrc"}, QDir::Files);
    ASSERT_EQ(lrcs.size(), 1);
    const QList<QPair<double, QString>> lrc = lrcLines(out + "/" + lrcs.first());
    qsizetype example = -1;
    // No break, so if the example text appears more than once, the last occurrence is the one
    // measured.
    for (qsizetype i = 0; i < lrc.size(); ++i) {
        if (lrc[i].second.startsWith("Good morning, Tom.")) {
            example = i;
        }
    }
    ASSERT_GE(example, 0) << "no example line in " << lrcs.first().toStdString();
    // The gap is measured to the following line, so one must exist.
    ASSERT_LT(example + 1, lrc.size());
    // The next line follows after the clip (start to end of the sentence), not
    // after the whole lesson recording.
    const double heard = lrc[example + 1].first - lrc[example].first;
    // Worked example: with starts 1.0 and 3.5 and a 10-second recording, heard must be at least
    // 2.4 and below 9.9. The 0.1 margin absorbs the LRC's hundredths.
    EXPECT_GE(heard, g.starts[1] - g.starts[0] - 0.1);
    EXPECT_LT(heard, g.seconds - 0.1);
}

// The cases run in order against one home, and each case depends on what the earlier ones left
// behind. The table covers lesson numbers, removed lessons, counts reported by "create", and the
// example root stored by the first import.
TEST_F(CliSampleDb, EveryCommandSaysWhatItDidOrWhyNot) {
    const QString dir = home_.file("lessons");
    ASSERT_TRUE(QDir().mkpath(home_.file("voice/l")));
    // An empty apple.mp3 is enough for --check-files to find it. plum.mp3 is never made, so plum
    // counts as missing.
    QFile(home_.file("voice/l/apple.mp3")).open(QIODevice::WriteOnly);
    ASSERT_TRUE(textcodec::writeTextFile(home_.file("ex.tsv"),
                                         "apple\tAn apple a day.\tl/apple.mp3\n"
                                         "plum\tPlums are sweet.\tl/plum.mp3\n"));
    struct Case {
        QStringList args;
        int code;
        QStringList out;
        QString errHolds; // every line of stderr on its own, "" for none
    };
    const QString past = "lexiphon-cli: sample-db add-lessons: warning: line 5 [";
    // Worked counts: usage errors exit 2 with nothing on stdout, and failures exit 1. The second
    // "create" reports 2 lessons and 5 sentences because lesson 2 (Weather) was removed, leaving
    // Greetings with 3 and Again with 2. The rename trims " Once more ", and a name of only a
    // space is refused. The second import finds apple already stored and stores plum despite its
    // missing file.
    const QList<Case> cases = {
        {{"sample-db"}, 2, {}, "Usage: lexiphon-cli sample-db"},
        {{"sample-db", "rename"}, 2, {}, "Usage: lexiphon-cli sample-db"},
        {{"sample-db", "add-lesson", dir + "/greetings.mp3"}, 2, {}, "Usage:"},
        {{"sample-db", "remove-lesson", "one"}, 2, {}, "Usage:"},
        {{"sample-db", "create"},
         0,
         {home_.file("sample.db") + ": 0 lessons, 0 lesson sentences"},
         ""},
        {{"sample-db", "add-lesson", dir + "/missing.mp3", dir + "/greetings.lrc"},
         1,
         {},
         "lexiphon-cli: sample-db add-lesson: No such file: " + dir + "/missing.mp3"},
        {{"sample-db", "add-lessons", dir},
         0,
         {"added lesson 1 \"Greetings\": 3 sentences", "added lesson 2 \"Weather\": 2 sentences"},
         past},
        {{"sample-db", "add-lesson", "--name", "Again", dir + "/weather.mp3", dir + "/weather.lrc"},
         0,
         {"added lesson 3 \"Again\": 2 sentences"},
         "starts after the end of the recording"},
        {{"sample-db", "remove-lesson", "2"}, 0, {"removed lesson 2"}, ""},
        {{"sample-db", "remove-lesson", "2"},
         1,
         {},
         "lexiphon-cli: sample-db remove-lesson: No lesson is numbered 2"},
        {{"sample-db", "rename-lesson", "3"}, 2, {}, "Usage:"},
        {{"sample-db", "rename-lesson", "three", "Again"}, 2, {}, "Usage:"},
        {{"sample-db", "rename-lesson", "3", " Once more "},
         0,
         {"renamed lesson 3 \"Once more\""},
         ""},
        {{"sample-db", "rename-lesson", "2", "Weather"},
         1,
         {},
         "lexiphon-cli: sample-db rename-lesson: No lesson is numbered 2"},
        {{"sample-db", "rename-lesson", "3", " "},
         1,
         {},
         "lexiphon-cli: sample-db rename-lesson: A lesson needs a name"},
        {{"sample-db", "create"},
         0,
         {home_.file("sample.db") + ": 2 lessons, 5 lesson sentences"},
         ""},
        {{"sample-db", "set-root", home_.file("nowhere")},
         1,
         {},
         "lexiphon-cli: sample-db set-root: No such folder: " + home_.file("nowhere")},
        {{"sample-db", "import-examples", "--check-files", "--root", home_.file("voice"),
          home_.file("ex.tsv")},
         0,
         {"stored 1 examples"},
         "1 sound files missing under " + home_.file("voice") + " (left out): l/plum.mp3"},
        {{"sample-db", "import-examples", home_.file("ex.tsv")},
         0,
         {"stored 1 examples (1 already stored)"},
         "(stored anyway): l/plum.mp3"},
    };
    // SCOPED_TRACE tags every failure with the command line of its case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const CliRun r = runCli(c.args);
        EXPECT_EQ(r.code, c.code) << r.err.toStdString();
        EXPECT_EQ(lines(r.out), c.out);
        if (c.errHolds.isEmpty()) {
            EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
        } else {
            EXPECT_TRUE(r.err.contains(c.errHolds)) << r.err.toStdString();
        }
        // A failed command must report its reason on exactly one stderr line.
        if (c.code == 1) {
            EXPECT_EQ(lines(r.err).size(), 1) << r.err.toStdString();
        }
    }
    // Lesson 2 was removed, so only 1 and 3 remain, and lesson 3 carries its trimmed new name.
    const CliRun listed = runCli({"lessons"});
    EXPECT_EQ(lines(listed.out), (QStringList{"1\tsearch\tGreetings", "3\tsearch\tOnce more"}));
    // The second import gave no --root, yet the expected path is under voice, so the root from the
    // first import is still in effect.
    EXPECT_EQ(lines(runCli({"examples", "--longman", "plum"}).out),
              QStringList{"Plums are sweet.\t1000\t" + home_.file("voice") + "/l/plum.mp3\t\t"});
}

// An offset tag and a timed line lie beyond the 1000-hour bound, and both are left out with a
// warning naming the line. The sentence between them is kept.
TEST_F(CliSampleDb, TimesBeyondAnyRecordingAreLeftOutWithTheirLineNamed) {
    const FixtureLesson& g = lessons_.greetings;
    const QString warning = "lexiphon-cli: sample-db add-lesson: warning: ";
    const QString lrc = home_.file("huge.lrc");
    ASSERT_TRUE(textcodec::writeTextFile(
        lrc, "[offset:-9223372036854775808]\n[00:00.50]Hello.\n[153722867280912930:00]Huge.\n"));
    CliRun r = runCli({"sample-db", "add-lesson", g.audio, lrc});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    // Without --name, the lesson takes the LRC's base name. Only "Hello." survives, so it has 1
    // sentence.
    EXPECT_EQ(lines(r.out), QStringList{"added lesson 1 \"huge\": 1 sentences"});
    EXPECT_EQ(lines(r.err),
              (QStringList{warning + "line 1 [offset:-9223372036854775808] is beyond the length "
                                     "of any recording (1000 hours), left out",
                           warning + "line 3 [153722867280912930:00] is beyond the length of "
                                     "any recording (1000 hours), left out: Huge."}));
    // section('\t', 3) keeps the fields from the fourth one on. These are the stored times 0.5 and
    // 0, so the offset tag did not shift the start.
    EXPECT_EQ(lines(runCli({"examples", "--exact", "Hello"}).out).value(0).section('\t', 3),
              "0.5\t0");

    // Nothing else: the lesson is refused, naming the line.
    ASSERT_TRUE(textcodec::writeTextFile(lrc, "[153722867280912930:00]Huge.\n"));
    // With no usable sentence, the whole lesson is refused with exit 1, and its single error line
    // also names the line at fault.
    r = runCli({"sample-db", "add-lesson", g.audio, lrc});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    EXPECT_EQ(lines(r.err).size(), 1) << r.err.toStdString();
    EXPECT_TRUE(r.err.startsWith("lexiphon-cli: sample-db add-lesson: No sentence of " + lrc))
        << r.err.toStdString();
    EXPECT_TRUE(
        r.err.contains("; line 1 [153722867280912930:00] is beyond the length of any recording"))
        << r.err.toStdString();
}
