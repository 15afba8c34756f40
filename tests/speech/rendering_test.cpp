// Markup rendered into WAV files of the chosen audio formats.
#include "lexiphon/generation/speechrender.h"
#include "platform/folders/folders.h"
#include "platform/registry/registry.h"
#include "tests/speech/wavcheck.h"
#include "tests/support/testenv.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

class Rendering : public ::testing::Test {
  protected:
    void SetUp() override {
        // ttswav writes into tempFolder, so the folder must exist before any test renders.
        QDir().mkpath(home.tempFolder());
        // espeak-ng voices, set by name: their output is what the checks
        // below were measured on.
        s.VOICE1 = QStringLiteral("eSpeak English (America)");
        s.VOICEC = QStringLiteral("eSpeak Chinese (Mandarin)");
    }
    QString tempWav(const QString& name) const {
        return folders::joinPath(home.tempFolder(), name + ".wav");
    }
    // Renders into a file in 16 kHz 16-bit mono and returns its length.
    double secondsOf(const QString& markup) {
        // Every call writes "len.wav", so each measurement overwrites the one before.
        EXPECT_TRUE(ttswav(voice, s, home.tempFolder(), "len", markup, kLanguageEnglish));
        return readWav(tempWav("len")).seconds();
    }

    TestHome home;
    Settings s;
    // The first installed voice is the default. The markup's voice tags pick the eSpeak voices set
    // in SetUp.
    speech::Voice voice{speech::UserDefaults{speech::installedVoices().value(0), 0}};
};

TEST_F(Rendering, WritesTheRequestedFormat) {
    struct Case {
        int position;
        int rate;
        int bits;
        int channels;
    };
    // position indexes AudioFormatList. Each case pairs an index with the format expected there,
    // e.g. 14 is 16000 Hz, 16-bit mono.
    const Case cases[] = {{0, 8000, 8, 1},    {5, 11025, 8, 2},  {14, 16000, 16, 1},
                          {18, 22050, 16, 1}, {28, 44100, 8, 1}, {35, 48000, 16, 2}};
    for (const Case& c : cases) {
        const QString label = AudioFormatList().at(c.position);
        s.CnAudioFormat = c.position;
        const Status spoken =
            ttswav(voice, s, home.tempFolder(), "fmt", chineseMarkup("苹果", s), kLanguageChinese);
        ASSERT_TRUE(spoken) << spoken.error().toStdString();
        const WavInfo w = readWav(tempWav("fmt"));
        SCOPED_TRACE(label.toStdString());
        EXPECT_TRUE(w.canonical());
        EXPECT_EQ(w.head.sampleRate, c.rate);
        EXPECT_EQ(w.head.bitsPerSample, c.bits);
        EXPECT_EQ(w.head.channels, c.channels);
        // For 48000 Hz, 16-bit stereo, blockAlign is 2 × 16 / 8 = 4 and byteRate is 192000.
        EXPECT_EQ(w.head.blockAlign, c.channels * c.bits / 8);
        EXPECT_EQ(w.head.byteRate, c.rate * w.head.blockAlign);
        // A canonical 44-byte header: the RIFF size leaves out its first 8 bytes, and the data
        // size is everything after the header.
        EXPECT_EQ(w.head.riffSize, w.fileSize - 8);
        EXPECT_EQ(w.head.dataSize, w.fileSize - 44);
        // The data must hold whole frames only.
        EXPECT_EQ(w.head.dataSize % w.head.blockAlign, 0);
        EXPECT_GT(w.seconds(), 0.3);
        EXPECT_GT(w.peak(), 3000);
    }
}

TEST_F(Rendering, EachLanguageUsesItsOwnFormat) {
    s.EnAudioFormat = 0;
    // The language argument of ttswav picks which of the two formats applies.
    s.CnAudioFormat = 35;
    ASSERT_TRUE(
        ttswav(voice, s, home.tempFolder(), "en", englishMarkup("apple", s), kLanguageEnglish));
    ASSERT_TRUE(
        ttswav(voice, s, home.tempFolder(), "cn", chineseMarkup("苹果", s), kLanguageChinese));
    EXPECT_EQ(readWav(tempWav("en")).head.sampleRate, 8000);
    EXPECT_EQ(readWav(tempWav("cn")).head.sampleRate, 48000);
}

TEST_F(Rendering, MixedTextIsSpokenByBothVoices) {
    const double english = secondsOf(maketxt("good morning", s));
    const double chinese = secondsOf(chineseMarkup("早上好", s));
    const double mixed = secondsOf(maketxt("good morning 早上好", s));
    // The mixed text must be longer than either language alone plus half of the other, so both
    // voices spoke.
    EXPECT_GT(mixed, english + 0.5 * chinese);
    EXPECT_GT(mixed, chinese + 0.5 * english);
}

TEST_F(Rendering, RateChangesTheLength) {
    const QString text = "one two three four five six seven";
    s.EnTTSRate = -10;
    const double slow = secondsOf(englishMarkup(text, s));
    s.EnTTSRate = 10;
    const double fast = secondsOf(englishMarkup(text, s));
    // Rate -10 must give more than 2.5 times the length of rate 10.
    EXPECT_GT(slow, 2.5 * fast);
}

