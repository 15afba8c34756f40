// Drives the built lexiphon-cli through a whole job: import, list, show, mark,
// sort and generate, then checks the MP3/LRC pairs it wrote.
#include "platform/encoder/encoder.h"
#include "platform/sqlite/sqlite.h"
#include "platform/textcodec/textcodec.h"
#include "platform/wav/wavhead.h"
#include "tests/cli/clirunner.h"
#include "tests/support/testenv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QRegularExpression>
#include <csignal>
#include <gtest/gtest.h>
#include <id3v2tag.h>
#include <mpegfile.h>
#include <sys/resource.h>
#include <textidentificationframe.h>

namespace {

// Four words in the layouts of a TXT word list: word=meaning--example,
// word=meaning, word then meaning on two lines, word--example=meaning.
const char* const kWordList = "tree=n. 树--The tree is tall. 这棵树很高。\n"
                              "apple=n. 苹果\n"
                              "milk\n"
                              "n. 牛奶\n"
                              "cat--The cat sleeps. 猫在睡觉。=n. 猫\n";

struct LrcLine {
    double seconds;
    QString text;
};

QList<LrcLine> readLrc(const QString& path) {
    // The anchors let a line match only if it opens with exactly one tag of two-digit minutes and
    // two-digit seconds with hundredths; anything else is reported by the EXPECT_TRUE below.
    static const QRegularExpression tag(QStringLiteral(R"(^\[(\d\d):(\d\d\.\d\d)\](.*)$)"));
    QList<LrcLine> lines;
    // Lyrics are read as GBK, the encoding the files have when LrcEncoding is left alone; tests
    // that switch to UTF-8 read the files themselves instead.
    for (const QString& line : textcodec::splitLines(textcodec::fromGbk(fileContents(path)))) {
        // A part without time is kept behind one space; players skip such lines.
        if (line.isEmpty() || line.startsWith(QLatin1Char(' '))) {
            continue;
        }
        const QRegularExpressionMatch m = tag.match(line);
        EXPECT_TRUE(m.hasMatch()) << "not an LRC line: " << line.toStdString();
        // A line that fails the pattern fails the test but is dropped, so the timing checks still
        // run on the rest. For "[01:02.50]tree" the entry is 1 * 60 + 2.5 = 62.5 seconds with text
        // "tree".
        if (m.hasMatch()) {
            lines.append({m.captured(1).toInt() * 60 + m.captured(2).toDouble(), m.captured(3)});
        }
    }
    return lines;
}

// Seconds of sound in a PCM WAV file, from its header and the bytes it holds.
double wavSeconds(const QString& path) {
    // -1 stands for an unreadable header or a zero byte rate; no sound lasts -1 seconds, so a
    // later EXPECT_NEAR against a lyric time fails.
    const std::optional<WavHead> head = readHead(path);
    if (!head || head->byteRate <= 0) {
        return -1;
    }
    // The header's data size can claim more than the file holds, so the smaller of the two counts.
    // With a byte rate of 32000 and 64000 bytes after the header the result is 2.0 seconds.
    const qint64 held = QFileInfo(path).size() - WavHead::kSize;
    return static_cast<double>(qMin<qint64>(head->dataSize, held)) / head->byteRate;
}

// Every test starts from a fresh TestHome with the four words imported, ids 1 to 4 in the order of
// kWordList.
class CliJob : public ::testing::Test {
  protected:
    void SetUp() override {
        home_.addLetters();
        ASSERT_TRUE(textcodec::writeTextFile(home_.file("words.txt"), kWordList));
        // The milk entry spans two lines of the file but counts as one word with a meaning, so
        // four lines are reported for five lines of text.
        const CliRun r = runCli({"import", home_.file("words.txt")});
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        EXPECT_EQ(textcodec::splitLines(r.out),
                  (QStringList{"imported 4 words, 4 in the list",
                               "lines: 4 with a meaning, 0 without a meaning, 0 skipped"}));
        // No progress bar when stderr is not a terminal.
        EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    }

    // EXPECT rather than ASSERT lets a failed step be reported with its arguments and stderr while
    // the test goes on to the checks after it.
    void expectOk(const QStringList& args) {
        const CliRun r = runCli(args);
        EXPECT_EQ(r.code, 0) << args.join(' ').toStdString() << ": " << r.err.toStdString();
    }

