// Assembly of one word's WAV from recordings, letters, pauses and TTS.
#include "lexiphon/generation/lrcwriter.h"
#include "lexiphon/generation/makewav.h"
#include "platform/speech/voices.h"
#include "platform/wav/wavhead.h"
#include "tests/generation/audiofixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtEndian>
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Writes four tone recordings with distinct lengths and pitches, so that each piece can be located
// inside the built audio.
class MakeWavTest : public AudioTest {
  protected:
    MakeWavTest() {
        writeToneWav(home.file("rec/word.wav"), {{0.2, 500}});
        writeToneWav(home.file("rec/mean.wav"), {{0.3, 700}});
        writeToneWav(home.file("rec/example.wav"), {{0.5, 900}});
        writeToneWav(home.file("rec/cn.wav"), {{0.25, 1100}});
    }

    // Every part has a recording, so a build needs no speech. The id 7 appears in the work file's
    // name.
    WordJob recordedJob(const QString& word) const {
        WordJob j;
        j.word = word;
        j.id = 7;
        j.mean = QStringLiteral("甲");
        j.sample = QStringLiteral("an example");
        j.wordsound = home.file("rec/word.wav");
        j.meansound = home.file("rec/mean.wav");
        j.samplesound = home.file("rec/example.wav");
        return j;
    }

    // An example in English and Chinese with a recorded translation.
    WordJob mixedExampleJob() const {
        WordJob j = recordedJob("ab");
        j.sample = QStringLiteral("Thank you. 谢谢你。");
        // The recorded translation of the Chinese half, used when ReadSampleCN is set.
        j.samplesoundcn = home.file("rec/cn.wav");
        return j;
    }

    // forceMp3 is passed into the context so that a "from now on" answer shows up in the fixture's
    // own flag after the build, as the capital-MP3 test checks. The cache is passed the same way,
    // and later tests query it with find.
    bool build(WordJob& job, const Settings& settings) {
        MakeWavContext context{folders, prompts, merger,  lame,    voice, cache, forceMp3,
                               {},      nullptr, nullptr, nullptr, {},    {},    {}};
        return makewav(job, settings, context);
    }

    // The audio that a token list describes: W, M, E and C are the recorded
    // pieces after the round trip, "a1" and the like letter files, "p2" two
    // seconds of silence; the first "|" marks line2pos, the second line3pos.
    struct Expected {
        QByteArray data;
        // A value of -1 means no "|" has been seen yet.
        double line2 = -1;
        double line3 = -1;
    };
    // Each "|" records the byte count reached so far. For example, "W p1 | E" sets line2 to the
    // size of W plus 32000.
    Expected expect(const QString& tokens) {
        Expected e;
        for (const QString& t : tokens.split(' ', Qt::SkipEmptyParts)) {
            // The first "|" fills line2 while it is still negative, and any later one fills line3.
            // So "| |" gives two equal positions: a part that is not heard.
            if (t == "|") {
                (e.line2 < 0 ? e.line2 : e.line3) = static_cast<double>(e.data.size());
            } else if (t.startsWith('p')) {
                // 32000 bytes per second, so "p2" appends 64000 zero bytes.
                e.data.append(QByteArray(32000 * t.mid(1).toInt(), '\0'));
            } else if (t.size() == 2 && t.at(1).isDigit()) {
                e.data.append(dataOf(home.file("letter/" + t + ".wav")));
            } else {
                e.data.append(piece(t));
            }
        }
        return e;
    }
    // Each recording is converted once and then reused from pieces for every later token with the
    // same name.
    QByteArray piece(const QString& name) {
        static const QMap<QString, QString> files{
            {"W", "word.wav"}, {"M", "mean.wav"}, {"E", "example.wav"}, {"C", "cn.wav"}};
        if (!pieces.contains(name)) {
            pieces[name] = roundTripped(home.file("rec/" + files.value(name)));
        }
        return pieces[name];
    }

    // Decoded or copied clip sources are kept here; the tests expect the first one under the temp
    // name ~stmp0.
    SampleCache cache{folders};
    // Starts false, so the first capital-MP3 file asks the question.
    bool forceMp3 = false;
    QMap<QString, QByteArray> pieces;
};

