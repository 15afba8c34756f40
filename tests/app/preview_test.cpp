// The "T" buttons of the main window: recordings go to a player that notes
// them, speech is rendered for real into an output that notes the sound.
#include "lexiphon/generation/speechrender.h"
#include "platform/speech/speaker.h"
#include "platform/sqlite/sqlite.h"
#include "tests/app/form1_fixture.h"
#include "tests/support/notingplayer.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>

namespace {

// A sound given to the device of speech: its format, and whether it holds
// samples (the engine varies its timing a little from one rendering to the next).
struct Sound {
    // Only whether the buffer is non-empty is kept, so two renderings of the same text compare
    // equal even when their lengths differ a little.
    bool samples = false;
    int sampleRate = 0;
    int bitsPerSample = 0;
    int channels = 0;
    // The defaulted equality lets whole QList<Sound> values be compared with EXPECT_EQ, field by
    // field and in order.
    bool operator==(const Sound&) const = default;
};

// Reduces one played buffer and its format to a comparable Sound; sound() below passes "x" so that
// its expectation has samples set, matching any non-empty rendering.
Sound soundOf(const QByteArray& samples, const speech::WaveFormat& format) {
    return {!samples.isEmpty(), format.sampleRate, format.bitsPerSample, format.channels};
}

// What reached the sound device of speech.
struct DeviceLog {
    // One entry per play call, in call order; the button test expects one entry for each speech
    // preview and none for recordings or silence.
    QList<Sound> sounds;
    // The button test expects this to be above zero exactly when a preview markup was emitted,
    // including the empty markup of a cut-off preview.
    int stops = 0;
    QString unavailable; // why nothing would be heard; empty: a device is there
};

// Records into a DeviceLog instead of sounding; the log is shared because the output itself is
// handed over to `previews` while the test keeps reading `device`.
class NotingOutput : public speech::SoundOutput {
  public:
    explicit NotingOutput(std::shared_ptr<DeviceLog> log) : log_(std::move(log)) {}
    void play(const QByteArray& samples, const speech::WaveFormat& format) override {
        log_->sounds.append(soundOf(samples, format));
    }
    void stop() override { ++log_->stops; }
    QString unavailable() const override { return log_->unavailable; }

  private:
    std::shared_ptr<DeviceLog> log_;
};

// The only word's meaning given to start; meaning previews are expected to carry the MemAid
// additions shown in kMeaningWithAid.
const QString kMeaning = QString::fromUtf8("苹果");
const QString kSample = QString::fromUtf8("I like apples. 我喜欢苹果。");
// The meaning with the mnemonic and the root of MemAid.db appended.
const QString kMeaningWithAid = QString::fromUtf8("苹果。\r\n助记：爱婆。。\r\n词根：ap，苹");

// Builds a MemAid.db holding one mnemonic for "apple", whose RootNo 7 joins the MemRoot row 7; the
// MemAid and MemRoot settings in startWith turn both additions on. A failed ASSERT here returns
// from this helper only, not from the calling test.
void makeMemAid(const QString& path) {
    sqlite::Connection maker("preview-memaid");
    ASSERT_TRUE(maker.open(path));
    const Status made = sqlite::execAll(
        maker.database(), {"CREATE TABLE MemWord (word TEXT, Memorization TEXT, RootNo INTEGER)",
                           "CREATE TABLE MemRoot (Rootno INTEGER, Root TEXT, RootChinese TEXT)",
                           "INSERT INTO MemWord VALUES ('apple', '爱婆', 7)",
                           "INSERT INTO MemRoot VALUES (7, 'ap', '苹')"});
    ASSERT_TRUE(made) << made.error().toStdString();
}

// Recording writes a real file for the box; MissingFile writes it and then removes it so the
// button must fall back to speech; NoChineseVoice sets VOICEC; MeanAll appends MeanAll 1 after the
// default 0.
enum class Given { Recording, MissingFile, NoChineseVoice, MeanAll };
// Recording: the box's file played; English, Chinese: the text with that
// voice and rate; Mixed: the text switching languages; CutOff: the speech
// in progress stopped and nothing said.
enum class Heard { Recording, English, Chinese, Mixed, CutOff, Nothing };

// `name` becomes the instance's name through caseName; `text` is the plain text expected to be
// spoken and `start` the seek position expected for a recording, 12.3 only for the example, which
// takes it from Text9.
struct PreviewCase {
    const char* name;
    const char* button;
    const char* box;
    Given setup;
    Heard heard;
    QString text;
    double start;
};

class PreviewTest : public Form1Fixture {
  protected:
    // The database and the noting output are put in place before start, and the clip player is
    // swapped in after it, since setClipPlayer is called on the form that start has made.
    void startWith(Given setup) {
        makeMemAid(home.file("MemAid.db"));
        previews = std::make_unique<NotingOutput>(device);
        // The audio format positions 14 and 10 are what sound() later maps to the expected wave
        // formats; ECTTS is turned off for every case.
        QList<QPair<QString, QString>> settings = {{"ECTTS", "0"},          {"MemAid", "1"},
                                                   {"MemRoot", "1"},        {"EnAudioFormat", "14"},
                                                   {"CnAudioFormat", "10"}, {"MeanAll", "0"}};
        if (setup == Given::NoChineseVoice) {
            settings.append({QStringLiteral("VOICEC"), QStringLiteral("(No Chinese Voice)")});
        }
        // The MeanAll cases expect mixed speech, so they rely on this later pair taking effect
        // over the MeanAll 0 above.
        if (setup == Given::MeanAll) {
            settings.append({QStringLiteral("MeanAll"), QStringLiteral("1")});
        }
        start({{"apple", kMeaning}}, settings);
        auto noting = std::make_unique<NotingClipPlayer>();
        player = noting.get();
        form->setClipPlayer(std::move(noting));
        named<QTextEdit>(form.get(), "Text3")->setPlainText(kSample);
        // The example's start and end in seconds: an example recording is expected to play from
        // 12.3.
        named<QLineEdit>(form.get(), "Text9")->setText("12.3");
        named<QLineEdit>(form.get(), "Text10")->setText("15.5");
    }