    TestHome home_;
};

TEST_F(CliJob, ListAndShowReadTheImportedWords) {
    // Mode 1 prints the id and the word, two spaces apart; mode 3 also prints "=meaning".
    CliRun r = runCli({"list", "--mode", "1"});
    EXPECT_EQ(textcodec::splitLines(r.out),
              (QStringList{"1  tree", "2  apple", "3  milk", "4  cat"}));
    r = runCli({"list", "--mode", "3"});
    // The third line is milk, whose meaning came from the line after it in the word list.
    EXPECT_EQ(textcodec::splitLines(r.out).value(2), "3  milk=n. 牛奶");

    r = runCli({"show", "4"});
    ASSERT_EQ(r.code, 0);
    // Every column is printed as name=value; after an import the sound paths are empty and the
    // times and flags are all zero.
    const QStringList expected = {
        "id=4",        "word=cat",   "mean=n. 猫",   "sample=The cat sleeps. 猫在睡觉。",
        "wordsound=",  "meansound=", "samplesound=", "samplesoundcn=",
        "starttime=0", "endtime=0",  "selected=0",   "sort=0",
        "matchclass=0"};
    EXPECT_EQ(textcodec::splitLines(r.out), expected);
}

TEST_F(CliJob, GenerateWritesMarkedWordsInWordOrderAsMp3LrcPairs) {
    // Word 3 (milk) stays unmarked, and WordSelect 2 makes the run take only marked words, so
    // three of the four words are built.
    expectOk({"mark", "1", "2", "4"});
    EXPECT_TRUE(textcodec::splitLines(runCli({"show", "1"}).out).contains("selected=1"));
    EXPECT_TRUE(textcodec::splitLines(runCli({"show", "3"}).out).contains("selected=0"));
    expectOk({"set", "WordSelect", "2"});
    // With MergeNum 2 two words share one MP3/LRC pair: apple and cat go together, and tree is
    // left in a group of its own.
    expectOk({"set", "MergeNum", "2"});
    // Ctrl+"↓": the run takes the words alphabetically.
    expectOk({"sort", "matchclass"});

    const QString out = home_.file("out");
    const CliRun r = runCli({"generate", "--output", out});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // Four files means two pairs; the summary goes on past the word count, so only its start is
    // compared.
    EXPECT_TRUE(r.out.startsWith("wrote 4 files, 3 words, ")) << r.out.toStdString();
    // The command ends like the program does: no work copies stay behind.
    EXPECT_EQ(QDir(home_.file("tmp")).entryList(QDir::Files), QStringList());

    const QStringList names = QDir(out).entryList(QDir::Files, QDir::Name);
    // A pair is named after its words joined by underscores; entryList sorts the names.
    ASSERT_EQ(names, (QStringList{"apple_cat.lrc", "apple_cat.mp3", "tree.lrc", "tree.mp3"}));

    // The words of each group are expected as a subsequence of the lyric lines, so example and
    // repeat lines may fall between them.
    const struct {
        const char* stem;
        QStringList words; // lines that must appear, in order
    } groups[] = {{"apple_cat", {"apple", "n. 苹果", "cat"}}, {"tree", {"tree", "n. 树"}}};
    // Each MP3 is decoded back to WAV with LAME so that its length can be set against the last
    // lyric time.
    encoder::Lame lame{encoder::findLame(home_.path())};
    for (const auto& g : groups) {
        SCOPED_TRACE(g.stem);
        const QList<LrcLine> lrc = readLrc(out + "/" + g.stem + ".lrc");
        ASSERT_GE(lrc.size(), 3);
        // The first line starts at zero with the first word of the group.
        EXPECT_EQ(lrc.first().seconds, 0.0);
        EXPECT_EQ(lrc.first().text, g.words.first());
        int found = 0;
        for (int i = 0; i < lrc.size(); ++i) {
            if (i > 0) {
                // Lyric times never go backwards.
                EXPECT_GE(lrc[i].seconds, lrc[i - 1].seconds);
            }
            // The counter moves on only at the next expected word, so the words must appear in the
            // order listed.
            if (found < g.words.size() && lrc[i].text.trimmed() == g.words[found]) {
                ++found;
            }
        }
        EXPECT_EQ(found, g.words.size());
        // The last tag marks the end of the sound.
        EXPECT_TRUE(lrc.last().text.isEmpty());
        const QString wav = home_.file(QString(g.stem) + ".wav");
        ASSERT_TRUE(lame.decode(out + "/" + g.stem + ".mp3", wav).ok());
        // The decoded length may differ a little from the end tag; 0.25 seconds is the tolerance
        // allowed.
        EXPECT_NEAR(wavSeconds(wav), lrc.last().seconds, 0.25);
    }
}

// Tags, numbered names and UTF-8 lyrics for players; without tags the bytes
// are those of the plain encode.
TEST_F(CliJob, OutputIsReadyForPlayers) {
    // Nothing is marked and WordSelect is left alone, so all four words are built, two to a pair,
    // in alphabetical order.
    expectOk({"set", "MergeNum", "2"});
    // NumberFiles puts a two-digit number and a space in front of each file name.
    expectOk({"set", "NumberFiles", "1"});
    expectOk({"set", "LrcEncoding", "UTF-8"});
    expectOk({"set", "Album", "生词 第一课"});
    const QString out = home_.file("out");
    const CliRun r = runCli({"generate", "--output", out});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // The second summary line names the output folder.
    EXPECT_EQ(textcodec::splitLines(r.out).value(1), "output folder: " + out);
    EXPECT_EQ(QDir(out).entryList(QDir::Files, QDir::Name),
              (QStringList{"01 apple_cat.lrc", "01 apple_cat.mp3", "02 milk_tree.lrc",
                           "02 milk_tree.mp3"}));
    const struct {
        const char* stem;
        const char* title;
        unsigned track;
    } groups[] = {{"01 apple_cat", "apple, cat", 1}, {"02 milk_tree", "milk, tree", 2}};
    for (const auto& g : groups) {
        SCOPED_TRACE(g.stem);
        TagLib::MPEG::File mp3(QFile::encodeName(out + "/" + g.stem + ".mp3").constData());
        ASSERT_TRUE(mp3.isValid());
        ASSERT_TRUE(mp3.hasID3v2Tag());
        const TagLib::ID3v2::Tag* tag = mp3.ID3v2Tag();
        // majorVersion 3 is ID3v2.3.
        EXPECT_EQ(tag->header()->majorVersion(), 3u);
        EXPECT_EQ(QString::fromStdWString(tag->title().toWString()), g.title);
        EXPECT_EQ(QString::fromStdWString(tag->album().toWString()), QString("生词 第一课"));
        EXPECT_EQ(tag->track(), g.track);
        // Chinese texts travel as UTF-16 with a byte order mark.
        for (const char* id : {"TIT2", "TALB"}) {
            const auto* text = dynamic_cast<const TagLib::ID3v2::TextIdentificationFrame*>(
                tag->frameList(id).front());
            ASSERT_NE(text, nullptr) << id;
            EXPECT_EQ(text->textEncoding(), TagLib::String::UTF16) << id;
        }
        // A length over one second shows that TagLib finds the MPEG frames behind the tag.
        EXPECT_GT(mp3.audioProperties()->lengthInMilliseconds(),
                  1000); // the audio is found after the tag
        const QByteArray lrc = fileContents(out + "/" + g.stem + ".lrc");
        // EF BB BF is the UTF-8 byte order mark.
        EXPECT_TRUE(lrc.startsWith("\xef\xbb\xbf"));
    }
    // Decoding as UTF-8 has to give back the Chinese meaning of tree.
    EXPECT_TRUE(QString::fromUtf8(fileContents(out + "/02 milk_tree.lrc")).contains("n. 树"));

    // Without tags the same words are encoded again into a second folder for a byte comparison.
    expectOk({"set", "Id3Tags", "0"});
    const QString plain = home_.file("plain");
    ASSERT_EQ(runCli({"generate", "--output", plain}).code, 0);
    const QByteArray tagged = fileContents(out + "/02 milk_tree.mp3");
    const QByteArray untagged = fileContents(plain + "/02 milk_tree.mp3");
    ASSERT_FALSE(untagged.startsWith("ID3"));
    // An ID3v2 size is four bytes of seven bits each after a 10-byte header. Bytes 00 00 02 01
    // give 2 << 7 | 1 = 257, so the tag takes 267 bytes.
    const int tagSize = 10 + ((tagged[6] << 21) | (tagged[7] << 14) | (tagged[8] << 7) | tagged[9]);
    // What follows the tag must equal the untagged file byte for byte: tagging only adds bytes in
    // front.
    EXPECT_EQ(tagged.mid(tagSize), untagged);
}

// Subtitles hold exactly the lyric lines, each until the next line's time;
// the playlist names the MP3s in order with their lengths.
TEST_F(CliJob, SubtitlesAndPlaylistFollowTheLyrics) {
    expectOk({"set", "MergeNum", "2"});
    expectOk({"set", "LrcEncoding", "UTF-8"});
    // Subtitles start as "none"; ass is refused with code 1, and the list is stored in lower case,
    // comma-separated.
    EXPECT_EQ(runCli({"get", "Subtitles"}).out, "none\n");
    EXPECT_EQ(runCli({"set", "Subtitles", "ass"}).code, 1);
    expectOk({"set", "Subtitles", "SRT,VTT"});
    EXPECT_EQ(runCli({"get", "Subtitles"}).out, "srt,vtt\n");
    // Playlist 1 adds lexiphon.m3u8 to the output folder.
    expectOk({"set", "Playlist", "1"});
    const QString out = home_.file("out");
    const CliRun r = runCli({"generate", "--output", out});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(QDir(out).entryList(QDir::Files, QDir::Name),
              (QStringList{"apple_cat.lrc", "apple_cat.mp3", "apple_cat.srt", "apple_cat.vtt",
                           "lexiphon.m3u8", "milk_tree.lrc", "milk_tree.mp3", "milk_tree.srt",
                           "milk_tree.vtt"}));
    // "[MM:SS.CC]text" as "HH:MM:SS,mmm"
    auto cueTime = [](const QString& tag, QChar separator) {
        // For "[01:02.50]" the minutes are mid(1, 2) = "01", the seconds mid(4, 2) = "02", and the
        // hundredths mid(7, 2) = "50" times 10 = 500 ms. That gives "00:01:02,500" for SRT and
        // "00:01:02.500" for VTT. Hours are always 00, so the lyrics must stay under an hour.
        const int cs = tag.mid(7, 2).toInt() * 10;
        return QStringLiteral("00:%1:%2%3%4")
            .arg(tag.mid(1, 2), tag.mid(4, 2))
            .arg(separator)
            .arg(cs, 3, 10, QLatin1Char('0'));
    };
    double total = 0;
    QString playlist = "#EXTM3U\n";
    for (const char* stem : {"apple_cat", "milk_tree"}) {
        SCOPED_TRACE(stem);
        // mid(3) skips the UTF-8 byte order mark; only lines that begin with a time tag count as
        // lyric lines.
        QStringList lyric = QString::fromUtf8(fileContents(out + "/" + stem + ".lrc").mid(3))
                                .split("\r\n", Qt::SkipEmptyParts)
                                .filter(QRegularExpression("^\\[\\d\\d:\\d\\d\\.\\d\\d\\]"));
        QString srt;
        QString vtt = "WEBVTT\n\n";
        int number = 0;
        // The last tag has no successor: it is the end mark and only closes the cue before it.
        for (qsizetype i = 0; i + 1 < lyric.size(); ++i) {
            // mid(10) drops the ten characters of the tag.
            const QString text = lyric[i].mid(10).trimmed();
            // An empty timed line gives no cue, but its time still ends the cue before it.
            if (text.isEmpty()) {
                continue;
            }
            const QString from = lyric[i].left(10);
            const QString to = lyric[i + 1].left(10);
            srt += QString::number(++number) + "\n" + cueTime(from, ',') + " --> " +
                   cueTime(to, ',') + "\n" + text + "\n\n";
            vtt += cueTime(from, '.') + " --> " + cueTime(to, '.') + "\n" + text + "\n\n";
        }
        // Four or more cues per group: at least the two words and their meanings.
        EXPECT_GT(number, 3);
        EXPECT_EQ(QString::fromUtf8(fileContents(out + "/" + stem + ".srt")), srt);
        EXPECT_EQ(QString::fromUtf8(fileContents(out + "/" + stem + ".vtt")), vtt);
        const QString end = lyric.last();
        // The end time is taken from the last tag; for "[00:12.46]" it is 12.46 seconds, written
        // as 12 after rounding.
        const double seconds = end.mid(1, 2).toInt() * 60 + end.mid(4, 5).toDouble();
        total += seconds;
        // The stem goes in twice, as the title and as the file name.
        playlist += QStringLiteral("#EXTINF:%1,%2\n%2.mp3\n").arg(qRound(seconds)).arg(stem);
    }
    EXPECT_GT(total, 5);
    EXPECT_EQ(QString::fromUtf8(fileContents(out + "/lexiphon.m3u8")), playlist);
}

// A run clears the temporary group files a killed run left, not those of a
// run still going.
TEST_F(CliJob, GroupFilesLeftByAKilledRunAreRemoved) {
    // true exits at once, so its pid belongs to a process that has finished. A work file named
    // with that pid looks like one left by a killed run, while one named with this test's pid
    // belongs to a run that is still going.
    QProcess gone;
    gone.start("true", {});
    ASSERT_TRUE(gone.waitForStarted());
    const qint64 deadPid = gone.processId();
    ASSERT_TRUE(gone.waitForFinished());
    const QString out = home_.file("out");
    ASSERT_TRUE(QDir().mkpath(out));
    const QString dead = out + QStringLiteral("/.~lexiphon-%1.mp3").arg(deadPid);
    const QString living =
        out + QStringLiteral("/.~lexiphon-%1.lrc").arg(QCoreApplication::applicationPid());
    writeFileContents(dead, "half an MP3");
    writeFileContents(living, "lyrics being written");
    // The run removes only the file of the dead pid.
    ASSERT_EQ(runCli({"generate", "--output", out}).code, 0);
    EXPECT_FALSE(QFile::exists(dead));
    EXPECT_TRUE(QFile::exists(living));
}

TEST_F(CliJob, FullFileSystemFailsTheRunAndLeavesNoCutOffFile) {
    constexpr qint64 kLimit = 48 * 1024;
    // The probe checks that a file-size limit really stops writes at the limit here; otherwise the
    // test is skipped.
    QProcess probe;
    probe.setChildProcessModifier(fileSizeLimit(kLimit));
    probe.start("sh", {"-c", "head -c 300000 /dev/zero > \"$0\"", home_.file("probe")});
    probe.waitForFinished();
    if (QFileInfo(home_.file("probe")).size() != kLimit) {
        GTEST_SKIP() << "a file-size limit does not hold writes back here";
    }
    // The words are built in memory; the MP3 of all four (about 90 KB) does
    // not fit under the limit.
    expectOk({"set", "MergeNum", "4"});
    expectOk({"set", "Sample", "0"});
    expectOk({"set", "Mean", "0"});
    const QString out = home_.file("out");
    // Only the run itself gets the file-size limit; the settings above were written without it.
    const CliRun r = runCli({"generate", "--output", out}, fileSizeLimit(kLimit));
    EXPECT_EQ(r.code, 1) << r.out.toStdString();
    EXPECT_TRUE(r.err.contains("Error in Doing")) << r.err.toStdString();
    // No file is counted as written, while all four words were still built.
    EXPECT_TRUE(r.out.startsWith("wrote 0 files, 4 words, ")) << r.out.toStdString();
    // Hidden is included so that left-over work files would show as well.
    EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden), QStringList());
}