// Halves round to the even number (1.5 gives 2, 2.5 gives 2, 3.5 gives 4). Anything below 1,
// including negatives, becomes 1, and large values stop at 999.
TEST(PauseSeconds, RoundsHalfToEvenAndIsAtLeastOne) {
    const std::pair<double, int> cases[] = {{0, 1},   {0.4, 1}, {0.6, 1}, {1.5, 2},   {2.5, 2},
                                            {3.5, 4}, {-2, 1},  {7, 7},   {999, 999}, {1e10, 999}};
    for (const auto& [setting, seconds] : cases) {
        EXPECT_EQ(pauseSeconds(setting), seconds) << setting;
    }
}

TEST_F(MakeWavTest, EveryReadingOrderPutsThePartsAndLinePositionsInPlace) {
    struct Case {
        int order;
        const char* tokens;
    };
    // Word count 2 with a 2.5 s pause (2 s), letter pause 0.4 (1 s), example
    // pause 3.5 (4 s), meaning pause 0 (1 s).
    const Case cases[] = {
        {1, "W p2 W p2 a1 b2 p1 | E p4 | M p1"},
        {2, "W p2 W p2 a1 b2 p1 | M p1 | E p4"},
        {3, "W p2 W p2 a1 b2 p1 W p2 | E p4 | M p1"},
        {4, "W p2 W p2 a1 b2 p1 W p2 | M p1 | E p4"},
        // The run exchanges the word's and the meaning's count and pause.
        {5, "M p1 | W p2 W p2 a1 b2 p1 | E p4"},
    };
    s.WordTimes = 2;
    s.WordSpaceTime = 2.5;
    s.LetterSpaceTime = 0.4;
    s.SampleSpaceTime = 3.5;
    s.MeanSpaceTime = 0;
    // A leftover file from an interrupted exchange must not stop any order from building.
    writeText(temp("~chang~"), "left behind by an interrupted exchange");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.order);
        Settings run = s;
        run.Sequence = c.order;
        // Order 5 gets the word's and the meaning's count and pause swapped, as the run passes
        // them, which is why its tokens play the meaning once with a 1 s pause and the word twice
        // with 2 s pauses.
        if (c.order == 5) {
            std::swap(run.WordTimes, run.MeanTimes);
            std::swap(run.WordSpaceTime, run.MeanSpaceTime);
        }
        WordJob job = recordedJob("ab");
        ASSERT_TRUE(build(job, run));
        const Expected e = expect(c.tokens);
        const QByteArray data = dataOf(wordWavPath(folders, job));
        // The buffers are compared as a whole, and only their sizes are printed on failure.
        EXPECT_TRUE(data == e.data) << data.size() << " bytes, expected " << e.data.size();
        EXPECT_EQ(job.line2pos, e.line2);
        EXPECT_EQ(job.line3pos, e.line3);
        EXPECT_EQ(job.datalen, e.data.size());
        // After orders 2, 4 and 5 the job's texts come back exchanged, so mean holds the example
        // text.
        const bool swapped = c.order == 2 || c.order == 4 || c.order == 5;
        EXPECT_EQ(job.mean, swapped ? "an example" : "甲");
        // A job where every part is recorded must raise no prompt at all.
        EXPECT_TRUE(prompts.records().isEmpty());
    }
    // The work file is named by the word's number and a hash of its text.
    EXPECT_TRUE(QFileInfo(wordWavPath(folders, recordedJob("ab"))).fileName().startsWith("~w7-"));
    // The same id with a different word must still give a different path.
    EXPECT_NE(wordWavPath(folders, recordedJob("ab")), wordWavPath(folders, recordedJob("abc")));
}

// In these cases, the hyphen in "well-known" and the digit in "x2" produce no sound, and the
// capital in "Ab" reads as "a1". In "x2" the x keeps file 1 because it is not the word's last
// character.
TEST_F(MakeWavTest, SpellingReadsTheLetterFilesAndSkipsOtherCharacters) {
    const std::pair<const char*, const char*> cases[] = {
        {"a", "W p1 a2 p1"},
        {"well-known", "W p1 w1 e1 l1 l1 k1 n1 o1 w1 n2 p1"},
        {"Ab", "W p1 a1 b2 p1"},
        {"x2", "W p1 x1 p1"},
    };
    // With example and meaning off, the audio is the word, a pause, the letters and a pause; the
    // default pauses come out as 1 s.
    s.Sample = s.Mean = false;
    s.Sequence = 1;
    for (const auto& [word, tokens] : cases) {
        SCOPED_TRACE(word);
        WordJob job = recordedJob(word);
        job.mean.clear();
        ASSERT_TRUE(build(job, s));
        EXPECT_TRUE(dataOf(wordWavPath(folders, job)) == expect(tokens).data);
    }
    EXPECT_TRUE(prompts.records().isEmpty());
}

