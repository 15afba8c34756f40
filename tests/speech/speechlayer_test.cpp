// The speech layer: markup reading, voices, user defaults, rates and previews.
#include "lexiphon/generation/speechrender.h"
#include "platform/registry/registry.h"
#include "platform/speech/espeakengine.h"
#include "platform/speech/markup.h"
#include "platform/speech/speaker.h"
#include "platform/speech/voice.h"
#include "platform/wav/wavhead.h"
#include "tests/support/testenv.h"

#include <QCoreApplication>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

using speech::MarkupItem;
using Kind = speech::MarkupItem::Kind;

// Each case pairs markup with the items parseMarkup must return. A rate above the range is held at
// 10 (25 becomes 10), and an over-long silence is held at speech::kMaxSilenceMsec. Unknown tags
// vanish while their text stays, and entities are decoded. A "<" that begins no understood tag
// stays in the text, so "x < y" is one Text item before the Rate.
TEST(Markup, ReadsTheUnderstoodTagsAndSkipsOthers) {
    struct Case {
        QString markup;
        QList<MarkupItem> items;
    };
    const Case cases[] = {
        {"hello", {{Kind::Text, "hello", 0}}},
        {R"(<rate absspeed="-4">a)", {{Kind::Rate, {}, -4}, {Kind::Text, "a", 0}}},
        {R"(<rate absspeed="25">)", {{Kind::Rate, {}, 10}}},
        {R"(<voice required="name=My Voice">)", {{Kind::Voice, "My Voice", 0}}},
        {R"(<voice required="language=409;name=X">)", {{Kind::Voice, "X", 0}}},
        {R"(<volume level="0">p</volume>)",
         {{Kind::Volume, {}, 0}, {Kind::Text, "p", 0}, {Kind::EndVolume, {}, 0}}},
        {R"(a<silence msec="250"/>b)",
         {{Kind::Text, "a", 0}, {Kind::Silence, {}, 250}, {Kind::Text, "b", 0}}},
        {R"(<silence msec="99999999"/>)", {{Kind::Silence, {}, speech::kMaxSilenceMsec}}},
        {R"(<emph>x</emph><samplecntime="QuorinTalbek">)", {{Kind::Text, "x", 0}}},
        {"a &amp; b &lt;c&gt;", {{Kind::Text, "a & b <c>", 0}}},
        // A "<" that starts no tag is spoken as written.
        {"tail <unclosed", {{Kind::Text, "tail <unclosed", 0}}},
        {"one < two", {{Kind::Text, "one < two", 0}}},
        {"a <b", {{Kind::Text, "a <b", 0}}},
        {"3<4 and 5>4", {{Kind::Text, "3<4 and 5>4", 0}}},
        {R"(x < y<rate absspeed="2">z <)",
         {{Kind::Text, "x < y", 0}, {Kind::Rate, {}, 2}, {Kind::Text, "z <", 0}}},
        {R"(a <<silence msec="5"/>)", {{Kind::Text, "a <", 0}, {Kind::Silence, {}, 5}}},
        {"", {}},
    };
    for (const Case& c : cases) {
        // Streaming the markup names the failing case, since the loop itself gives no hint which
        // entry broke.
        EXPECT_EQ(speech::parseMarkup(c.markup), c.items) << c.markup.toStdString();
    }
}