TEST_F(CliJob, SortSetsTheExportOrderAndRenumbers) {
    // In word-desc order the listed numbers are still the ids from the import.
    CliRun r = runCli({"sort", "word-desc"});
    EXPECT_EQ(textcodec::splitLines(r.out),
              (QStringList{"1  tree", "3  milk", "4  cat", "2  apple"}));
    const QString file = home_.file("export.txt");
    // The export writes the words in the sorted order, as GBK.
    expectOk({"export", file});
    EXPECT_EQ(textcodec::splitLines(textcodec::fromGbk(fileContents(file))),
              (QStringList{"tree=n. 树", "milk=n. 牛奶", "cat=n. 猫", "apple=n. 苹果"}));

    r = runCli({"sort", "shuffle"});
    QStringList numbers;
    for (const QString& line : textcodec::splitLines(r.out)) {
        // section takes the text before the first two-space separator: the number.
        numbers.append(line.section("  ", 0, 0));
    }
    // After a shuffle the numbers read 1 to 4 down the list, whatever order the words took.
    EXPECT_EQ(numbers, (QStringList{"1", "2", "3", "4"}));
}

TEST_F(CliJob, QuestionsAreAnsweredByTheOptionBeforeOrAfterTheCommand) {
    // A question declined (no answer given, or --no) does nothing and fails.
    for (const QStringList& args :
         {QStringList{"clear"}, QStringList{"--no", "clear"}, QStringList{"clear", "--no"}}) {
        // Without an answer the question is declined. The question and the answer are echoed to
        // stderr, the word list keeps its four words, and the exit code is 1.
        const CliRun r = runCli(args);
        EXPECT_EQ(r.code, 1) << args.join(' ').toStdString();
        EXPECT_EQ(textcodec::splitLines(r.err),
                  (QStringList{"确认: 真的要删除全部单词吗？ -> cancel",
                               "lexiphon-cli: clear: not confirmed; nothing was deleted"}));
        EXPECT_EQ(textcodec::splitLines(runCli({"list"}).out).size(), 4);
    }
    // --yes and --no together are a usage error, code 2.
    EXPECT_EQ(runCli({"clear", "--yes", "--no"}).code, 2);
    for (const QStringList& args : {QStringList{"--yes", "clear"}, QStringList{"clear", "--yes"}}) {
        // The words are imported again before each case, since the case before cleared them.
        ASSERT_EQ(runCli({"import", home_.file("words.txt")}).code, 0);
        const CliRun r = runCli(args);
        EXPECT_EQ(r.code, 0) << args.join(' ').toStdString();
        EXPECT_EQ(textcodec::splitLines(r.err), QStringList{"确认: 真的要删除全部单词吗？ -> ok"});
        EXPECT_TRUE(runCli({"list"}).out.isEmpty());
    }
}

