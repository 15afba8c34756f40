// The speech engines behind the installed voices: espeak-ng, festival, flite
// and command voices, alone and mixed in one text.
#include "platform/speech/commandvoice.h"
#include "platform/speech/voice.h"
#include "platform/speech/voices.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

QString voiceTag(const QString& name) {
    return QStringLiteral("<voice required=\"name=%1\">").arg(name);
}

speech::Pcm rendered(const QString& markup) {
    const speech::Voice voice{speech::UserDefaults{speech::installedVoices().value(0), 0}};
    const Result<speech::Pcm> pcm = voice.render(markup);
    EXPECT_TRUE(pcm.ok()) << (pcm ? "" : pcm.error().toStdString());
    return pcm ? *pcm : speech::Pcm{};
}

int peakOf(const speech::Pcm& pcm) {
    int peak = 0;
    for (qint16 s : pcm.samples) {
        peak = std::max(peak, std::abs(int(s)));
    }
    return peak;
}

} // namespace

TEST(Engines, EachEngineSpeaksASentenceAtItsRateAndFasterWhenAsked) {
    const struct {
        const char* voice;
        int sampleRate;
    } cases[] = {
        {"eSpeak English (America)", 22050},
        {"Festival slt HTS (English, US female)", 32000},
        {"Festival kal diphone (English, US male)", 16000},
        {"Flite rms (English, US male)", 16000},
        {"Flite kal16 (English, US male)", 16000},
        {"Flite kal (English, US male, 8 kHz)", 8000},
    };
    const QString sentence = QStringLiteral("The apple is on the table.");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.voice);
        const QString tag = voiceTag(QString::fromUtf8(c.voice));
        const speech::Pcm normal = rendered(tag + sentence);
        EXPECT_EQ(normal.sampleRate, c.sampleRate);
        EXPECT_GT(normal.seconds(), 1.0);
        EXPECT_LT(normal.seconds(), 4.0);
        EXPECT_GT(peakOf(normal), 3000);
        const speech::Pcm fast = rendered(QStringLiteral("<rate absspeed=\"5\">") + tag + sentence);
        const speech::Pcm slow =
            rendered(QStringLiteral("<rate absspeed=\"-5\">") + tag + sentence);
        EXPECT_LT(fast.seconds(), normal.seconds() * 0.9);
        EXPECT_GT(slow.seconds(), normal.seconds() * 1.1);
    }
}

TEST(Engines, ATextThatSwitchesEnginesSpeaksEachPartInItsVoice) {
    const QString flite =
        voiceTag(QStringLiteral("Flite rms (English, US male)")) + QStringLiteral("Good morning.");
    const QString mandarin =
        voiceTag(QStringLiteral("eSpeak Chinese (Mandarin)")) + QString::fromUtf8("你好");
    const QString festival = voiceTag(QStringLiteral("Festival slt HTS (English, US female)")) +
                             QStringLiteral("Thank you.");
    const speech::Pcm first = rendered(flite);
    const speech::Pcm whole = rendered(flite + mandarin + festival);
    // Made at the rate of the voice that speaks first; each part lasts as
    // long as it does alone (flite's voices add noise of their own, so the
    // samples themselves differ from one rendering to the next).
    ASSERT_EQ(whole.sampleRate, first.sampleRate);
    const double parts =
        first.seconds() + rendered(mandarin).seconds() + rendered(festival).seconds();
    EXPECT_NEAR(whole.seconds(), parts, 0.02);
}

TEST(Engines, VolumeAndSilenceWorkWithEveryEngine) {
    for (const char* name :
         {"Flite slt (English, US female)", "Festival kal diphone (English, US male)"}) {
        SCOPED_TRACE(name);
        const QString tag = voiceTag(QString::fromUtf8(name));
        const speech::Pcm loud = rendered(tag + QStringLiteral("Hello."));
        const speech::Pcm quiet =
            rendered(tag + QStringLiteral("<volume level=\"0\">Hello.</volume>"));
        const speech::Pcm paused = rendered(tag + QStringLiteral("<silence msec=\"500\"/>Hello."));
        EXPECT_EQ(quiet.samples.size(), loud.samples.size());
        EXPECT_EQ(peakOf(quiet), 0);
        EXPECT_EQ(paused.samples.size(), loud.samples.size() + size_t(loud.sampleRate / 2));
    }
}