TEST(AudioFormats, EveryListEntryWritesItsOwnHeaderAndSamples) {
    // Each name is parsed to know what its entry must produce. For example, "44kHz16BitStereo"
    // gives 44100 Hz, 16 bits and 2 channels, hence a block of 4 bytes and a byte rate of 176400.
    static const QRegularExpression nameRe(QStringLiteral(R"(^(\d+)kHz(8|16)Bit(Mono|Stereo)$)"));
    const QMap<int, int> hz = {{8, 8000},   {11, 11025}, {12, 12000}, {16, 16000}, {22, 22050},
                               {24, 24000}, {32, 32000}, {44, 44100}, {48, 48000}};
    // One second of a steady level, as the engine would render it.
    const speech::Pcm pcm{22050, std::vector<qint16>(22050, 16384)};
    // The list holds 36 entries and entry i has format type i + 4, so types 4 through 39 exist and
    // 3 and 40, checked at the end, do not.
    ASSERT_EQ(AudioFormatList().size(), 36);
    for (int i = 0; i < 36; ++i) {
        const QString name = AudioFormatList().at(i);
        SCOPED_TRACE(name.toStdString());
        const auto m = nameRe.match(name);
        ASSERT_TRUE(m.hasMatch());
        const int rate = hz.value(m.captured(1).toInt());
        const int bits = m.captured(2).toInt();
        const int channels = m.captured(3) == "Mono" ? 1 : 2;
        const int block = channels * bits / 8;

        EXPECT_EQ(audioFormatType(i), i + 4);
        const auto format = speech::formatOfType(audioFormatType(i));
        ASSERT_TRUE(format);
        // The one-second 22050 Hz input is converted to each target rate, so the frame count must
        // land within 2 of that rate whatever the conversion rounds to.
        const QByteArray data = speech::convertPcm(pcm, *format);
        const WavHead head = WavHead::fromBytes(speech::wavHeader(*format, quint32(data.size())));
        EXPECT_EQ(head.riffId, "RIFF");
        EXPECT_EQ(head.waveId, "WAVE");
        EXPECT_EQ(head.fmtId, "fmt ");
        EXPECT_EQ(head.fmtSize, 16);
        EXPECT_EQ(head.formatTag, 1);
        EXPECT_EQ(head.channels, channels);
        EXPECT_EQ(head.sampleRate, rate);
        EXPECT_EQ(head.bitsPerSample, bits);
        EXPECT_EQ(head.blockAlign, block);
        EXPECT_EQ(head.byteRate, rate * block);
        EXPECT_EQ(head.dataId, "data");
        EXPECT_EQ(head.dataSize, data.size());
        // The RIFF size counts everything after its own 8 bytes: the remaining 36 header bytes
        // plus the data.
        EXPECT_EQ(head.riffSize, 36 + data.size());

        EXPECT_EQ(data.size() % block, 0);
        EXPECT_NEAR(data.size() / block, rate, 2);
        // The middle frame keeps the level: unsigned 8-bit or signed 16-bit, in every channel.
        const qsizetype mid = (data.size() / block / 2) * block;
        for (int c = 0; c < channels; ++c) {
            if (bits == 8) {
                // The level 16384 is half of full scale; as unsigned 8-bit it becomes 128 + 16384
                // / 256 = 192.
                EXPECT_NEAR(quint8(data.at(mid + c)), 192, 1);
            } else {
                EXPECT_NEAR(qFromLittleEndian<qint16>(data.constData() + mid + 2 * c), 16384, 40);
            }
        }
    }
    EXPECT_FALSE(speech::formatOfType(3));
    EXPECT_FALSE(speech::formatOfType(40));
}

TEST(Rates, StepsOfTenAreAFactorOfThreeWithinTheEngineBounds) {
    // Rate 0 is 175 words per minute, and each step of 10 multiplies or divides by 3. So 5 gives
    // 175 × √3 ≈ 303 and -5 gives about 101. Rates 10 and -10 would give 525 and about 58, and are
    // held at 450 and 80.
    const std::pair<int, int> cases[] = {{0, 175}, {5, 303}, {-5, 101}, {10, 450}, {-10, 80}};
    for (const auto& [rate, wpm] : cases) {
        EXPECT_EQ(speech::wordsPerMinute(rate), wpm) << rate;
    }
}