TEST_F(MakeWavTest, ClipRunsFromTheStartTimeToTheEndOfTheSource) {
    // 3 s at 32000 B/s: 1.5 s of one tone, then 1.5 s of another.
    writeToneWav(home.file("rec/lesson.wav"), {{1.5, 300}, {1.5, 800}});
    const QByteArray source = fileContents(home.file("rec/lesson.wav"));
    WavHead h = WavHead::fromBytes(source);
    // The data after 48000 bytes (1.5 s) is the second tone. Giving it a resized header turns it
    // into a standalone WAV for the expected clip.
    const QByteArray tail = source.mid(WavHead::kSize + 48000);
    h.setDataSize(static_cast<qint32>(tail.size()));
    writeText(home.file("rec/tail.wav"), h.toBytes() + tail);

    s.Mean = s.Spell = false;
    s.Sequence = 1;
    WordJob job = recordedJob("ab");
    job.samplesound = home.file("rec/lesson.wav");
    job.starttime = 1.5;
    ASSERT_TRUE(build(job, s));
    const QByteArray clip = roundTripped(home.file("rec/tail.wav"));
    // The word, a 1 s pause, the clip from 1.5 s to the end, and the example's 2 s pause.
    EXPECT_TRUE(dataOf(wordWavPath(folders, job)) ==
                piece("W") + QByteArray(32000, '\0') + clip + QByteArray(64000, '\0'));
    // The source is kept as ~stmp0 and holds its samples without the header.
    EXPECT_EQ(cache.find(job.samplesound), temp("~stmp0"));
    EXPECT_EQ(dataOf(temp("~stmp0")), source.mid(WavHead::kSize));
}

// An end time of 1.5 s lies past the 1.0 s source. The word is reported by name in an untitled
// prompt, and the example is left out: line3pos equals line2pos, and with the meaning off nothing
// follows.
TEST_F(MakeWavTest, TimeSelectionBeyondTheSourceLeavesTheExampleOut) {
    writeToneWav(home.file("rec/lesson.wav"), {{1.0, 300}});
    s.Mean = s.Spell = false;
    s.Sequence = 1;
    WordJob job = recordedJob("ab");
    job.samplesound = home.file("rec/lesson.wav");
    job.starttime = 0.5;
    job.endtime = 1.5;
    ASSERT_TRUE(build(job, s));
    ASSERT_EQ(prompts.records().size(), 1);
    EXPECT_EQ(prompts.records()[0].text, "ab的时间选区不正确");
    EXPECT_EQ(prompts.records()[0].title, "");
    EXPECT_EQ(job.line3pos, job.line2pos);
    EXPECT_EQ(job.datalen, job.line2pos);
}

// A source whose header claims far more data than the file holds: the clip
// never reaches past the real end.
TEST_F(MakeWavTest, ClipStaysInsideTheDataTheSourceHolds) {
    struct Case {
        double start, end;
        bool refused;
    };
    // The first case (end 0) runs to the real end of the data: the second 0.5 s, that is 16000
    // bytes plus codec padding, which is below 32000. The second case asks for 2.0 s of a 1 s
    // source and is refused.
    const Case cases[] = {{0.5, 0, false}, {0.25, 2.0, true}};
    s.Mean = s.Spell = false;
    s.Sequence = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.end);
        // Each case gets its own path, because the cache serves a source already seen under the
        // same path.
        const QString source = home.file(QStringLiteral("rec/bloated%1.wav").arg(c.end));
        writeToneWav(source, {{0.5, 300}, {0.5, 800}});
        QByteArray bytes = fileContents(source);
        WavHead h = WavHead::fromBytes(bytes);
        // The header claims nearly 2 GB of data.
        h.dataSize = 0x7ffffff0;
        writeText(source, h.toBytes() + bytes.mid(WavHead::kSize));
        prompts.clear();
        WordJob job = recordedJob("ab");
        job.samplesound = source;
        job.starttime = c.start;
        job.endtime = c.end;
        ASSERT_TRUE(build(job, s));
        if (c.refused) {
            ASSERT_EQ(prompts.records().size(), 1);
            EXPECT_EQ(prompts.records()[0].text, "ab的时间选区不正确");
            EXPECT_EQ(job.datalen, job.line2pos);
        } else {
            EXPECT_TRUE(prompts.records().isEmpty());
            // The clip's work copy, read back here to measure its length.
            const WavHead clip = merger.readwavhead(temp("~sampletmp.wav"));
            EXPECT_GT(clip.dataSize, 16000); // the second half, padded by the codec
            EXPECT_LT(clip.dataSize, 32000);
        }
    }
}

