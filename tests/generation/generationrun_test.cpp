// The "Do!" run: selection, groups, output names, lyrics and failures.
#include "lexiphon/generation/generator.h"
#include "lexiphon/wordstore/worddb.h"
#include "platform/speech/voices.h"
#include "platform/textcodec/textcodec.h"
#include "tests/generation/audiofixtures.h"
#include "tests/support/wordreads.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Keeps every counter text, status text and overall progress value in the order the generator
// reports them, so tests can compare whole sequences.
struct RecordingObserver : GenerationObserver {
    void setCounter(const QString& text) override { counters.append(text); }
    void setStatus(const QString& text) override { statuses.append(text); }
    void setOverallProgress(int value) override { overall.append(value); }
    QStringList counters;
    QStringList statuses;
    QList<int> overall;
};

// Seconds of the last time tag of a lyric file (the end tag).
double endTagSeconds(const QString& lrcPath) {
    // Matches only a time tag at the very end of the text. For example, "[01:02.50]" gives 1 × 60
    // + 2 + 50 / 100.0 = 62.5. The result is -1 when no tag ends the file.
    static const QRegularExpression tag(R"(\[(\d+):(\d+)\.(\d+)\]\s*$)");
    const QRegularExpressionMatch m = tag.match(QString::fromLatin1(fileContents(lrcPath)));
    return m.hasMatch()
               ? m.captured(1).toInt() * 60 + m.captured(2).toInt() + m.captured(3).toInt() / 100.0
               : -1;
}

class RunTest : public AudioTest {
  protected:
    // Each test gets a fresh word database in its home folder, with sample and meaning reading off
    // and Sequence 1; tests change these settings as they need.
    RunTest() {
        EXPECT_TRUE(succeeded(db.open(home.file("word.db"))));
        s.Sample = s.Mean = false;
        s.Sequence = 1;
    }

    // An empty word list, numbering from 1, no output and no messages.
    void startOver() {
        EXPECT_TRUE(succeeded(db.deleteAll()));
        db.setNextid(1);
        QDir(output).removeRecursively();
        prompts.clear();
    }

    // The run's rows as the program reads them: WordSelect of the live settings, stored order.
    RowSource rows() {
        // The lambda holds this, so the generator reads the settings in s at the time it calls it,
        // not when rows() was called.
        return [this] { return db.runRows(s.wordFilter(), ListOrder::Stored); };
    }

    // Words are appended in the given order, which is the Stored order rows() reads them back in.
    void addWords(const QStringList& words, bool marked = false) {
        for (const QString& w : words) {
            WordRecord r;
            r.word = w;
            EXPECT_TRUE(succeeded(db.append(r, marked)));
        }
    }

    // -1 takes the database's count as the number of list lines; other values set the total the
    // overall bar is measured against. The database hash is compared before and after, so any run
    // that writes to it fails the test.
    GenerationSummary run(int listLines = -1) {
        GenerationRequest request{rows(), nullptr, s, output,
                                  listLines < 0 ? readCount(db) : listLines};
        dbBefore = dbHash();
        GenerationSummary summary = generator.run(request, observer);
        EXPECT_EQ(dbHash(), dbBefore) << "the run wrote to the word database";
        return summary;
    }