TEST(Voices, EveryEngineWithEnglishFirstAndEspeakUsEnglishAtTheTop) {
    const QList<speech::VoiceToken> voices = speech::installedVoices();
    ASSERT_FALSE(voices.isEmpty());
    EXPECT_EQ(voices[0].name, "eSpeak English (America)");
    QStringList names;
    QStringList ids;
    bool chineseSeen = false;
    for (const speech::VoiceToken& v : voices) {
        names << v.name;
        ids << v.id.toLower();
        // English voices come first, then the others.
        const bool english = v.language == "409" || v.language == "809";
        // Once any voice outside the two language codes counted as English has been seen, no
        // English voice may follow it.
        EXPECT_FALSE(english && chineseSeen) << v.name.toStdString();
        chineseSeen = chineseSeen || !english;
        // Every voice must round-trip through lookup by name and by id.
        EXPECT_EQ(speech::findVoiceByName(v.name)->id, v.id);
        EXPECT_EQ(speech::findVoiceById(v.id)->name, v.name);
        EXPECT_FALSE(speech::engineLanguage(v).isEmpty());
    }
    // A set drops repeats, so the sizes differ when any name, or any id ignoring case, appears
    // twice.
    EXPECT_EQ(names.size(), QSet<QString>(names.begin(), names.end()).size());
    EXPECT_EQ(ids.size(), QSet<QString>(ids.begin(), ids.end()).size());
    for (const char* expected :
         {"eSpeak English (Great Britain)", "eSpeak Chinese (Mandarin)",
          "Festival slt HTS (English, US female)", "Festival kal diphone (English, US male)",
          "Flite rms (English, US male)", "Flite kal16 (English, US male)",
          "Flite awb (English, Scottish male)", "Flite slt (English, US female)"}) {
        EXPECT_TRUE(names.contains(expected)) << expected;
    }
    EXPECT_FALSE(speech::findVoiceByName("Nobody"));
}

TEST(UserDefaults, VoiceAndRateFromTheRegistry) {
    TestHome home;
    Registry registry(home.registryPath());
    const QList<speech::VoiceToken> voices = speech::installedVoices();
    ASSERT_FALSE(voices.isEmpty());

    // An empty registry yields the first installed voice and rate 0.
    speech::UserDefaults d = speech::readUserDefaults(registry);
    EXPECT_EQ(d.voice.id, voices.first().id);
    EXPECT_EQ(d.rate, 0);

    ASSERT_TRUE(succeeded(speech::writeDefaultTokenId(registry, voices.last().id)));
    ASSERT_TRUE(succeeded(speech::writeDefaultRate(registry, -5)));
    d = speech::readUserDefaults(registry);
    EXPECT_EQ(d.voice.name, voices.last().name);
    EXPECT_EQ(d.rate, -5);

    // A stored id naming no installed voice falls back to the first voice, and a stored rate of 40
    // is read back as 10, the top of the range.
    ASSERT_TRUE(succeeded(speech::writeDefaultTokenId(registry, "HKEY_LOCAL_MACHINE\\gone")));
    ASSERT_TRUE(succeeded(speech::writeDefaultRate(registry, 40)));
    d = speech::readUserDefaults(registry);
    EXPECT_EQ(d.voice.id, voices.first().id);
    EXPECT_EQ(d.rate, 10);
}

// A sound device that only records what it is asked to do.
struct RecordingOutput : speech::SoundOutput {
    // The log lives outside the output because Voice takes the output by unique_ptr; the test
    // keeps reading the log through its own object after handing the output away.
    struct Log {
        QStringList calls;
        speech::WaveFormat format;
        qsizetype bytes = 0;
    };
    explicit RecordingOutput(Log* log) : log_(log) {}
    void play(const QByteArray& samples, const speech::WaveFormat& format) override {
        log_->calls << "play";
        log_->format = format;
        log_->bytes = samples.size();
    }
    void stop() override { log_->calls << "stop"; }
    Log* log_;
};

speech::UserDefaults firstVoice() {
    // value(0) yields a default VoiceToken when no voice is installed, so the preview tests can
    // still build a Voice.
    return {speech::installedVoices().value(0), 0};
}