// The MP3 is overwritten with text before the second build. If that build reads the source again
// instead of the cached decoded copy, it cannot get the example.
TEST_F(MakeWavTest, TwoClipsFromOneMp3DecodeItOnce) {
    writeToneWav(home.file("rec/lesson.wav"), {{1.0, 300}, {1.0, 600}});
    ASSERT_TRUE(lame.encode("32", home.file("rec/lesson.wav"), home.file("rec/lesson.mp3")).ok());
    s.Mean = s.Spell = false;
    WordJob first = recordedJob("ab");
    first.samplesound = home.file("rec/lesson.mp3");
    first.starttime = 0.2;
    first.endtime = 0.8;
    ASSERT_TRUE(build(first, s));
    // The source is not read again: the decoded copy serves the second clip.
    writeText(home.file("rec/lesson.mp3"), "no longer audio");
    WordJob second = first;
    second.word = "cd";
    second.starttime = 1.0;
    second.endtime = 1.5;
    ASSERT_TRUE(build(second, s));
    EXPECT_EQ(cache.size(), 1);
    EXPECT_EQ(cache.find(home.file("rec/lesson.mp3")), temp("~stmp0"));
    EXPECT_FALSE(QFile::exists(temp("~stmp1")));
    // The 0.5 s clip is 16000 bytes; the example's pause comes on top of that.
    EXPECT_GT(second.datalen, second.line2pos + 16000); // 0.5 s of example and its pause
    EXPECT_TRUE(prompts.records().isEmpty());
}

// The first answer forces MP3 decoding and the second decides whether to do so every time. Yes
// then no leaves forceMp3 false; yes then yes sets it, and the third build asks nothing.
TEST_F(MakeWavTest, CapitalMp3ExtensionAsksWhetherToForceMp3) {
    ASSERT_TRUE(lame.encode("32", home.file("rec/word.wav"), home.file("rec/word.MP3")).ok());
    s.Sample = s.Mean = s.Spell = false;
    s.Sequence = 1;
    const QString question = home.file("rec/word.MP3") +
                             " 文件格式不是标准Wav格式，请问是否强制按MP3文件格式进行处理？\r\n";
    WordJob job = recordedJob("ab");
    job.wordsound = home.file("rec/word.MP3");
    prompts.queueAnswer(true);  // force MP3
    prompts.queueAnswer(false); // but ask again next time
    ASSERT_TRUE(build(job, s));
    ASSERT_EQ(prompts.records().size(), 2);
    EXPECT_EQ(prompts.records()[0].text, question);
    EXPECT_EQ(prompts.records()[0].title, "语音文件格式错误");
    EXPECT_EQ(prompts.records()[1].text, "下次均采用相同处理方式？");
    EXPECT_EQ(prompts.records()[1].title, "");
    EXPECT_FALSE(forceMp3);
    // Everything before line2pos is the decoded word followed by its 1 s pause.
    EXPECT_EQ(dataOf(wordWavPath(folders, job)).left(job.line2pos),
              roundTripped(home.file("rec/word.MP3"), true) + QByteArray(32000, '\0'));

    prompts.clear();
    prompts.queueAnswer(true);
    prompts.queueAnswer(true); // from now on without asking
    ASSERT_TRUE(build(job, s));
    EXPECT_TRUE(forceMp3);
    prompts.clear();
    ASSERT_TRUE(build(job, s));
    EXPECT_TRUE(prompts.records().isEmpty());
}

