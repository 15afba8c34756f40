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
#include <sys/stat.h>
#include <unistd.h>

extern "C" {
#include <flite/flite.h>
// Declared here by hand: flite's registration function for the kal voice and its global voice
// pointer, used below to make the voice through flite itself.
cst_voice* register_cmu_us_kal(const char* voxdir);
extern cst_voice* cmu_us_kal_diphone;
}

namespace {

// Markup that switches the text after it to the named voice.
QString voiceTag(const QString& name) {
    return QStringLiteral("<voice required=\"name=%1\">").arg(name);
}

// Renders markup through a Voice built on the first installed voice and 0; the voice tags in the
// markup choose who speaks. A failure is recorded and yields empty sound, so later checks fail
// instead of crashing.
speech::Pcm rendered(const QString& markup) {
    const speech::Voice voice{speech::UserDefaults{speech::installedVoices().value(0), 0}};
    const Result<speech::Pcm> pcm = voice.render(markup);
    EXPECT_TRUE(pcm.ok()) << (pcm ? "" : pcm.error().toStdString());
    return pcm ? *pcm : speech::Pcm{};
}

// The largest absolute sample, taken in int so that abs(-32768) fits.
int peakOf(const speech::Pcm& pcm) {
    int peak = 0;
    for (qint16 s : pcm.samples) {
        peak = std::max(peak, std::abs(int(s)));
    }
    return peak;
}

} // namespace

// Each engine must speak at its own sample rate, take between 1 and 4 seconds, and be audible;
// absspeed 5 must shorten the sentence by more than 10% and -5 must lengthen it by more than 10%.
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
    // The whole text is made at the sample rate of the flite voice that speaks first.
    const speech::Pcm whole = rendered(flite + mandarin + festival);
    // Made at the rate of the voice that speaks first; each part lasts as
    // long as it does alone (flite's voices add noise of their own, so the
    // samples themselves differ from one rendering to the next).
    ASSERT_EQ(whole.sampleRate, first.sampleRate);
    const double parts =
        first.seconds() + rendered(mandarin).seconds() + rendered(festival).seconds();
    // Within 0.02 s of the three parts rendered alone, so no part is dropped, doubled or
    // stretched.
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
        // Volume 0 keeps the length but silences every sample.
        EXPECT_EQ(quiet.samples.size(), loud.samples.size());
        EXPECT_EQ(peakOf(quiet), 0);
        // 500 ms of silence adds half the sample rate in samples: at 16000 Hz, 8000 samples.
        EXPECT_EQ(paused.samples.size(), loud.samples.size() + size_t(loud.sampleRate / 2));
    }
}

TEST(Engines, RateZeroIsTheVoicesOwnSpeed) {
    // flite's kal voice slows itself down a little; rate 0 keeps that.
    const QString text = QStringLiteral("The apple is on the table.");
    const speech::Pcm ours = rendered(voiceTag("Flite kal (English, US male, 8 kHz)") + text);
    cmu_us_kal_diphone = nullptr; // a copy of the voice as flite makes it
    cst_voice* own = register_cmu_us_kal(nullptr);
    ASSERT_NE(own, nullptr);
    // flite's own voice carries a duration stretch above 1, the slowing that rate 0 must keep.
    EXPECT_GT(flite_get_param_float(own->features, "duration_stretch", 1), 1.0f);
    cst_wave* wave = flite_text_to_wave(text.toUtf8().constData(), own);
    ASSERT_NE(wave, nullptr);
    // The same sample count as flite's own rendering: rate 0 adds no stretch and removes none.
    EXPECT_EQ(ours.samples.size(), size_t(wave->num_samples));
    delete_wave(wave);
}