TEST(VoiceRanking, TheClearestInstalledVoiceComesFirst) {
    const QString tokens = QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Voices\\Tokens\\");
    auto voice = [&tokens](const char* name, const char* token, const char* language) {
        return speech::VoiceToken{QString::fromUtf8(name), tokens + QString::fromUtf8(token),
                                  QString::fromUtf8(language)};
    };
    const QList<speech::VoiceToken> espeak = {voice("en-US", "eSpeak-en-US", "409"),
                                              voice("en-GB", "eSpeak-en-GB", "809"),
                                              voice("cmn", "eSpeak-zh-CN", "804")};
    const QList<speech::VoiceToken> flite = {
        voice("kal", "Flite-kal", "409"), voice("slt", "Flite-slt", "409"),
        voice("kal16", "Flite-kal16", "409"), voice("rms", "Flite-rms", "409")};
    const QList<speech::VoiceToken> festival = {
        voice("kal diphone", "Festival-kal_diphone", "409"),
        voice("slt HTS", "Festival-cmu_us_slt_arctic_hts", "409")};
    const QList<speech::VoiceToken> chinese = {voice("piper", "Command-piper", "804")};
    const struct {
        const char* label;
        QList<speech::VoiceToken> voices;
        const char* english;
        const char* mandarin;
    } cases[] = {
        {"every engine", espeak + festival + flite + chinese, "slt HTS", "piper"},
        {"without festival", espeak + flite, "rms", "cmn"},
        {"espeak-ng alone", espeak, "en-US", "cmn"},
        {"no voices", {}, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(speech::rankVoices(c.voices, false).value(0), c.english);
        EXPECT_EQ(speech::rankVoices(c.voices, true).value(0), c.mandarin);
    }
    EXPECT_EQ(speech::rankVoices(espeak + flite, false),
              QStringList({"rms", "kal16", "slt", "en-US", "en-GB"}));
}

// Command voices: a voice file in a folder and the program it names.
class CommandVoices : public ::testing::Test {
  protected:
    // Writes an executable script into the folder.
    QString script(const QString& name, const QString& body) {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(("#!/bin/sh\n" + body + "\n").toUtf8());
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
    speech::CommandVoice voice(const QString& command, int timeout = 10) {
        const QString text = QStringLiteral("Name=Test voice\nLanguage=409\nSampleRate=16000\n"
                                            "Command=%1\nTimeout=%2\n")
                                 .arg(command)
                                 .arg(timeout);
        const auto v = speech::parseCommandVoice(text, dir.filePath("test.voice"));
        EXPECT_TRUE(v.ok()) << (v ? "" : v.error().toStdString());
        return v ? *v : speech::CommandVoice{};
    }

    QTemporaryDir dir;
};

TEST_F(CommandVoices, AProgramThatWritesAWavIsAVoiceAndTheTextNeverReachesTheCommand) {
    script("speak.sh", "tee \"$2\" | espeak-ng --stdin -w \"$1\"");
    script("speakfile.sh", "cp \"$2\" \"$3\"; exec espeak-ng -f \"$2\" -w \"$1\"");
    // Quotes and shell syntax in the text stay text.
    const QString text =
        QStringLiteral("Hello there'; touch %1; echo '$(touch %1)").arg(dir.filePath("pwned"));
    const struct {
        const char* label;
        QString command;
    } cases[] = {
        {"text on standard input", "./speak.sh {wav} " + dir.filePath("seen.txt")},
        {"text in a file", "./speakfile.sh {wav} {text} " + dir.filePath("seen.txt")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const auto samples = speech::runCommandVoice(voice(c.command), 0, text);
        ASSERT_TRUE(samples.ok()) << samples.error().toStdString();
        // espeak-ng writes 22050 Hz: the voice file's 16000 Hz is what comes out.
        EXPECT_GT(samples->size(), 16000u);
        EXPECT_LT(samples->size(), 16000u * 20);
        QFile seen(dir.filePath("seen.txt"));
        ASSERT_TRUE(seen.open(QIODevice::ReadOnly));
        EXPECT_EQ(QString::fromUtf8(seen.readAll()), text);
        EXPECT_FALSE(QFile::exists(dir.filePath("pwned")));
    }
}

TEST_F(CommandVoices, EachBrokenVoiceSaysWhatWentWrong) {
    script("fails.sh", "exit 3");
    script("slow.sh", "sleep 5");
    script("silent.sh", "exit 0");
    script("garbage.sh", "echo 'not a sound' > \"$1\"");
    const struct {
        const char* label;
        QString command;
        int timeout;
        const char* message;
    } cases[] = {
        {"missing program", "./nowhere.sh {wav}", 10, "its program ./nowhere.sh was not found"},
        {"program not on PATH", "no-such-speech-program {wav}", 10, "was not found"},
        {"non-zero exit", "./fails.sh {wav}", 10, "failed (exit status 3)"},
        {"timeout", "./slow.sh {wav}", 1, "took longer than 1 s and was stopped"},
        {"no WAV", "./silent.sh {wav}", 10, "wrote no WAV"},
        {"bad WAV", "./garbage.sh {wav}", 10, "wrote a WAV that cannot be read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const auto samples =
            speech::runCommandVoice(voice(c.command, c.timeout), 0, QStringLiteral("Hello."));
        ASSERT_FALSE(samples.ok());
        EXPECT_TRUE(samples.error().startsWith("The command voice \"Test voice\""))
            << samples.error().toStdString();
        EXPECT_TRUE(samples.error().contains(QString::fromUtf8(c.message)))
            << samples.error().toStdString();
    }
}

TEST_F(CommandVoices, AVoiceFileThatCannotBeUsedIsNamedWithItsFault) {
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"Language=409\nSampleRate=16000\nCommand=x {wav}\n", "no Name line"},
        {"Name=A\nLanguage=409\nSampleRate=fast\nCommand=x {wav}\n",
         "line 3: SampleRate is not a positive number: fast"},
        {"Name=A\nLanguage=409\nSampleRate=16000\nCommand=x out.wav\n", "no {wav}"},
        {"Name=A\nthis line\n", "line 2 is not NAME=VALUE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto v = speech::parseCommandVoice(QString::fromUtf8(c.text), "a.voice");
        ASSERT_FALSE(v.ok());
        EXPECT_TRUE(v.error().contains(QString::fromUtf8(c.message))) << v.error().toStdString();
    }
    // In a folder, a broken file is reported and the good ones are voices.
    QFile good(dir.filePath("good.voice"));
    ASSERT_TRUE(good.open(QIODevice::WriteOnly));
    good.write("Name=Good\nLanguage=804\nSampleRate=16000\nCommand=x {wav}\n");
    good.close();
    QFile bad(dir.filePath("bad.voice"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("Name=Bad\n");
    bad.close();
    const speech::CommandVoices found = speech::readCommandVoices({dir.path()});
    ASSERT_EQ(found.voices.size(), 1);
    EXPECT_EQ(found.voices[0].name, "Good");
    ASSERT_EQ(found.problems.size(), 1);
    EXPECT_TRUE(found.problems[0].contains("bad.voice")) << found.problems[0].toStdString();
}