    // Writes a 0.1 s WAV named after the box, so the box "Text6" gets the file Text6.wav in the
    // test home.
    QString recording(const char* name) const {
        const QString path = home.file(QString::fromLatin1(name) + ".wav");
        writeTestWav(path, 0.1);
        return path;
    }

    // A spoken sound in the audio format of the language.
    Sound sound(int language) const {
        const Settings& s = core->settings();
        const int position = language == kLanguageChinese ? s.CnAudioFormat : s.EnAudioFormat;
        return soundOf("x", *speech::formatOfType(audioFormatType(position)));
    }

    // Created with the fixture, before startWith, so a test can set `unavailable` on it before the
    // output is built.
    std::shared_ptr<DeviceLog> device = std::make_shared<DeviceLog>();
    NotingClipPlayer* player = nullptr;
};

// Returns the case's own name, so an instance reads as, for example,
// FourButtons/PreviewButtons.PlayOrSpeakThePartAsARunWould/WordRecording.
std::string caseName(const ::testing::TestParamInfo<PreviewCase>& param) {
    return param.param.name;
}

class PreviewButtons : public PreviewTest, public ::testing::WithParamInterface<PreviewCase> {};

} // namespace

TEST_P(PreviewButtons, PlayOrSpeakThePartAsARunWould) {
    const PreviewCase& c = GetParam();
    startWith(c.setup);
    QString played;
    if (c.setup == Given::Recording || c.setup == Given::MissingFile) {
        played = recording(c.box);
        if (c.setup == Given::MissingFile) {
            QFile::remove(played);
        }
        // The path is padded with spaces, yet the player is expected to receive the bare path, so
        // the button must trim the box's text.
        named<QLineEdit>(form.get(), c.box)->setText(" " + played + " ");
    }
    // Collects every previewSpoken emission; a CutOff case expects exactly one empty markup, a
    // Nothing or Recording case none at all.
    QStringList markups;
    QObject::connect(&form->details(), &DetailsPanel::previewSpoken,
                     [&markups](const QString& markup) { markups << markup; });
    named<QPushButton>(form.get(), c.button)->click();

    const Settings& s = core->settings();
    QStringList spoken;
    QList<Sound> sounds;
    switch (c.heard) {
    case Heard::English:
        spoken = {englishMarkup(c.text, s)};
        sounds = {sound(kLanguageEnglish)};
        break;
    case Heard::Chinese:
        spoken = {chineseMarkup(c.text, s)};
        sounds = {sound(kLanguageChinese)};
        break;
    // Mixed speech is the meaning run through maketxt, and its sound is still expected in the
    // Chinese audio format.
    case Heard::Mixed:
        spoken = {maketxt(c.text, s)};
        sounds = {sound(kLanguageChinese)};
        break;
    case Heard::CutOff:
        spoken = {QString()};
        break;
    default:
        break;
    }
    EXPECT_EQ(markups, spoken);
    if (!sounds.isEmpty()) {
        // Rendered off the window's thread: the window went on at once.
        EXPECT_TRUE(device->sounds.isEmpty());
        // A false return fails the test here, before the device log is compared.
        ASSERT_TRUE(waitFor(&core->speaker(), &speech::Speaker::spoken));
    }
    EXPECT_EQ(device->sounds, sounds);
    EXPECT_EQ(device->stops > 0, !spoken.isEmpty());
    // Only the Recording cases expect a played clip, from 12.3 for the example and from 0 for the
    // other three boxes.
    const QList<NotingClipPlayer::Played> recordings =
        c.heard == Heard::Recording ? QList<NotingClipPlayer::Played>{{played, c.start}}
                                    : QList<NotingClipPlayer::Played>{};
    EXPECT_EQ(player->played, recordings);
}