TEST_F(CliJob, SetStoresAsTheControlAndGetReadsBack) {
    const struct {
        const char* name;
        const char* value;
        const char* stored; // what get prints afterwards
    } cases[] = {
        {"EnTTSRate", "-5", "-5"}, // a negative value is no option
        {"MergeNum", " 7", "7"},   // the number as the box keeps it
        {"mergenum", "12", "12"},  // names compare without regard to case
    };
    // Each value is set and then read back; the stored column shows how it was kept: trimmed, with
    // the name matched without case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CliRun r = runCli({"set", c.name, c.value});
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        r = runCli({"get", c.name});
        EXPECT_EQ(textcodec::splitLines(r.out), QStringList{c.stored});
    }
    // The settings listing shows name=value with a tab and then "stored" or "default".
    const QStringList all = textcodec::splitLines(runCli({"settings"}).out);
    EXPECT_TRUE(all.contains("EnTTSRate=-5\tstored"));
    EXPECT_TRUE(all.contains("ChTTSRate=0\tdefault"));
}

// Stricter than the window's boxes: the command line refuses what it cannot
// take as it is, and the stored value stays.
TEST_F(CliJob, SetRefusesWhatIsNoValueOfTheSetting) {
    // Each case must fail with code 1 and a single line of stderr that starts with the reason, and
    // get must print the same as before the set.
    const struct {
        const char* name;
        const char* value;
        const char* reason;
    } cases[] = {
        {"MergeNum", "abc", "MergeNum: takes a whole number of at least 1"},
        {"MergeNum", "0", "MergeNum: takes a whole number of at least 1"},
        {"WordTimes", "10", "WordTimes: takes a whole number from 1 to 9"},
        {"SampleSpaceTime", "x", "SampleSpaceTime: takes a number of seconds, 0 or more"},
        {"Delaytime", "0", "Delaytime: takes a number of seconds above 0"},
        {"EnAudioFormat", "36", "EnAudioFormat: takes a whole number from 0 to 35"},
        {"LrcEncoding", "latin1", "LrcEncoding: takes one of GBK, UTF-8"},
        {"VOICE1", "Nobody", "VOICE1: no installed voice is named \"Nobody\"; installed: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.value);
        // The value is read first so that it can be checked to be unchanged.
        const QString before = runCli({"get", c.name}).out;
        const CliRun r = runCli({"set", c.name, c.value});
        EXPECT_EQ(r.code, 1);
        // The voice case's reason ends with a list of installed voices, so only the start of the
        // message is compared.
        EXPECT_TRUE(r.err.startsWith(QStringLiteral("lexiphon-cli: set: ") + c.reason))
            << r.err.toStdString();
        EXPECT_EQ(textcodec::splitLines(r.err).size(), 1);
        EXPECT_EQ(runCli({"get", c.name}).out, before);
    }
    // This choice is accepted for VOICEC although it is not the name of any installed voice.
    EXPECT_EQ(runCli({"set", "VOICEC", "(No Chinese Voice)"}).code, 0);
    // The encoding name is matched without case and stored in its listed spelling.
    EXPECT_EQ(runCli({"set", "LrcEncoding", "utf-8"}).out, QString("LrcEncoding=UTF-8\n"));
}

TEST_F(CliJob, AddAndDeleteOneWord) {
    // The slash in the word is stored as a comma; the new word gets id 5, is marked, and has
    // matchclass 1000.
    CliRun r = runCli({"add", "a/b", "--mean", "adj. 甲乙", "--sample", "A b. 一个。"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(textcodec::splitLines(r.out), QStringList{"5  a,b=adj. 甲乙"});
    const QStringList shown = textcodec::splitLines(runCli({"show", "5"}).out);
    EXPECT_TRUE(shown.contains("selected=1"));
    EXPECT_TRUE(shown.contains("matchclass=1000"));
    // Deleting id 2 moves the later words down one id.
    expectOk({"delete", "2"});
    EXPECT_EQ(textcodec::splitLines(runCli({"list", "--mode", "1"}).out),
              (QStringList{"1  tree", "2  milk", "3  cat", "4  a,b"}));
}

} // namespace

// A run needs tmp/run.lock in the program folder; a held lock refuses a second run with code 1 and
// leaves the output folder missing or empty.
TEST_F(CliJob, OneRunPerProgramFolderAndAStaleLockIsTakenOver) {
    const QString out = home_.file("out");
    ASSERT_TRUE(QDir().mkpath(home_.file("tmp")));
    {
        // A run going on in this folder (here: this test holding its lock).
        QLockFile running(home_.file("tmp/run.lock"));
        // tryLock(0) takes the lock without waiting.
        ASSERT_TRUE(running.tryLock(0));
        const CliRun r = runCli({"generate", "--output", out});
        EXPECT_EQ(r.code, 1);
        EXPECT_TRUE(r.err.contains(QString::fromUtf8("另一个 MP3 生成正在使用此程序文件夹")))
            << r.err.toStdString();
        EXPECT_FALSE(QDir(out).exists() && !QDir(out).isEmpty());
    }
    // A run killed while it held the lock leaves it behind; the next run takes it over.
    QProcess killed;
    // LEXIPHON_CLI is the path of the built program; the loop polls every 20 ms until the lock
    // file shows up or the run ends.
    killed.start(QStringLiteral(LEXIPHON_CLI), {"generate", "--output", out});
    while (!QFileInfo::exists(home_.file("tmp/run.lock")) && !killed.waitForFinished(20)) {
    }
    ASSERT_EQ(killed.state(), QProcess::Running) << "the run ended before it could be killed";
    // The kill lets the run do no cleanup, so the lock file stays behind, owned by a process that
    // is gone.
    killed.kill();
    killed.waitForFinished();
    ASSERT_TRUE(QFileInfo::exists(home_.file("tmp/run.lock")));
    // The next run takes over the stale lock and succeeds.
    const CliRun r = runCli({"generate", "--output", out});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
}

// The work folder a killed run leaves goes with the next run that starts;
// a run refused because another holds the lock leaves it alone.
TEST_F(CliJob, WorkFolderOfAKilledRunIsRemovedByTheNextRun) {
    const QString out = home_.file("out");
    // Work folders are named run-* under tmp.
    auto workFolders = [this] {
        return QDir(home_.file("tmp")).entryList({"run-*"}, QDir::Dirs | QDir::NoDotAndDotDot);
    };
    QProcess killed;
    killed.start(QStringLiteral(LEXIPHON_CLI), {"generate", "--output", out});
    // The run is killed once its work folder exists.
    while (workFolders().isEmpty() && !killed.waitForFinished(10)) {
    }
    ASSERT_EQ(killed.state(), QProcess::Running) << "the run ended before it could be killed";
    killed.kill();
    killed.waitForFinished();
    const QStringList left = workFolders();
    ASSERT_EQ(left.size(), 1);
    {
        QLockFile running(home_.file("tmp/run.lock"));
        ASSERT_TRUE(running.tryLock(0));
        EXPECT_EQ(runCli({"generate", "--output", out}).code, 1);
        EXPECT_EQ(workFolders(), left);
    }
    // With the lock free, the next run removes the left-over folder and finishes.
    const CliRun r = runCli({"generate", "--output", out});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(workFolders(), QStringList());
}

TEST_F(CliJob, SummaryCountsFailedWordsAndSaysWhyNothingWasBuilt) {
    const QString out = home_.file("out");
    expectOk({"set", "WordSelect", "2"});
    // With WordSelect 2 and no word marked nothing is built; that ends with code 0 and a reason on
    // stderr.
    expectOk({"unmark", "1", "2", "3", "4"});
    CliRun r = runCli({"generate", "--output", out});
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(r.err.contains("no words to build: WordSelect 2 chooses none"))
        << r.err.toStdString();

    // A recording that is no audio at all: that word cannot be built.
    expectOk({"set", "WordSelect", "1"});
    // Word 2 (apple) is pointed at a text file by writing the database directly. The connection
    // closes at the end of the block, before the program runs.
    ASSERT_TRUE(textcodec::writeTextFile(home_.file("notes.wav"), "just some notes"));
    {
        sqlite::Connection db("edit");
        ASSERT_TRUE(succeeded(db.open(home_.file("word.db"))));
        ASSERT_TRUE(succeeded(sqlite::exec(db.database(), "UPDATE word SET wordsound=? WHERE id=2",
                                           {home_.file("notes.wav")})));
    }
    r = runCli({"generate", "--output", out});
    // One failed word makes the run end with code 1, with three words built.
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.out.contains(", 3 words, ")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(", 1 words failed")) << r.out.toStdString();

    // A recording whose header promises samples the file does not hold: the
    // word is spoken instead, which is a warning, not a failure.
    const WavHead promise = WavHead::pcm(16000, 1, 16, 32000);
    QFile header(home_.file("empty.wav"));
    ASSERT_TRUE(header.open(QIODevice::WriteOnly));
    ASSERT_EQ(header.write(promise.toBytes()), WavHead::kSize);
    header.close();
    {
        sqlite::Connection db("edit");
        ASSERT_TRUE(succeeded(db.open(home_.file("word.db"))));
        ASSERT_TRUE(succeeded(sqlite::exec(db.database(), "UPDATE word SET wordsound=? WHERE id=2",
                                           {home_.file("empty.wav")})));
    }
    r = runCli({"generate", "--output", out});
    // The word is spoken instead of using the recording, so the run succeeds with a warning that
    // names the file.
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(", 4 words, ")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("1 words built with a warning")) << r.out.toStdString();
    EXPECT_TRUE(r.err.contains("empty.wav")) << r.err.toStdString();
}