// Whether or not MP3 decoding is forced, the word fails: no work file is left, and the error text
// ends with the application's name.
TEST_F(MakeWavTest, VoiceFileThatIsNeitherWavNorMp3FailsTheWordOnly) {
    writeText(home.file("rec/notes.wav"), "plain text, not audio\n");
    s.Sample = s.Mean = s.Spell = false;
    for (const bool forceAnswer : {false, true}) {
        SCOPED_TRACE(forceAnswer);
        prompts.clear();
        prompts.queueAnswer(forceAnswer);
        prompts.queueAnswer(false);
        WordJob job = recordedJob("ab");
        job.wordsound = home.file("rec/notes.wav");
        EXPECT_FALSE(build(job, s));
        EXPECT_FALSE(QFile::exists(wordWavPath(folders, job)));
        const auto* failure = findTitled("Error in wordsound to wav");
        ASSERT_NE(failure, nullptr);
        EXPECT_TRUE(failure->text.endsWith(" - Lexiphon"));
    }
}

// Truncated headers, zero channels, rate or bits, and an MP3 frame header followed by noise. Each
// is reported once under its own part's stage, naming the file, and the part is spoken instead.
TEST_F(MakeWavTest, RecordingWhoseHeaderCannotBeRightIsReportedAndSpokenInstead) {
    const QByteArray tone = fileContents(home.file("rec/word.wav"));
    const QByteArray samples = tone.mid(WavHead::kSize);
    auto wav = [&samples](int rate, int channels, int bits) {
        WavHead h = WavHead::pcm(rate, channels, bits, static_cast<qint32>(samples.size()));
        return h.toBytes() + samples;
    };
    QByteArray garbage;
    for (int i = 0; i < 3000; ++i) {
        // A fixed byte pattern, so that every run builds the same bad input.
        garbage.append(static_cast<char>((i * 37 + 11) % 251));
    }
    struct Case {
        const char* file;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"cut30.wav", tone.left(30)},
        {"cut44.wav", tone.left(WavHead::kSize)},
        {"channels0.wav", wav(16000, 0, 16)},
        {"rate0.wav", wav(0, 1, 16)},
        {"bits0.wav", wav(16000, 1, 0)},
        {"frame.mp3", QByteArray("\xFF\xF3\x48\xC4", 4) + garbage},
    };
    s.Sample = s.Spell = false;
    s.Sequence = 1;
    const QString meaningBox = "Error in meansound to wav";
    for (const Case& c : cases) {
        for (const QString part : {"word", "meaning"}) {
            SCOPED_TRACE(std::string(c.file) + " as " + part.toStdString());
            prompts.clear();
            const QString path = home.file("rec/" + QString(c.file));
            writeText(path, c.bytes);
            WordJob job = recordedJob("apple");
            (part == "word" ? job.wordsound : job.meansound) = path;
            ASSERT_TRUE(build(job, s));
            ASSERT_EQ(prompts.records().size(), 1);
            EXPECT_EQ(prompts.records()[0].title,
                      part == "word" ? "Error in wordsound to wav" : meaningBox);
            EXPECT_TRUE(prompts.records()[0].text.contains(path));
            // The part is spoken: loud samples where the recording would be.
            const QByteArray data = dataOf(wordWavPath(folders, job));
            // In order 1 with the example off, the word lies before line2pos and the meaning after
            // line3pos.
            const QByteArray spoken =
                part == "word" ? data.left(job.line2pos) : data.mid(job.line3pos);
            qint16 peak = 0;
            // Reads the audio as 16-bit little-endian samples and keeps the largest magnitude, so
            // recorded silence cannot pass.
            for (qsizetype i = 0; i + 1 < spoken.size(); i += 2) {
                const auto v = static_cast<qint16>(static_cast<quint8>(spoken[i]) |
                                                   (static_cast<quint8>(spoken[i + 1]) << 8));
                peak = std::max<qint16>(peak, static_cast<qint16>(std::abs(v)));
            }
            EXPECT_GT(peak, 1000);
        }
    }
}