// Four buttons crossed with four setups make 16 cases; without a Chinese voice the meaning is cut
// off while the translation says nothing, and under MeanAll the meaning becomes mixed speech.
INSTANTIATE_TEST_SUITE_P(
    FourButtons, PreviewButtons,
    ::testing::Values(
        PreviewCase{"WordRecording", "Command3", "Text4", Given::Recording, Heard::Recording,
                    QString(), 0},
        PreviewCase{"MeaningRecording", "Command4", "Text5", Given::Recording, Heard::Recording,
                    QString(), 0},
        PreviewCase{"ExampleRecording", "Command5", "Text6", Given::Recording, Heard::Recording,
                    QString(), 12.3},
        PreviewCase{"TranslationRecording", "Command18", "Text12", Given::Recording,
                    Heard::Recording, QString(), 0},
        PreviewCase{"WordMissingFile", "Command3", "Text4", Given::MissingFile, Heard::English,
                    "apple", 0},
        PreviewCase{"MeaningMissingFile", "Command4", "Text5", Given::MissingFile, Heard::Chinese,
                    chinesemean(kMeaningWithAid), 0},
        PreviewCase{"ExampleMissingFile", "Command5", "Text6", Given::MissingFile, Heard::English,
                    kSample, 0},
        PreviewCase{"TranslationMissingFile", "Command18", "Text12", Given::MissingFile,
                    Heard::Chinese, QString::fromUtf8("我喜欢苹果。"), 0},
        PreviewCase{"WordNoChineseVoice", "Command3", "Text4", Given::NoChineseVoice,
                    Heard::English, "apple", 0},
        PreviewCase{"MeaningNoChineseVoice", "Command4", "Text5", Given::NoChineseVoice,
                    Heard::CutOff, QString(), 0},
        PreviewCase{"ExampleNoChineseVoice", "Command5", "Text6", Given::NoChineseVoice,
                    Heard::English, kSample, 0},
        PreviewCase{"TranslationNoChineseVoice", "Command18", "Text12", Given::NoChineseVoice,
                    Heard::Nothing, QString(), 0},
        PreviewCase{"WordMeanAll", "Command3", "Text4", Given::MeanAll, Heard::English, "apple", 0},
        PreviewCase{"MeaningMeanAll", "Command4", "Text5", Given::MeanAll, Heard::Mixed,
                    kMeaningWithAid, 0},
        PreviewCase{"ExampleMeanAll", "Command5", "Text6", Given::MeanAll, Heard::English, kSample,
                    0},
        PreviewCase{"TranslationMeanAll", "Command18", "Text12", Given::MeanAll, Heard::Chinese,
                    QString::fromUtf8("我喜欢苹果。"), 0}),
    caseName);