// SIGINT and SIGTERM stop a run after the groups written so far: no half
// group, no work file, and the exit status says which signal it was.
TEST_F(CliJob, SignalCancelsAfterWholeGroups) {
    QString list;
    // Forty more words make 44 in all, 22 groups at MergeNum 2, so a finished run would write 44
    // files.
    for (int i = 0; i < 40; ++i) {
        list += QStringLiteral("word%1=n. 词\n").arg(i);
    }
    ASSERT_TRUE(textcodec::writeTextFile(home_.file("more.txt"), list));
    expectOk({"import", home_.file("more.txt")});
    expectOk({"set", "MergeNum", "2"});
    // The exit codes are 128 plus the signal number: SIGINT is 2 and SIGTERM is 15.
    for (const auto& [signal, code] : {std::pair{SIGINT, 130}, std::pair{SIGTERM, 143}}) {
        SCOPED_TRACE(code);
        const QString out = home_.file(QStringLiteral("out%1").arg(signal));
        QProcess run;
        run.start(QStringLiteral(LEXIPHON_CLI), {"generate", "--output", out});
        auto lyrics = [&out] { return QDir(out).entryList({"*.lrc"}, QDir::Files); };
        // The signal is sent only after the first lyric file exists, so at least one group has
        // been written.
        while (lyrics().isEmpty() && !run.waitForFinished(10)) {
        }
        ASSERT_EQ(run.state(), QProcess::Running) << "the run ended before the signal";
        ::kill(static_cast<pid_t>(run.processId()), signal);
        ASSERT_TRUE(run.waitForFinished(60000));
        // NormalExit means the program handled the signal and exited by itself rather than being
        // killed by it.
        EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(run.exitCode(), code);
        const QString printed = QString::fromUtf8(run.readAllStandardOutput());
        const QStringList files = QDir(out).entryList(QDir::Files | QDir::Hidden);
        EXPECT_LT(files.size(), 2 * 22); // it stopped early
        // There are no hidden work files, and every MP3 has its LRC beside it and the other way
        // round.
        for (const QString& name : files) {
            EXPECT_FALSE(name.startsWith('.')) << name.toStdString();
            const QString other = name.chopped(4) + (name.endsWith(".mp3") ? ".lrc" : ".mp3");
            EXPECT_TRUE(files.contains(other)) << name.toStdString();
        }
        EXPECT_TRUE(
            printed.contains(QStringLiteral("cancelled: %1 groups written").arg(files.size() / 2)))
            << printed.toStdString();
        // The tmp folder is empty, hidden entries included.
        EXPECT_TRUE(QDir(home_.file("tmp"))
                        .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
                        .isEmpty());
    }
}