// A recording whose audio ends before its headers say is used as far as it
// decodes, with a warning under its part's stage that says how much.
TEST_F(MakeWavTest, DamagedRecordingIsUsedAsFarAsItGoesWithAWarning) {
    writeToneWav(home.file("rec/second.wav"), {{1.0, 500}}); // 32,000 bytes of samples
    const QByteArray wav = fileContents(home.file("rec/second.wav"));
    auto sized = [&wav](quint32 dataSize) {
        QByteArray bytes = wav;
        // Byte 40 of the 44-byte header is the data size, so this makes the header promise more
        // than the file holds.
        qToLittleEndian(dataSize, bytes.data() + 40);
        return bytes;
    };
    QByteArray noise;
    for (int i = 0; i < 8000; ++i) {
        noise.append(static_cast<char>((i * 7919 + 13) % 253));
    }
    ASSERT_TRUE(lame.encode("64", home.file("rec/second.wav"), home.file("rec/tagged.mp3")).ok());
    ASSERT_TRUE(lame.encode("32", home.file("rec/second.wav"), home.file("rec/plain.mp3")).ok());
    const QByteArray tagged = fileContents(home.file("rec/tagged.mp3"));
    const QByteArray plain = fileContents(home.file("rec/plain.mp3"));
    const struct {
        const char* file;
        QByteArray bytes;
        double heard; // seconds the warning gives; -1: no warning
        double promised;
    } cases[] = {
        {"whole.wav", wav, -1, -1},
        {"whole64.mp3", tagged, -1, -1},
        {"whole32.mp3", plain, -1, -1},
        {"id3v1.mp3", plain + "TAG" + QByteArray(125, ' '), -1, -1},
        {"half.wav", wav.left(WavHead::kSize + 16000), 0.5, 1},
        {"larger.wav", sized(64000), 1, 2},
        {"negative.wav", sized(0xFFFFFFFE), 1, 4294967294.0 / 32000},
        {"all-ones.wav", sized(0xFFFFFFFF), 1, 4294967295.0 / 32000},
        {"header-noise.wav", wav.left(WavHead::kSize) + noise, 0.25, 1},
        {"half64.mp3", tagged.left(tagged.size() / 2), 0.5, 1},
        {"half32.mp3", plain.left(plain.size() / 2 + 50), 0.5, 0.55},
        {"noise32.mp3", plain + noise, 1, 3},
    };
    s.Sample = s.Mean = s.Spell = false;
    s.Sequence = 1;
    // Captures the seconds used and the seconds promised, each with two decimals, at the end of
    // the warning text.
    static const QRegularExpression said(
        R"( is damaged: (\d+\.\d\d) of (\d+\.\d\d) seconds used$)");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        prompts.clear();
        const QString path = home.file(QStringLiteral("rec/") + c.file);
        writeText(path, c.bytes);
        WordJob job = recordedJob("apple");
        job.wordsound = path;
        ASSERT_TRUE(build(job, s));
        if (c.heard < 0) {
            // The streamed message is only built when the check fails, and only then is the list
            // non-empty.
            EXPECT_TRUE(prompts.records().isEmpty()) << prompts.records()[0].text.toStdString();
            continue;
        }
        ASSERT_EQ(prompts.records().size(), 1);
        const auto& warning = prompts.records()[0];
        EXPECT_EQ(warning.title, "wordsound to wav");
        EXPECT_TRUE(warning.text.startsWith(path)) << warning.text.toStdString();
        const QRegularExpressionMatch m = said.match(warning.text);
        ASSERT_TRUE(m.hasMatch()) << warning.text.toStdString();
        EXPECT_NEAR(m.captured(1).toDouble(), c.heard, 0.1);
        // The promised length is checked to within 10 %, because padding and tags make the MP3
        // figures approximate.
        EXPECT_NEAR(m.captured(2).toDouble(), c.promised, c.promised * 0.1);
        // The word is what decodes of the recording, not speech.
        const QByteArray used = roundTripped(path, QString(c.file).endsWith(".mp3"));
        EXPECT_FALSE(used.isEmpty());
        // The built word must begin with exactly the audio that decodes from the damaged file.
        EXPECT_TRUE(dataOf(wordWavPath(folders, job)).startsWith(used));
    }
}

TEST_F(MakeWavTest, SpokenWordThatCannotBeWrittenIsReportedOnce) {
    WordJob job = recordedJob("ab");
    job.wordsound.clear();
    // A directory at the output path makes the spoken word impossible to write.
    QDir().mkpath(wordWavPath(folders, job)); // the speech output cannot be written
    EXPECT_FALSE(build(job, s));
    ASSERT_EQ(prompts.records().size(), 1);
    // The stage is named before the work starts.
    EXPECT_EQ(prompts.records()[0].title, "Error in wordsound to wav");
    // The text must begin with the cause, not only with the application's suffix.
    EXPECT_FALSE(prompts.records()[0].text.startsWith(" - ")); // says what went wrong
}