// Timer1 polls every 100 ms; instead of waiting, the test sets the noting player's position and
// calls watchStopTime itself. An end of 15.5 rounds half to even to 16, so 15.9 plays on and 16
// stops; 14.5 rounds to 14, so 13.9 plays on and 14 stops.
TEST_F(PreviewTest, AnExampleRecordingStopsAtItsEndRoundedHalfToEven) {
    startWith(Given::Recording);
    const QString clip = recording("Text6");
    named<QLineEdit>(form.get(), "Text6")->setText(clip);
    auto* timer = form->details().findChild<QTimer*>("Timer1");
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->interval(), 100);
    struct Stop {
        const char* end;
        double before;
        double at;
    };
    for (const Stop& stop : {Stop{"15.5", 15.9, 16}, Stop{"14.5", 13.9, 14}}) {
        named<QLineEdit>(form.get(), "Text10")->setText(stop.end);
        // The count before the click, so each pass checks for exactly one new stop.
        const int stops = player->stops;
        named<QPushButton>(form.get(), "Command5")->click();
        EXPECT_EQ(player->played.last(), (NotingClipPlayer::Played{clip, 12.3}));
        EXPECT_TRUE(timer->isActive()) << stop.end;
        player->at = stop.before;
        form->details().watchStopTime();
        EXPECT_EQ(player->stops, stops) << stop.end;
        player->at = stop.at;
        form->details().watchStopTime();
        EXPECT_EQ(player->stops, stops + 1) << stop.end;
        EXPECT_FALSE(timer->isActive()) << stop.end;
    }
    // An end of 0 plays to the end of the file.
    named<QLineEdit>(form.get(), "Text10")->setText("0");
    // A third play, with no timer started because there is no end to watch for.
    named<QPushButton>(form.get(), "Command5")->click();
    EXPECT_EQ(player->played.size(), 3);
    EXPECT_FALSE(timer->isActive());
}

// Without a sound device a preview says so instead of playing to nobody,
// every time: in a box the first time, in the status line after.
TEST_F(PreviewTest, WithoutASoundDeviceAPreviewSaysSoEveryTime) {
    // The reason has two lines: the box shows it whole, the status line afterwards only its first
    // line after "试听：".
    device->unavailable = QStringLiteral("没有放音设备\n请接上耳机");
    startWith(Given::Recording);
    // The clip player reports the same reason, so recordings and speech fail alike.
    player->reason = device->unavailable;
    named<QLineEdit>(form.get(), "Text4")->setText(recording("Text4"));
    named<QPushButton>(form.get(), "Command3")->click();
    ASSERT_EQ(prompts.records().size(), 1);
    EXPECT_EQ(prompts.records()[0].title, QString::fromUtf8("试听"));
    EXPECT_EQ(prompts.records()[0].text, device->unavailable);
    auto* line = named<QLabel>(form.get(), "RunSummary");
    // Speech, then a recording and speech again.
    for (const char* button : {"Command4", "Command3", "Command4"}) {
        // Cleared on each pass so each check sees only what that click produced.
        prompts.clear();
        line->clear();
        named<QPushButton>(form.get(), button)->click();
        EXPECT_TRUE(prompts.records().isEmpty()) << button;
        EXPECT_EQ(line->text(), QString::fromUtf8("试听：没有放音设备")) << button;
        EXPECT_FALSE(line->isHidden()) << button;
    }
    EXPECT_TRUE(player->played.isEmpty());
    EXPECT_TRUE(device->sounds.isEmpty());
}

// While the voice makes a preview the status line says so; a voice that
// cannot speak it (here one gone since startup) is said in a box, as the
// other failures of a preview are.
TEST_F(PreviewTest, AVoiceThatCannotSpeakIsSaidAndTheWaitIsShown) {
    // No noting output and no MemAid are installed here; VOICE1 is changed after start, and the
    // click is expected to use it.
    start({{"apple", kMeaning}}, {{"ECTTS", "0"}});
    core->settings().VOICE1 = QStringLiteral("Gone Voice");
    auto* line = named<QLabel>(form.get(), "RunSummary");
    named<QPushButton>(form.get(), "Command3")->click();
    // Checked straight after the click, while the rendering is still running off the window's
    // thread.
    EXPECT_EQ(line->text(), QString::fromUtf8("试听：正在合成语音……"));
    EXPECT_FALSE(line->isHidden());
    ASSERT_TRUE(waitFor(&core->speaker(), &speech::Speaker::spoken));
    EXPECT_TRUE(line->isHidden());
    ASSERT_EQ(prompts.records().size(), 1);
    EXPECT_EQ(prompts.records()[0].title, QString::fromUtf8("试听"));
    EXPECT_EQ(prompts.records()[0].text,
              QString::fromUtf8("无法朗读：Voice not found: Gone Voice"));
}