TEST(Preview, EachSpeakCutsThePreviousOneAndUsesTheOutputFormat) {
    RecordingOutput::Log log;
    speech::Voice voice(firstVoice(), std::make_unique<RecordingOutput>(&log));
    Settings s;
    // The settings hold list indices: index 35 becomes type 39, and index 0 becomes type 4.
    s.EnAudioFormat = 35;
    s.CnAudioFormat = 0;
    setaudioformat1(voice, s, kLanguageEnglish);
    EXPECT_EQ(voice.outputFormatType(), 39);
    setaudioformat1(voice, s, kLanguageChinese); // 8 kHz 8-bit mono
    // A type outside 4..39 is ignored, so the type stays 4.
    voice.setOutputFormatType(99);
    EXPECT_EQ(voice.outputFormatType(), 4);

    ASSERT_TRUE(voice.speak("hello"));
    // Each speak stops the current sound before playing, giving stop, play twice. 500 ms at 8000
    // one-byte frames per second is 4000 bytes.
    ASSERT_TRUE(voice.speak(R"(<silence msec="500"/>)"));
    EXPECT_EQ(log.calls, QStringList({"stop", "play", "stop", "play"}));
    EXPECT_EQ(log.format.sampleRate, 8000);
    EXPECT_EQ(log.format.bitsPerSample, 8);
    EXPECT_NEAR(log.bytes, 4000, 2);

    // A voice name with no installed voice makes the speak fail, with that name in the message.
    const Status spoken = voice.speak(R"(<voice required="name=Nobody">hi)");
    EXPECT_FALSE(spoken);
    EXPECT_TRUE(spoken.error().contains("Nobody"));
    EXPECT_EQ(log.calls.last(), "stop"); // the old preview is cut, nothing new plays
}

TEST(Preview, TheSpeakerRendersAwayAndOnlyTheNewestTextIsHeard) {
    RecordingOutput::Log log;
    speech::Voice voice(firstVoice(), std::make_unique<RecordingOutput>(&log));
    voice.setOutputFormatType(4); // 8 kHz 8-bit mono
    speech::Speaker speaker(voice);
    QList<Status> results;
    QObject::connect(&speaker, &speech::Speaker::spoken,
                     [&results](const Status& result) { results << result; });

    // Each say cuts the current sound with a stop, but only the newest request is rendered and
    // played. The format is taken when say is called, so the later switch to type 39 does not
    // apply, and 500 ms at 8 kHz 8-bit mono gives 4000 bytes.
    speaker.say(R"(<silence msec="300"/>)");
    speaker.say(R"(<silence msec="500"/>)"); // the first is dropped
    voice.setOutputFormatType(39);           // the format of the moment of asking counts
    ASSERT_TRUE(waitFor(&speaker, &speech::Speaker::spoken));
    // Processing events after the wait delivers any queued second spoken signal, so a count of one
    // shows the dropped request reported nothing.
    QCoreApplication::processEvents();
    ASSERT_EQ(results.size(), 1);
    EXPECT_TRUE(results[0]);
    EXPECT_EQ(log.calls, QStringList({"stop", "stop", "play"}));
    EXPECT_EQ(log.format.sampleRate, 8000);
    EXPECT_NEAR(log.bytes, 4000, 2);

    speaker.say(R"(<voice required="name=Nobody">hi)");
    ASSERT_TRUE(waitFor(&speaker, &speech::Speaker::spoken));
    ASSERT_EQ(results.size(), 2);
    EXPECT_TRUE(results[1].error().contains("Nobody"));
    EXPECT_EQ(log.calls.last(), "stop"); // cut, and nothing new plays

    speaker.say(R"(<silence msec="500"/>)");
    speaker.say(QString()); // only cuts: what was asked is not heard
    // An empty text cuts the pending request, and no spoken signal arrives within 500 ms.
    EXPECT_FALSE(waitFor(&speaker, &speech::Speaker::spoken, 500));
    EXPECT_EQ(log.calls.last(), "stop");

    // While the engine renders a run, a preview only cuts.
    speaker.setBusy([] { return true; });
    // With the busy check returning true, say only stops the sound and emits nothing.
    speaker.say(R"(<silence msec="100"/>)");
    EXPECT_FALSE(waitFor(&speaker, &speech::Speaker::spoken, 500));
    EXPECT_EQ(log.calls.last(), "stop");
}

TEST(Preview, WithoutASoundDeviceNothingIsReported) {
    speech::Voice voice(firstVoice());
    // A Voice built without a sound output still reports success for speak, and stop may be called
    // afterwards.
    EXPECT_TRUE(voice.speak("hello"));
    voice.stop();
}

} // namespace