// A text the speech engine refuses (270 KB) is reported under the stage of
// its own part, naming the part and the word; the word is built without it.
TEST_F(MakeWavTest, TextTooLongToSpeakIsReportedWithItsPartAndWord) {
    // 24 characters repeated 11250 times give 270000 characters.
    const QString huge = QStringLiteral("The cat sat on the mat. ").repeated(11250);
    // The quickest engine reaches the limit soonest; the report is the same for all.
    s.VOICE1 = speech::installedVoices().value(0).name;
    s.Spell = false;
    s.Sequence = 1;
    s.MeanAll = true;
    const struct {
        const char* part;
        const char* title;
        const char* text;
    } cases[] = {
        {"meaning", "Error in meansound to wav", "Cannot speak the meaning of \"ab\": "},
        {"example", "Error in samplesound to wav", "Cannot speak the example of \"ab\": "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.part);
        prompts.clear();
        WordJob job = recordedJob("ab");
        // Clearing the recording forces the huge text to be spoken.
        if (QString(c.part) == "meaning") {
            job.meansound.clear();
            job.mean = huge;
        } else {
            job.samplesound.clear();
            job.sample = huge;
        }
        ASSERT_TRUE(build(job, s));
        ASSERT_EQ(prompts.records().size(), 1);
        EXPECT_EQ(prompts.records()[0].title, c.title);
        EXPECT_TRUE(prompts.records()[0].text.startsWith(c.text))
            << prompts.records()[0].text.toStdString();
    }
}

TEST_F(MakeWavTest, BrokenMeaningFileIsReportedAndLeftOut) {
    writeText(home.file("rec/mean.mp3"), "not an mp3");
    s.Sequence = 2;
    s.Spell = false;
    WordJob job = recordedJob("ab");
    job.meansound = home.file("rec/mean.mp3");
    ASSERT_TRUE(build(job, s));
    ASSERT_NE(findTitled("Error in meansound to wav"), nullptr);
    // With the meaning left out in order 2, the two line positions coincide.
    const Expected e = expect("W p1 | | E p2");
    EXPECT_TRUE(dataOf(wordWavPath(folders, job)) == e.data);
    EXPECT_EQ(job.line3pos, e.line3);
}

// CNSample decides which half plays first. The halves are joined by a 1 s pause, and the text gets
// the marker between them. samplecntime is the first half's bytes plus 32000, divided by 32000.
TEST_F(MakeWavTest, RecordedTranslationJoinsTheExampleWithTheMarker) {
    struct Case {
        bool cnFirst;
        const char* tokens;
        const char* text;
        double secondsToSecond;
    };
    const Case cases[] = {
        {false, "E p1 C", "Thank you. <samplecntime=QuorinTalbek>谢谢你。", 1},
        {true, "C p1 E", "谢谢你。<samplecntime=QuorinTalbek>Thank you. ", 1},
    };
    s.ReadSampleCN = true;
    s.Mean = s.Spell = false;
    s.Sequence = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cnFirst);
        s.CNSample = c.cnFirst;
        WordJob job = mixedExampleJob();
        ASSERT_TRUE(build(job, s));
        const QByteArray joined = expect(c.tokens).data;
        EXPECT_TRUE(dataOf(wordWavPath(folders, job)) ==
                    expect("W p1").data + joined + QByteArray(64000, 0));
        EXPECT_EQ(job.sample, c.text);
        const QByteArray first = piece(c.cnFirst ? "C" : "E");
        EXPECT_DOUBLE_EQ(job.samplecntime, (first.size() + 32000.0) / 32000);
        // The temp file named for each case must be gone once the build is done.
        EXPECT_FALSE(QFile::exists(temp(c.cnFirst ? "~sampletmp.wav" : "~samplecn.wav")));
    }
}