TEST(VoiceTable, VoicesAreListedOnceAndAgainForAnotherProgramFolder) {
    QTemporaryDir first;
    QTemporaryDir second;
    // The voice table is read for a program folder and kept until the folder changes.
    speech::setProgramFolder(first.path());
    ASSERT_TRUE(speech::findVoiceByName("eSpeak English (America)"));
    // A voice file that appears later is not looked for at every text.
    for (const QTemporaryDir* home : {&first, &second}) {
        QDir().mkpath(home->filePath("voices"));
        QFile f(home->filePath("voices/later.voice"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Name=Later voice\nLanguage=409\nSampleRate=16000\nCommand=x {wav}\n");
    }
    // The same folder keeps the table read before the file appeared, so the new voice is not
    // found.
    EXPECT_FALSE(speech::findVoiceByName("Later voice"));
    speech::setProgramFolder(second.path());
    // Another folder makes a fresh read, which finds the file there.
    EXPECT_TRUE(speech::findVoiceByName("Later voice"));
    // Reset, so later tests do not use a temporary folder.
    speech::setProgramFolder(QString());
}

TEST(VoiceRanking, TheClearestInstalledVoiceComesFirst) {
    const QString tokens = QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Voices\\Tokens\\");
    // Builds a voice token whose path lies under the tokens path, with the given name and
    // language.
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
    // The full English order for espeak-ng plus flite: rms, kal16 and slt, then en-US and en-GB;
    // kal and cmn are not listed.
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
        // The script is readable, writable and executable by its owner only.
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
    speech::CommandVoice voice(const QString& command, int timeout = 10) {
        const QString text = QStringLiteral("Name=Test voice\nLanguage=409\nSampleRate=16000\n"
                                            "Command=%1\nTimeout=%2\n")
                                 .arg(command)
                                 .arg(timeout);
        // Named as a file in dir, the folder where the ./ commands below are found.
        const auto v = speech::parseCommandVoice(text, dir.filePath("test.voice"));
        EXPECT_TRUE(v.ok()) << (v ? "" : v.error().toStdString());
        return v ? *v : speech::CommandVoice{};
    }

    QTemporaryDir dir;
};

TEST_F(CommandVoices, AProgramThatWritesAWavIsAVoiceAndTheTextNeverReachesTheCommand) {
    // speak.sh copies its standard input to seen.txt while espeak-ng reads it; speakfile.sh copies
    // the {text} file to seen.txt and speaks from that file.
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
        // seen.txt holds exactly the text, quotes and $( ) included.
        EXPECT_EQ(QString::fromUtf8(seen.readAll()), text);
        // No file named pwned exists, so neither touch in the text ran.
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
    // The broken file appears among the problems by its file name, while the good file still
    // becomes a voice.
    const speech::CommandVoices found = speech::readCommandVoices({dir.path()});
    ASSERT_EQ(found.voices.size(), 1);
    EXPECT_EQ(found.voices[0].name, "Good");
    ASSERT_EQ(found.problems.size(), 1);
    EXPECT_TRUE(found.problems[0].contains("bad.voice")) << found.problems[0].toStdString();
}

namespace {

// Whether the process has ended (gone, or a zombie no one reaped yet).
bool ended(const QString& pidFile) {
    QFile f(pidFile);
    if (!f.open(QIODevice::ReadOnly)) {
        return false;
    }
    // The pid the script wrote names the /proc entry to read.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(QString::fromLatin1(f.readAll()).trimmed()));
    if (!stat.open(QIODevice::ReadOnly)) {
        // No stat entry: the process is gone.
        return true;
    }
    const QString line = QString::fromLatin1(stat.readAll());
    // The state letter follows ") " after the command name, which may itself hold parentheses, so
    // the last one is searched: for "123 (sleep) Z ..." it reads Z.
    return line.mid(line.lastIndexOf(QLatin1Char(')')) + 2, 1) == QLatin1String("Z");
}

} // namespace

TEST_F(CommandVoices, NothingTheCommandStartedOutlivesItAndItGetsOnlyTheStandardDescriptors) {
    // A command that leaves a child behind, once ending well and once
    // running into its timeout.
    script("forks.sh", "sleep 600 & echo $! > \"$2\"\nls /proc/self/fd > \"$3\"\n"
                       "exec espeak-ng --stdin -w \"$1\"");
    script("hangs.sh", "sleep 600 & echo $! > \"$2\"\nsleep 600");
    const auto spoken = speech::runCommandVoice(
        voice("./forks.sh {wav} " + dir.filePath("left.pid") + " " + dir.filePath("fds")), 0,
        QStringLiteral("Hello."));
    ASSERT_TRUE(spoken.ok()) << spoken.error().toStdString();
    // The leftover sleep has ended, though it would have run for 600 s.
    EXPECT_TRUE(ended(dir.filePath("left.pid")));
    QFile fds(dir.filePath("fds"));
    ASSERT_TRUE(fds.open(QIODevice::ReadOnly));
    // 0, 1, 2 and the one ls reads the folder with.
    EXPECT_EQ(QString::fromLatin1(fds.readAll()).split('\n', Qt::SkipEmptyParts),
              QStringList({"0", "1", "2", "3"}));

    // hangs.sh never ends by itself, so the 3 s timeout has to stop it along with its child.
    const auto stopped = speech::runCommandVoice(
        voice("./hangs.sh {wav} " + dir.filePath("hung.pid"), 3), 0, QStringLiteral("Hello."));
    ASSERT_FALSE(stopped.ok());
    EXPECT_TRUE(stopped.error().contains("took longer than 3 s")) << stopped.error().toStdString();
    // On a busy machine the group may be ended before the script started its
    // child: then no pid was written and nothing was left.
    const QString hung = dir.filePath("hung.pid");
    EXPECT_TRUE(!QFile::exists(hung) || ended(hung));
}

TEST_F(CommandVoices, AWavLongerThanAPartIsRefusedFromItsHeader) {
    // A header that promises two gigabytes, on a sparse file: read whole it
    // would take the memory of the machine.
    QByteArray header = "RIFF\xff\xff\xff\x7f"
                        "WAVEfmt ";
    const char fmt[] = {16, 0, 0, 0,    1, 0, 1, 0, char(0x80), 0x3e,
                        0,  0, 0, 0x7d, 0, 0, 2, 0, 16,         0};
    // The refusal rests on the sizes this header promises, not on reading the data behind it.
    header += QByteArray(fmt, sizeof fmt) + "data" + QByteArray("\xd0\xff\xff\x7f", 4);
    QFile head(dir.filePath("head.wav"));
    ASSERT_TRUE(head.open(QIODevice::WriteOnly));
    head.write(header);
    head.close();
    // The script copies the header to {wav}, then truncate grows that copy without writing data.
    script("huge.sh", "cp \"$2\" \"$1\" && truncate -s 2147483600 \"$1\"");
    const auto samples = speech::runCommandVoice(
        voice("./huge.sh {wav} " + dir.filePath("head.wav")), 0, QStringLiteral("Hello."));
    ASSERT_FALSE(samples.ok());
    // Refused as longer than 10 minutes before the samples are read.
    EXPECT_TRUE(samples.error().contains("longer than 10 minutes"))
        << samples.error().toStdString();
}

TEST_F(CommandVoices, TimeoutsTooLongForTheClockAreCapped) {
    const struct {
        const char* value;
        int seconds;
    } cases[] = {{"60", 60},
                 {"2147483", 2147483},
                 {"2147484", speech::kMaxCommandTimeout},
                 {"99999999999999999999999", speech::kMaxCommandTimeout}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const auto v = speech::parseCommandVoice(
            QStringLiteral("Name=A\nLanguage=409\nSampleRate=16000\nCommand=x {wav}\nTimeout=%1\n")
                .arg(QString::fromUtf8(c.value)),
            "a.voice");
        ASSERT_TRUE(v.ok()) << v.error().toStdString();
        EXPECT_EQ(v->timeoutSeconds, c.seconds);
    }
    // Qt reads the digits before a NUL as the number: capped all the same.
    const QString nul = QStringLiteral("9999999") + QString(4, QChar(0)) + QStringLiteral("99999");
    const auto v = speech::parseCommandVoice(
        QStringLiteral("Name=A\nLanguage=409\nSampleRate=16000\nCommand=x {wav}\nTimeout=") + nul +
            QStringLiteral("\n"),
        "a.voice");
    ASSERT_TRUE(v.ok()) << v.error().toStdString();
    EXPECT_EQ(v->timeoutSeconds, speech::kMaxCommandTimeout);
}

TEST_F(CommandVoices, VoiceFilesOthersCanChangeAreRefusedAndATakenNameIsNamed) {
    // Writes a voice file readable and writable by its owner only.
    auto write = [](const QString& path, const QByteArray& name) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Name=" + name + "\nLanguage=409\nSampleRate=16000\nCommand=x {wav}\n");
        f.close();
        ASSERT_TRUE(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
    };
    const QString safe = dir.filePath("safe");
    const QString open = dir.filePath("open");
    QDir().mkpath(safe);
    QDir().mkpath(open);
    // open is writable by anyone, so every file in it is refused; safe is not.
    ASSERT_EQ(::chmod(QFile::encodeName(open).constData(), 0777), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(safe).constData(), 0755), 0);
    write(safe + "/good.voice", "Good");
    write(safe + "/writable.voice", "Writable");
    // writable.voice itself is then made writable by others.
    ASSERT_EQ(::chmod(QFile::encodeName(safe + "/writable.voice").constData(), 0666), 0);
    // twin.voice repeats Good's name and is refused as taken by good.voice.
    write(safe + "/twin.voice", "Good");
    write(open + "/inopen.voice", "In open");
    // Only root can give a file to another uid, so the foreign-owner case runs only as root.
    const bool root = ::geteuid() == 0;
    if (root) {
        write(safe + "/foreign.voice", "Foreign");
        ASSERT_EQ(::chown(QFile::encodeName(safe + "/foreign.voice").constData(), 65534, 65534), 0);
    }
    const speech::CommandVoices found = speech::readCommandVoices({safe, open});
    ASSERT_EQ(found.voices.size(), 1);
    EXPECT_EQ(found.voices[0].name, "Good");
    const QString problems = found.problems.join('\n');
    for (const QString& expected :
         {safe + "/writable.voice: not used: " + safe +
              "/writable.voice can be changed by other users (mode 666)",
          open + "/inopen.voice: not used: " + open + " can be changed by other users (mode 777)",
          safe + "/twin.voice: not used: the name \"Good\" is taken by " + safe + "/good.voice"}) {
        EXPECT_TRUE(problems.contains(expected)) << expected.toStdString() << "\n"
                                                 << problems.toStdString();
    }
    QStringList refused;
    // refused lists names with their reasons; twin.voice appears among the problems but not here.
    for (const auto& [name, reason] : found.refused) {
        refused << name;
    }
    EXPECT_EQ(refused, root ? QStringList({"Foreign", "Writable", "In open"})
                            : QStringList({"Writable", "In open"}));
    if (root) {
        EXPECT_TRUE(problems.contains("foreign.voice belongs to another user (uid 65534)"));
    }
}