    QByteArray dbHash() const {
        return QCryptographicHash::hash(fileContents(home.file("word.db")),
                                        QCryptographicHash::Sha256);
    }
    QStringList outputFiles() const {
        // Sorted by name with hidden files included, so whole lists can be compared.
        return QDir(output).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    QStringList tempFiles() const {
        return QDir(folders.temp()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    // Each MP3 lasts as long as the end tag of its lyrics says.
    void expectLengthsMatchLyrics() {
        for (const QString& name : outputFiles().filter(".mp3")) {
            SCOPED_TRACE(name.toStdString());
            // chopped(4) removes ".mp3", leaving the path both the MP3 and its lyrics share.
            const QString base = output + "/" + name.chopped(4);
            ASSERT_TRUE(lame.decode(base + ".mp3", home.file("decoded.wav")).ok());
            const WavHead h = merger.readwavhead(home.file("decoded.wav"));
            // Data bytes over bytes per second gives the length; for example, 64000 bytes at 32000
            // bytes a second is 2.0 s, which must be within 0.1 s of the end tag.
            const double seconds = static_cast<double>(h.dataSize) / h.byteRate;
            EXPECT_NEAR(seconds, endTagSeconds(base + ".lrc"), 0.1);
        }
    }

    WordDb db{QStringLiteral("runtest")};
    QString output = home.file("output");
    RecordingObserver observer;
    // The generator shares the fixture's prompts, lame, voice and folders, so prompts.records()
    // and tempFiles() show what it left.
    Generator generator{prompts, lame, voice, folders};
    QByteArray dbBefore;
};

TEST_F(RunTest, OneWordPerFileWhenMergeNumIsOne) {
    s.MergeNum = 1;
    addWords({"a", "b"});
    const GenerationSummary summary = run();
    EXPECT_TRUE(summary.completed);
    EXPECT_EQ(outputFiles(), QStringList({"a.lrc", "a.mp3", "b.lrc", "b.mp3"}));
    EXPECT_EQ(summary.words, 2);
    EXPECT_EQ(summary.files.size(), 4);
    EXPECT_GT(summary.seconds, 2.0);
    // One counter per word, as position over total.
    EXPECT_EQ(observer.counters, QStringList({"1/2", "2/2"}));
    EXPECT_EQ(observer.statuses.first(), "a");
    EXPECT_EQ(observer.statuses.last(), "(Finished)");
    // One value at the start, one after each word (1/2 → 50, 2/2 → 100), then a last 100 at the
    // end.
    EXPECT_EQ(observer.overall, QList<int>({0, 50, 100, 100}));
    EXPECT_TRUE(prompts.records().isEmpty());
    // Only the repetition copy stays for the next run.
    EXPECT_EQ(tempFiles(), QStringList());
    expectLengthsMatchLyrics();
    // Each lyric file starts with a zero time tag before the first word, with CRLF line ends.
    EXPECT_TRUE(fileContents(output + "/a.lrc").startsWith("[00:00.00]a\r\n"));
}

TEST_F(RunTest, GroupsAreNamedByTheirFirstAndLastWord) {
    struct Case {
        int mergeNum;
        int words;
        QStringList files;
    };
    // Words are grouped MergeNum at a time in stored order, and each group is named first_last, or
    // by its single word alone; for example, 7 words by 3 give w1_w3, w4_w6 and w7.
    const Case cases[] = {
        {3, 7, {"w1_w3", "w4_w6", "w7"}},
        {25, 10, {"w1_w10"}},
        {4, 6, {"w1_w4", "w5_w6"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mergeNum);
        // This repeats startOver but keeps prompts, so a message from any case fails the later
        // checks too.
        EXPECT_TRUE(succeeded(db.deleteAll()));
        db.setNextid(1);
        QDir(output).removeRecursively();
        QStringList words;
        for (int i = 1; i <= c.words; ++i) {
            words << QStringLiteral("w%1").arg(i);
        }
        addWords(words);
        s.MergeNum = c.mergeNum;
        const GenerationSummary summary = run();
        EXPECT_TRUE(summary.completed);
        QStringList expected;
        for (const QString& f : c.files) {
            expected << f + ".lrc" << f + ".mp3";
        }
        EXPECT_EQ(outputFiles(), expected);
        EXPECT_EQ(summary.words, c.words);
        EXPECT_TRUE(prompts.records().isEmpty());
        EXPECT_EQ(tempFiles(), QStringList());
        expectLengthsMatchLyrics();
    }
}

// Group WAV "a_1.wav" (first word a, last word 1) is also the WAV of a word
// with the text a and the id 1: no word may be lost to the group's name.
TEST_F(RunTest, GroupNamedLikeOneOfItsWordsKeepsEveryWord) {
    const struct {
        QStringList words;
        const char* name;
    } cases[] = {
        {{"a", "1"}, "a_1"},
        {{"a", "a", "2"}, "a_2"},
    };
    s.Spell = false;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startOver();
        addWords(c.words);
        // One group holding every word, so its name matches the name a single word with an id
        // would get.
        s.MergeNum = static_cast<int>(c.words.size());
        const GenerationSummary summary = run();
        EXPECT_TRUE(summary.completed);
        EXPECT_TRUE(prompts.records().isEmpty());
        EXPECT_EQ(outputFiles(), QStringList({QString(c.name) + ".lrc", QString(c.name) + ".mp3"}));
        EXPECT_EQ(tempFiles(), QStringList());
        expectLengthsMatchLyrics();
    }
}

TEST_F(RunTest, LaterWordWithTheSameTextReplacesTheFiles) {
    writeToneWav(home.file("rec/short.wav"), {{0.2, 500}});
    writeToneWav(home.file("rec/long.wav"), {{1.5, 500}});
    s.MergeNum = 1;
    s.Spell = false;
    // Two words with the same text, first with a short recording and then a long one; with
    // MergeNum 1 both write same.mp3 and same.lrc.
    for (const char* sound : {"rec/short.wav", "rec/long.wav"}) {
        WordRecord r;
        r.word = "same";
        r.wordsound = home.file(sound);
        EXPECT_TRUE(succeeded(db.append(r, false)));
    }
    const GenerationSummary summary = run();
    EXPECT_EQ(outputFiles(), QStringList({"same.lrc", "same.mp3"}));
    // The summary counts the files that are there and names the replaced ones.
    const QStringList pair{output + "/same.mp3", output + "/same.lrc"};
    EXPECT_EQ(summary.files, pair);
    // The second word's pair replaced the first word's, so both files appear in replaced.
    EXPECT_EQ(summary.replaced, pair);
    EXPECT_NEAR(summary.seconds, endTagSeconds(output + "/same.lrc"), 0.01);
    // More than the later 1.5 s recording plus 1 s, so the surviving files belong to the later
    // word.
    EXPECT_GT(endTagSeconds(output + "/same.lrc"), 1.5 + 1);
    expectLengthsMatchLyrics();
}

TEST_F(RunTest, BracketsBecomeParenthesesInFileNames) {
    s.MergeNum = 2;
    addWords({"[a]", "b[c]"});
    run();
    EXPECT_EQ(outputFiles(), QStringList({"(a)_b(c).lrc", "(a)_b(c).mp3"}));
}

TEST_F(RunTest, MarkedSelectionWithNothingMarkedWritesNothing) {
    // WordSelect 2 takes only marked words; with none marked the run still completes but reports
    // no counter and only "(Finished)".
    s.WordSelect = 2;
    addWords({"a", "b"});
    const GenerationSummary summary = run();
    EXPECT_TRUE(summary.completed);
    EXPECT_TRUE(outputFiles().isEmpty());
    EXPECT_TRUE(observer.counters.isEmpty());
    EXPECT_EQ(observer.statuses, QStringList({"(Finished)"}));
}

TEST_F(RunTest, OverallBarIsMeasuredAgainstTheListLines) {
    s.WordSelect = 2;
    s.MergeNum = 25;
    addWords({"a", "b", "c", "d", "e", "f"});
    addWords({"x", "y"}, true);
    run(8);
    EXPECT_EQ(observer.counters, QStringList({"1/2", "2/2"}));
    // The bar is measured against 8 list lines although only 2 words are marked: 1/8 gives 12
    // (12.5 cut to an integer), 2/8 gives 25, and the end gives 100.
    EXPECT_EQ(observer.overall, QList<int>({0, 12, 25, 100}));
    EXPECT_EQ(outputFiles(), QStringList({"x_y.lrc", "x_y.mp3"}));
}

TEST_F(RunTest, WordThatCannotBeBuiltIsReportedAndTheRunGoesOn) {
    writeText(home.file("rec/notes.wav"), "not audio at all");
    s.MergeNum = 3;
    addWords({"a"});
    WordRecord bad;
    bad.word = "bad";
    bad.wordsound = home.file("rec/notes.wav");
    EXPECT_TRUE(succeeded(db.append(bad, false)));
    WordRecord missing; // a missing voice file falls back to speech
    missing.word = "c";
    missing.wordsound = home.file("rec/none.wav");
    EXPECT_TRUE(succeeded(db.append(missing, false)));
    const GenerationSummary summary = run();
    EXPECT_TRUE(summary.completed);
    // words counts only the words that were built (a and c), and the group is named after those
    // two, skipping bad.
    EXPECT_EQ(summary.words, 2);
    EXPECT_EQ(summary.failedWords, 1);
    EXPECT_EQ(outputFiles(), QStringList({"a_c.lrc", "a_c.mp3"}));
    const auto* failure = findTitled("Error in wordsound to wav");
    ASSERT_NE(failure, nullptr);
    expectLengthsMatchLyrics();
}

TEST_F(RunTest, OutputFolderThatCannotBeMadeEndsTheRunBeforeAnyWord) {
    // A plain file named blocker makes the folder blocker/output impossible to create.
    writeText(home.file("blocker"), "a file where the folder should be");
    output = home.file("blocker/output");
    addWords({"a"});
    const GenerationSummary summary = run();
    EXPECT_FALSE(summary.completed);
    ASSERT_EQ(prompts.records().size(), 1);
    EXPECT_EQ(prompts.records()[0].title, "Error in Doing"); // named before any work
    // The message text ends with the program name.
    EXPECT_TRUE(prompts.records()[0].text.endsWith(" - Lexiphon"));
    EXPECT_TRUE(observer.counters.isEmpty());
    EXPECT_FALSE(generator.running());
}

TEST_F(RunTest, OutputFolderLostDuringTheRunIsReported) {
    s.MergeNum = 1;
    addWords({"a", "b", "c"});
    // When the third word is taken the output folder's place is taken by a
    // file. The first group is written by then; the second may still be
    // encoding (and then cannot be written).
    struct Blocking : RecordingObserver {
        QString folder;
        // This override does not call the base, so no counters are recorded; at "3/3" the output
        // folder is replaced by a file of the same name.
        void setCounter(const QString& text) override {
            if (text == "3/3") {
                QDir(folder).removeRecursively();
                writeText(folder, "blocked");
            }
        }
    } blocking;
    blocking.folder = output;
    GenerationRequest request{rows(), nullptr, s, output, 3};
    dbBefore = dbHash();
    const GenerationSummary summary = generator.run(request, blocking);
    EXPECT_EQ(dbHash(), dbBefore);
    EXPECT_FALSE(summary.completed);
    EXPECT_NE(findTitled("Error in Doing"), nullptr);
    // Word a's pair always comes first; word b's pair may also be there, so there are between 2
    // and 4 files.
    ASSERT_GE(summary.files.size(), 2);
    EXPECT_EQ(summary.files.mid(0, 2), QStringList({output + "/a.mp3", output + "/a.lrc"}));
    EXPECT_LE(summary.files.size(), 4);
    // Each group writes one MP3 and one lyric file, so the group count is half the file count.
    EXPECT_EQ(summary.groups, summary.files.size() / 2);
}

TEST_F(RunTest, EncoderGoneAfterStartFailsEachWordWithoutCrashing) {
    const QString copy = home.file("bin/lame");
    QDir().mkpath(home.file("bin"));
    ASSERT_TRUE(QFile::copy(lame.program(), copy));
    // The program is copied, wrapped, then deleted before the run, so lame is found at
    // construction but is gone when the words are built.
    encoder::Lame vanishing(copy);
    Generator g{prompts, vanishing, voice, folders};
    QFile::remove(copy);
    addWords({"a", "b"});
    GenerationRequest request{rows(), nullptr, s, output, 2};
    dbBefore = dbHash();
    const GenerationSummary summary = g.run(request, observer);
    EXPECT_EQ(dbHash(), dbBefore);
    EXPECT_TRUE(summary.completed);
    EXPECT_EQ(summary.words, 0);
    EXPECT_EQ(summary.failedWords, 2);
    EXPECT_TRUE(outputFiles().isEmpty());
    // One message per failed word; the run still completes with nothing written.
    EXPECT_EQ(prompts.records().size(), 2);
    EXPECT_NE(findTitled("Error in wordsound to wav"), nullptr);
}

// "~" and the first eight hex digits of the SHA-1 of the whole stem.
QString hashTail(const QString& stem) {
    // The result is nine characters: the tilde and eight hex digits.
    return "~" +
           QString::fromLatin1(
               QCryptographicHash::hash(stem.toUtf8(), QCryptographicHash::Sha1).toHex().left(8));
}

// Every word becomes a name the file system takes, and the run goes on after it.
TEST_F(RunTest, WordTextBecomesAFileNameTheFileSystemTakes) {
    const QString ascii(500, 'x');
    // At three bytes each, 80 characters are 240 bytes; adding the 9-character tail and ".mp3"
    // gives 253 bytes.
    const QString cjk = QString(100, QChar(0x8BCD)); // 词, three bytes each in UTF-8
    const QString left(130, 'l');
    const QString right(130, 'r');
    const QString spokenLong(300, 'w');
    // This differs from spokenLong only in its last letter, so the two words stay distinct.
    const QString spokenLong2 = QString(299, 'w') + "s";
    // Long stems are cut to 242 characters plus hashTail; for ASCII, 242 + 9 + 4 for ".mp3" = 255
    // bytes. Slash and backslash both become a comma, so the second word replaces both files of
    // the first (replaced 2). Tab, CR, LF and ESC each become a space.
    const struct {
        const char* name;
        QStringList words;
        int mergeNum;
        QString stem; // of the group's MP3 and LRC
        int replaced;
        bool spoken = false; // by the speech engine, not from a recording
    } cases[] = {
        {"500 ASCII letters", {ascii}, 1, ascii.left(242) + hashTail(ascii), 0},
        {"100 Chinese characters", {cjk}, 1, cjk.left(80) + hashTail(cjk), 0},
        {"two 130-letter words",
         {left, right},
         2,
         (left + "_" + right).left(242) + hashTail(left + "_" + right),
         0},
        {"slash and backslash clean alike", {"a/b", "a\\b"}, 1, "a,b", 2},
        {"control characters", {"tab\there\r\nend\x1b!"}, 1, "tab here  end !", 0},
        {"dots", {".."}, 1, "..", 0},
        {"300 letters, spoken",
         {spokenLong},
         1,
         spokenLong.left(242) + hashTail(spokenLong),
         0,
         true},
        {"two 300-letter words, spoken",
         {spokenLong, spokenLong2},
         2,
         (spokenLong + "_" + spokenLong2).left(242) + hashTail(spokenLong + "_" + spokenLong2),
         0,
         true},
    };
    writeToneWav(home.file("rec/word.wav"), {{0.2, 500}});
    s.Spell = false;
    // The quickest engine speaks the long words: only their file names count here.
    s.VOICE1 = speech::installedVoices().value(0).name;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startOver();
        // "after" follows every case, to show the run carries on past the awkward name.
        for (const QString& w : c.words + QStringList{"after"}) {
            WordRecord r;
            r.word = w;
            r.wordsound = c.spoken ? QString() : home.file("rec/word.wav");
            EXPECT_TRUE(succeeded(db.append(r, false)));
        }
        s.MergeNum = c.mergeNum;
        const GenerationSummary summary = run();
        EXPECT_TRUE(summary.completed);
        EXPECT_TRUE(prompts.records().isEmpty());
        // The case's words plus "after".
        EXPECT_EQ(summary.words, c.words.size() + 1);
        QStringList expected{c.stem + ".lrc", c.stem + ".mp3", "after.lrc", "after.mp3"};
        expected.sort();
        QStringList written = outputFiles();
        written.sort();
        EXPECT_EQ(written, expected);
        EXPECT_EQ(summary.files.size(), 4);
        EXPECT_EQ(summary.replaced.size(), c.replaced);
        EXPECT_LE((c.stem + ".mp3").toUtf8().size(), 255);
        EXPECT_EQ(tempFiles(), QStringList());
        // Neither the name nor the lyrics hold a control character.
        const QString lyrics = textcodec::fromGbk(fileContents(output + "/" + c.stem + ".lrc"));
        EXPECT_FALSE(lyrics.contains('\t') || lyrics.contains('\x1b')) << lyrics.toStdString();
        // For example, MergeNum 2 gives 2 × 3 + 1 = 7 CRLF line ends.
        EXPECT_EQ(lyrics.count("\r\n"), 3 * c.mergeNum + 1); // three lines a word, the end tag
        expectLengthsMatchLyrics();
    }
}

TEST_F(RunTest, MeaningFirstOrderReadsTheMeaningWithTheWordsCountAndPause) {
    writeToneWav(home.file("rec/word.wav"), {{0.2, 500}});
    writeToneWav(home.file("rec/mean.wav"), {{0.3, 700}});
    s.Sequence = 5;
    s.MergeNum = 1;
    s.Spell = false;
    s.WordTimes = 2;
    s.WordSpaceTime = 2;
    s.MeanTimes = 1;
    s.MeanSpaceTime = 1;
    WordRecord r;
    r.word = "ab";
    r.wordsound = home.file("rec/word.wav");
    r.meansound = home.file("rec/mean.wav");
    EXPECT_TRUE(succeeded(db.append(r, false)));
    const Settings before = s;
    EXPECT_TRUE(run().completed);
    const WordJob& job = generator.jobs()[0];
    // 32000 bytes is one second of 16 kHz mono 16-bit silence, for MeanSpaceTime 1, added to the
    // meaning's round-tripped audio.
    const double meaning = roundTripped(home.file("rec/mean.wav")).size() + 32000.0;
    // 64000 bytes is two seconds of silence, for WordSpaceTime 2, added to the word's audio.
    const double word = roundTripped(home.file("rec/word.wav")).size() + 64000.0;
    EXPECT_EQ(job.line2pos, meaning);
    // The meaning is read once and the word twice (WordTimes 2), and the second line starts right
    // after the meaning.
    EXPECT_EQ(job.datalen, meaning + 2 * word);
    // The run must leave the caller's settings as they were.
    EXPECT_EQ(s.WordTimes, before.WordTimes);
    EXPECT_EQ(s.MeanSpaceTime, before.MeanSpaceTime);
}

TEST_F(RunTest, EmptyListDoesNothing) {
    s.Sequence = 5;
    // With zero list lines the run does not start: no status, and no output folder is made.
    const GenerationSummary summary = run(0);
    EXPECT_FALSE(summary.completed);
    EXPECT_TRUE(observer.statuses.isEmpty());
    EXPECT_FALSE(QDir(output).exists());
}

// Runs work in a child process: the speech engine carries state from one text
// to the next, so runs that are compared must start from the same state.
bool inChildProcess(const std::function<void()>& work) {
    // The child gets a copy of the parent's memory, so check failures inside it never reach this
    // process; only the exit status reports back.
    const pid_t pid = fork();
    if (pid == 0) {
        work();
        // _Exit ends the child without running destructors or exit handlers copied from the
        // parent.
        std::_Exit(0);
    }
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

// Two builders on their own threads and the in-process codec write exactly
// what one builder with the lame program writes: every file, byte for byte,
// and every message in the same order.
TEST_F(RunTest, TwoBuildersInProcessWriteWhatOneBuilderWithTheLameProgramWrites) {
    writeToneWav(home.file("rec/word.wav"), {{0.3, 440}});
    writeToneWav(home.file("rec/mean.wav"), {{0.4, 700}});
    writeToneWav(home.file("rec/lesson.wav"), {{1.0, 300}, {1.0, 600}, {1.0, 900}});
    // Two MP3 sources for the table: a lesson clipped by start and end times, and a word
    // recording.
    ASSERT_TRUE(lame.encode("64", home.file("rec/lesson.wav"), home.file("rec/lesson.mp3")).ok());
    ASSERT_TRUE(lame.encode("32", home.file("rec/word.wav"), home.file("rec/word.mp3")).ok());
    writeText(home.file("rec/bad.wav"), "not audio at all"); // a question, then a failure
    struct Row {
        const char* word;
        const char* mean;
        const char* sample;
        const char* wordsound;
        const char* meansound;
        const char* samplesound;
        double start, end;
    };
    // Rows mix speech, recordings, lesson clips given by time ranges, and a text file posing as a
    // recording.
    const Row table[] = {
        {"alpha", "n. 第一", "Alpha comes first. 阿尔法在前。", "", "", "", 0, 0},
        {"beta", "n. 第二", "Beta is second.", "rec/word.wav", "rec/mean.wav", "", 0, 0},
        {"gamma", "n. 第三", "From the lesson.", "", "", "rec/lesson.mp3", 0.5, 1.5},
        {"delta", "n. 第四", "Also from it.", "", "", "rec/lesson.wav", 1.0, 2.5},
        {"eps", "n. 第五", "", "rec/bad.wav", "", "", 0, 0},
        {"zeta", "n. 第六", "Zeta is late. 很晚。", "rec/word.mp3", "", "", 0, 0},
        {"eta", "n. 第七", "Again the lesson.", "", "", "rec/lesson.mp3", 2.0, 2.8},
    };
    for (const Row& row : table) {
        WordRecord r;
        r.word = QString::fromUtf8(row.word);
        r.mean = QString::fromUtf8(row.mean);
        r.sample = QString::fromUtf8(row.sample);
        // An empty entry leaves the sound path empty.
        auto path = [this](const char* p) { return *p ? home.file(p) : QString(); };
        r.wordsound = path(row.wordsound);
        r.meansound = path(row.meansound);
        r.samplesound = path(row.samplesound);
        r.starttime = row.start;
        r.endtime = row.end;
        EXPECT_TRUE(succeeded(db.append(r, false)));
    }
    s.Spell = s.Sample = s.Mean = true;
    s.ECTTS = s.ReadSampleCN = true;
    s.Sequence = 4;
    s.MergeNum = 3;
    s.Mp3Rate = 3;
    struct Result {
        QMap<QString, QByteArray> files;
        QStringList messages;
    };
    // The generator runs in a child and writes its messages to folder.txt; the parent then reads
    // the messages and every output file back from disk, since the child's memory is lost when it
    // exits.
    auto runWith = [&](encoder::Encoder& encoder, int builders, const QString& folder) {
        EXPECT_TRUE(inChildProcess([&] {
            ScriptedPrompts own;
            Generator g{own, encoder, voice, folders};
            GenerationRequest request{rows(),        nullptr, s, home.file(folder),
                                      readCount(db), builders};
            const GenerationSummary summary = g.run(request, observer);
            writeText(home.file(folder + ".txt"), own.messages().join("\n").toUtf8());
            if (!summary.completed) {
                // A non-zero exit is the only way the child can make inChildProcess return false.
                std::_Exit(1);
            }
        }));
        Result result;
        result.messages = QString::fromUtf8(fileContents(home.file(folder + ".txt"))).split("\n");
        for (const QString& name : QDir(home.file(folder)).entryList(QDir::Files | QDir::Hidden)) {
            result.files.insert(name, fileContents(home.file(folder + "/" + name)));
        }
        return result;
    };
    // The lame program with one builder, compared with the in-process encoder and two builders
    // below.
    const Result one = runWith(lame, 1, "one");
    encoder::InProcessEncoder inProcess;
    const Result two = runWith(inProcess, 2, "two");
    // eps fails, so the six remaining words group in threes: alpha, beta, gamma and delta, zeta,
    // eta, each named after its first and last word.
    EXPECT_EQ(one.files.keys(), QStringList({"alpha_gamma.lrc", "alpha_gamma.mp3", "delta_eta.lrc",
                                             "delta_eta.mp3"}));
    EXPECT_EQ(two.files.keys(), one.files.keys());
    for (const QString& name : one.files.keys()) {
        EXPECT_TRUE(two.files.value(name) == one.files.value(name)) << name.toStdString();
    }
    EXPECT_FALSE(one.messages.isEmpty()); // the unusable recording is reported
    EXPECT_EQ(two.messages, one.messages);
}

// The encoder of the tests below: the real one, with a hook on the group
// encodes (those that write into the output folder) of every clone.
class GroupHookEncoder : public encoder::Encoder {
  public:
    using Hook = std::function<encoder::EncodeStatus(int group)>; // Ok: go on encoding
    // The hook and the counter are held by shared pointers, so every clone shares them and group
    // numbers run across all clones.
    GroupHookEncoder(std::shared_ptr<encoder::Encoder> inner, QString output,
                     std::shared_ptr<Hook> hook, std::shared_ptr<std::atomic<int>> groups)
        : inner_(std::move(inner)), output_(std::move(output)), hook_(std::move(hook)),
          groups_(std::move(groups)) {}
    // Only the inner encoder is cloned; the output folder, hook and counter are passed on
    // unchanged.
    std::unique_ptr<Encoder> clone() const override {
        return std::make_unique<GroupHookEncoder>(inner_->clone(), output_, hook_, groups_);
    }
    encoder::EncodeStatus encode(const QString& rate, const QString& in, const QString& out,
                                 bool mp3Input) override {
        // Only encodes that write into the output folder count as group encodes; the "/" keeps a
        // sibling folder with the same prefix from matching.
        if (out.startsWith(output_ + "/")) {
            // The counter is increased before the call, so the first group is 1. A non-Ok result
            // is returned without encoding anything.
            if (encoder::EncodeStatus hooked = (*hook_)(++*groups_); !hooked.ok()) {
                return hooked;
            }
        }
        return inner_->encode(rate, in, out, mp3Input);
    }
    encoder::EncodeStatus decode(const QString& in, const QString& out) override {
        return inner_->decode(in, out);
    }
    bool takesMemory() const override { return inner_->takesMemory(); }
    Result<QByteArray> roundtripData(const QString& rate, const QByteArray& file, const QString& in,
                                     const QString& out, bool mp3Input,
                                     const std::function<void()>& afterEncode) override {
        return inner_->roundtripData(rate, file, in, out, mp3Input, afterEncode);
    }
    // A group streamed into the encoder meets the hook when it is finished.
    std::unique_ptr<encoder::Mp3Stream> stream(const QString& rate, int sampleRate,
                                               int channels) override {
        auto inner = inner_->stream(rate, sampleRate, channels);
        // If the inner encoder gives no stream, none is returned, and the hook is never met.
        if (!inner) {
            return nullptr;
        }
        struct Hooked : encoder::Mp3Stream {
            std::unique_ptr<encoder::Mp3Stream> inner;
            GroupHookEncoder* owner = nullptr;
            encoder::EncodeStatus add(const QByteArray& samples) override {
                return inner->add(samples);
            }
            // The hook runs when the group is finished. On failure the output file is removed and
            // the hook's status is returned, so nothing of the group stays.
            encoder::EncodeStatus finish(const QString& output) override {
                if (encoder::EncodeStatus hooked = (*owner->hook_)(++*owner->groups_);
                    !hooked.ok()) {
                    QFile::remove(output);
                    return hooked;
                }
                return inner->finish(output);
            }
        };
        auto hooked = std::make_unique<Hooked>();
        hooked->inner = std::move(inner);
        // Hooked reaches the hook and counter through this raw pointer, so it must not outlive the
        // encoder that made it.
        hooked->owner = this;
        return hooked;
    }

  private:
    std::shared_ptr<encoder::Encoder> inner_;
    QString output_;
    std::shared_ptr<Hook> hook_;
    std::shared_ptr<std::atomic<int>> groups_;
};

// While a group encodes, the run takes the next group's words: the first
// group's encode holds until the third word has been taken (it would wait
// for nothing if the run's own thread did the encode).
TEST_F(RunTest, NextWordsAreTakenWhileAGroupEncodes) {
    addWords({"w1", "w2", "w3", "w4"});
    s.MergeNum = 2;
    struct Gate {
        std::mutex lock;
        std::condition_variable changed;
        bool open = false;
    } gate;
    struct Opening : RecordingObserver {
        Gate* gate = nullptr;
        void setCounter(const QString& text) override {
            RecordingObserver::setCounter(text);
            // The third word is taken at "3/4", which opens the gate.
            if (text == "3/4") {
                const std::lock_guard hold(gate->lock);
                gate->open = true;
                gate->changed.notify_all();
            }
        }
    } opening;
    opening.gate = &gate;
    std::atomic<bool> heldUntilTaken = false;
    // Group 1 waits up to 20 s for the gate. If the encode ran on the run's own thread, "3/4"
    // could not be reported during the wait, so the wait would time out and heldUntilTaken would
    // stay false.
    auto hook = std::make_shared<GroupHookEncoder::Hook>([&](int group) {
        if (group == 1) {
            std::unique_lock hold(gate.lock);
            heldUntilTaken =
                gate.changed.wait_for(hold, std::chrono::seconds(20), [&] { return gate.open; });
        }
        return encoder::EncodeStatus();
    });
    GroupHookEncoder hooked(std::make_shared<encoder::InProcessEncoder>(), output, hook,
                            std::make_shared<std::atomic<int>>(0));
    Generator g{prompts, hooked, voice, folders};
    GenerationRequest request{rows(), nullptr, s, output, 4};
    const GenerationSummary summary = g.run(request, opening);
    EXPECT_TRUE(heldUntilTaken);
    EXPECT_TRUE(summary.completed);
    EXPECT_EQ(summary.files, QStringList({output + "/w1_w2.mp3", output + "/w1_w2.lrc",
                                          output + "/w3_w4.mp3", output + "/w3_w4.lrc"}));
    EXPECT_EQ(opening.counters, QStringList({"1/4", "2/4", "3/4", "4/4"}));
    EXPECT_EQ(opening.statuses.last(), "(Finished)");
    EXPECT_TRUE(prompts.records().isEmpty());
    expectLengthsMatchLyrics();
}

// The words' work files stay in memory: while the run takes its words, its
// work folder holds no file, and the output folder only what it has written.
TEST_F(RunTest, WordsAreBuiltWithoutWorkFilesOnDisk) {
    addWords({"w1", "w2", "w3", "w4"});
    s.MergeNum = 2;
    s.Spell = s.Sample = s.Mean = s.ECTTS = s.ReadSampleCN = true;
    struct Looking : RecordingObserver {
        QString temp;
        QStringList seen;
        // At every counter, the names of all files under the work folder are collected, including
        // those in subfolders.
        void setCounter(const QString& text) override {
            RecordingObserver::setCounter(text);
            QDirIterator files(temp, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (files.hasNext()) {
                seen << QFileInfo(files.next()).fileName();
            }
        }
    } looking;
    looking.temp = folders.temp();
    encoder::InProcessEncoder inProcess;
    Generator g{prompts, inProcess, voice, folders};
    const GenerationSummary summary = g.run({rows(), nullptr, s, output, 4}, looking);
    EXPECT_TRUE(summary.completed);
    EXPECT_EQ(summary.words, 4);
    // The run's lock file is the one file allowed in the work folder.
    looking.seen.removeAll("run.lock");
    EXPECT_EQ(looking.seen, QStringList());
    EXPECT_TRUE(prompts.records().isEmpty());
    expectLengthsMatchLyrics();
}

// A group whose encode fails ends the run with the encoder's reason: the
// groups before it stay, nothing of it or of later words is left, and the
// words are counted as when it was complete.
TEST_F(RunTest, GroupEncodeThatFailsEndsTheRunAfterTheGroupsBefore) {
    addWords({"w1", "w2", "w3", "w4", "w5", "w6"});
    s.MergeNum = 2;
    // The second group's encode fails with BadOutput and this reason.
    auto hook = std::make_shared<GroupHookEncoder::Hook>([](int group) {
        return group == 2 ? encoder::EncodeStatus::failure(encoder::EncodeCode::BadOutput,
                                                           "the disk is full")
                          : encoder::EncodeStatus();
    });
    GroupHookEncoder hooked(std::make_shared<encoder::InProcessEncoder>(), output, hook,
                            std::make_shared<std::atomic<int>>(0));
    Generator g{prompts, hooked, voice, folders};
    GenerationRequest request{rows(), nullptr, s, output, 6};
    const GenerationSummary summary = g.run(request, observer);
    EXPECT_FALSE(summary.completed);
    EXPECT_EQ(summary.groups, 1);
    // Group 2's words count as if it had been written: w1 to w4.
    EXPECT_EQ(summary.words, 4);
    EXPECT_EQ(summary.files, QStringList({output + "/w1_w2.mp3", output + "/w1_w2.lrc"}));
    EXPECT_EQ(outputFiles(), QStringList({"w1_w2.lrc", "w1_w2.mp3"}));
    ASSERT_EQ(prompts.records().size(), 1);
    EXPECT_EQ(prompts.records()[0].title, "Error in Doing");
    EXPECT_TRUE(prompts.records()[0].text.contains("the disk is full"));
    // The failed run leaves nothing in the work folder.
    EXPECT_EQ(tempFiles(), QStringList());
}

} // namespace