// Order 5 without a meaning falls back to the order 2 layout, and builtOrder records this. The
// test also expects a report under the example's stage.
TEST_F(MakeWavTest, OrderFiveWithoutMeaningBuildsTheWordInItsOwnOrder) {
    s.Sequence = 5;
    s.WordTimes = 2;
    s.WordSpaceTime = 2;
    std::swap(s.WordTimes, s.MeanTimes); // as the run passes them
    std::swap(s.WordSpaceTime, s.MeanSpaceTime);
    WordJob job = recordedJob("ab");
    job.meansound.clear();
    job.mean.clear();
    ASSERT_TRUE(build(job, s));
    const auto* failure = findTitled("Error in samplesound to wav");
    ASSERT_NE(failure, nullptr);
    // Built as order 2 without a meaning, and so are its lyrics: the word
    // first, the meaning not heard, the example at its start.
    const Expected e = expect("W p2 W p2 a1 b2 p1 | | E p2");
    EXPECT_TRUE(dataOf(wordWavPath(folders, job)) == e.data);
    EXPECT_EQ(job.line2pos, e.line2);
    EXPECT_EQ(job.line3pos, e.line3);
    EXPECT_EQ(job.builtOrder, ReadingOrder::MeaningThenExample);
    // The lyrics follow the built order: the meaning line is only a space, and the example is
    // tagged at line3pos.
    EXPECT_EQ(composelrc(std::vector<WordJob>{job}, s, 32000).split("\r\n").mid(0, 3),
              (QStringList{"[00:00.00]ab", " ", lrctimetag(e.line3 / 32000) + "an example"}));
}

// No example is heard: neither it nor its translation gets a timed lyric line.
TEST_F(MakeWavTest, ExampleNotHeardGetsNoTimedLyricLine) {
    const struct {
        int order;
        const char* tokens;
        QStringList lines; // the word's three lyric lines, "@2" and "@3" standing for the tags of
                           // line2pos and line3pos
    } cases[] = {
        {1, "W p1 a1 b2 p1 | | M p1", {"[00:00.00]ab", " Thank you. 谢谢你。", "@3甲"}},
        {4, "W p1 a1 b2 p1 W p1 | M p1 |", {"[00:00.00]ab", "@2甲", " Thank you. 谢谢你。"}},
    };
    s.Sample = false;
    s.ReadSampleCN = true;
    // Every pause is 1 s, matching the p1 tokens.
    s.LetterSpaceTime = s.MeanSpaceTime = s.WordSpaceTime = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.order);
        s.Sequence = c.order;
        WordJob job = mixedExampleJob();
        ASSERT_TRUE(build(job, s));
        const Expected e = expect(c.tokens);
        EXPECT_TRUE(dataOf(wordWavPath(folders, job)) == e.data);
        EXPECT_EQ(job.line2pos, e.line2);
        EXPECT_EQ(job.line3pos, e.line3);
        EXPECT_FALSE(QFile::exists(temp("~samplecn.wav")));
        QStringList expected;
        for (QString line : c.lines) {
            expected << line.replace("@2", lrctimetag(e.line2 / 32000))
                            .replace("@3", lrctimetag(e.line3 / 32000));
        }
        const QStringList lines = composelrc(std::vector<WordJob>{job}, s, 32000).split("\r\n");
        EXPECT_EQ(lines.mid(0, 3), expected);
        // The three lines, the end tag and the empty string after the final CR LF.
        EXPECT_EQ(lines.size(), 5); // the end tag and the final line break
        EXPECT_TRUE(prompts.records().isEmpty());
    }
}

// No recordings and ECTTS on, so every part is spoken. Order 4 exchanges the texts, so the marker
// ends up in mean.
TEST_F(MakeWavTest, SpokenWordWithMixedExampleSplitsAtTheChinese) {
    s.Sequence = 4;
    s.ECTTS = true;
    s.ReadSampleCN = true; // no second translation: the TTS example holds it
    WordJob job;
    job.word = "cat";
    job.id = 3;
    job.mean = "猫";
    job.sample = "Thank you. 谢谢你。";
    ASSERT_TRUE(build(job, s));
    EXPECT_TRUE(prompts.records().isEmpty());
    EXPECT_LT(job.line2pos, job.line3pos);
    EXPECT_LT(job.line3pos, job.datalen);
    EXPECT_EQ(job.mean, QString("Thank you. ") + kSampleCnMarker + "谢谢你。");
    EXPECT_EQ(job.sample, "猫");
    EXPECT_GT(job.samplecntime, 1.0); // the English part and a 1 s pause
    // The data size in the written header must match the length recorded in the job.
    EXPECT_EQ(merger.readwavhead(wordWavPath(folders, job)).dataSize, job.datalen);
}

} // namespace