TEST_F(Rendering, VolumeZeroAndSilenceGiveQuietTimeOfTheirLength) {
    ASSERT_TRUE(ttswav(voice, s, home.tempFolder(), "quiet",
                       R"(<volume level="0">one two three</volume>)", kLanguageEnglish));
    const WavInfo quiet = readWav(tempWav("quiet"));
    EXPECT_GT(quiet.seconds(), 0.5);
    // Volume 0 keeps the speech's length, but every sample is zero.
    EXPECT_EQ(quiet.peak(), 0);

    ASSERT_TRUE(
        ttswav(voice, s, home.tempFolder(), "pause", R"(<silence msec="750"/>)", kLanguageEnglish));
    // 750 ms of silence gives 0.75 s, within 1 ms.
    EXPECT_NEAR(readWav(tempWav("pause")).seconds(), 0.75, 0.001);

    // The volume ends with its closing tag.
    ASSERT_TRUE(ttswav(voice, s, home.tempFolder(), "after", R"(<volume level="0">one</volume>two)",
                       kLanguageEnglish));
    // "two", after the closing tag, is loud again.
    EXPECT_GT(readWav(tempWav("after")).peak(), 3000);
}

TEST_F(Rendering, APartLongerThanTenMinutesFailsWithoutAFile) {
    // 599 s of pauses bring each text to the limit, so that the cut is
    // reached inside the engine's speech as well as inside a pause.
    QString nearlyFull;
    // 10 × 59900 ms = 599 s, one second short of the ten-minute limit.
    for (int i = 0; i < 10; ++i) {
        nearlyFull += R"(<silence msec="59900"/>)";
    }
    QString longText;
    while (longText.size() < 270000) {
        longText += "The quick brown fox jumps over the lazy dog, again and again. ";
    }
    // 1000 × 60 s of pauses goes far past the limit. Eight words, or 270000 characters, after 599
    // s cross it during speech.
    const std::pair<const char*, QString> cases[] = {
        {"a flood of pauses", QString(R"(a<silence msec="60000"/>)").repeated(1000)},
        {"speech past the limit", nearlyFull + "one two three four five six seven eight"},
        {"a very long text", nearlyFull + longText},
    };
    for (const auto& [name, markup] : cases) {
        SCOPED_TRACE(name);
        const Status spoken = ttswav(voice, s, home.tempFolder(), "long", markup, kLanguageEnglish);
        ASSERT_FALSE(spoken);
        EXPECT_EQ(spoken.error(), "The text is too long to speak: more than 10 minutes");
        // A refused part leaves no file behind.
        EXPECT_FALSE(QFile::exists(tempWav("long")));
    }
    // Just below the limit the part is made.
    ASSERT_TRUE(ttswav(voice, s, home.tempFolder(), "long", nearlyFull + "one", kLanguageEnglish));
    const double seconds = readWav(tempWav("long")).seconds();
    EXPECT_GT(seconds, 599);
    EXPECT_LE(seconds, speech::kMaxPartSeconds);
}

TEST_F(Rendering, EmptyMarkupLeavesAnOlderFileAlone) {
    writeTestWav(tempWav("old"), 0.2);
    QFile f(tempWav("old"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();
    // Empty markup counts as success but writes nothing: the older file stays the same byte for
    // byte, and no new file appears.
    EXPECT_TRUE(ttswav(voice, s, home.tempFolder(), "old", "", kLanguageEnglish));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    EXPECT_FALSE(QFile::exists(tempWav("none")));
    EXPECT_TRUE(ttswav(voice, s, home.tempFolder(), "none", "", kLanguageEnglish));
    EXPECT_FALSE(QFile::exists(tempWav("none")));
}

TEST_F(Rendering, AnUnknownVoiceFailsAndWritesNothing) {
    // An unknown Chinese voice fails with an error naming it, and no file is written.
    s.VOICEC = "Nobody";
    const Status spoken =
        ttswav(voice, s, home.tempFolder(), "bad", maketxt("apple 苹果", s), kLanguageEnglish);
    EXPECT_FALSE(spoken);
    EXPECT_TRUE(spoken.error().contains("Nobody"));
    EXPECT_FALSE(QFile::exists(tempWav("bad")));
}

TEST_F(Rendering, CommandLineRenderingResolvesUnsetVoices) {
    const QString path = home.file("cli.wav");
    // Settings{} leaves the voices unset, so they come from the registry's user defaults. Format
    // 14 gives 16 kHz, as in the format table.
    const Status rendered =
        renderTextToFile(speech::Voice(speech::readUserDefaults(Registry(home.registryPath()))),
                         "hello 你好", Settings{}, path, 14);
    ASSERT_TRUE(rendered) << rendered.error().toStdString();
    const WavInfo w = readWav(path);
    EXPECT_EQ(w.head.sampleRate, 16000);
    EXPECT_GT(w.peak(), 3000);
}

} // namespace

namespace {

TEST(Letters, TheBuildRecordsTwoFormsOfEveryLetter) {
    TestHome home;
    home.addLetters();
    const QString dir = home.file("letter");
    for (char letter = 'a'; letter <= 'z'; ++letter) {
        // Each letter has a "1" file and a "2" file. Both must be canonical 16 kHz, 16-bit mono
        // and audible, and their samples must differ.
        const WavInfo level = readWav(dir + "/" + QLatin1Char(letter) + "1.wav");
        const WavInfo falling = readWav(dir + "/" + QLatin1Char(letter) + "2.wav");
        SCOPED_TRACE(letter);
        for (const WavInfo* w : {&level, &falling}) {
            EXPECT_TRUE(w->canonical());
            EXPECT_EQ(w->head.sampleRate, 16000);
            EXPECT_EQ(w->head.bitsPerSample, 16);
            EXPECT_EQ(w->head.channels, 1);
            EXPECT_EQ(w->head.dataSize, w->fileSize - 44);
            EXPECT_GT(w->peak(), 3000);
        }
        EXPECT_NE(level.data, falling.data);
    }
}

} // namespace
