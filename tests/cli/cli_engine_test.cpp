// Sonrel's commands: the index check with its repair, and the engine values.
#include "tests/cli/clirunner.h"
#include "tests/support/testenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// ASSERT inside a void helper returns only from the helper; the calling test goes on.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// The index must start with "[word]": a bare one needs repair. Repair happens only with --yes or
// --repair, and a missing file or an existing .bak fails even then.
TEST(CliCheckIndex, ExitCodes) {
    TestHome home;
    const QString index = home.file("word.idx");
    const QByteArray bare = "apple=a.wav\r\n";
    const struct {
        const char* name;
        QByteArray bytes; // "-": no file
        bool backup;      // word.idx.bak is in the way
        QStringList options;
        int code;
    } cases[] = {
        {"passes", "[word]\r\napple=a.wav\r\n", false, {}, 0},
        {"missing", "-", false, {"--yes"}, 1},
        {"declined by default", bare, false, {}, 1},
        {"declined", bare, false, {"--no"}, 1},
        {"repaired by --yes", bare, false, {"--yes"}, 0},
        {"repaired by --repair", bare, false, {"--repair"}, 0},
        {"backup in the way", bare, true, {"--repair"}, 1},
    };
    for (const auto& c : cases) {
        // Both files are removed first so that each case starts from nothing.
        QFile::remove(index);
        QFile::remove(index + ".bak");
        if (c.bytes != "-") {
            writeFile(index, c.bytes);
        }
        if (c.backup) {
            writeFile(index + ".bak", "older");
        }
        const CliRun r = runCli(QStringList{"check-index"} + c.options + QStringList{index});
        EXPECT_EQ(r.code, c.code) << c.name << "\n" << r.err.toStdString();
    }
    // No path, or two paths, is a usage error with code 2.
    EXPECT_EQ(runCli({"check-index"}).code, 2);
    EXPECT_EQ(runCli({"check-index", "a", "b"}).code, 2);
}

TEST(CliCheckIndex, AFailedRewritePutsTheOldIndexBack) {
    TestHome home;
    const QString index = home.file("word.idx");
    // The old index is 4000 bytes with one CR LF at offset 100. The limit of 4004 bytes stops the
    // rewrite, which adds the 8-byte "[word]\r\n" header.
    const QByteArray old = QByteArray(4000, 'x').replace(100, 2, "\r\n");
    writeFile(index, old);
    // The new index is a little larger than the old one: the size limit stops it.
    const CliRun r = runCli({"check-index", "--yes", index}, fileSizeLimit(old.size() + 4));
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(QString::fromUtf8("原索引文件已恢复"))) << r.err.toStdString();
    // The old bytes are back in place, and no .bak is left.
    EXPECT_EQ(fileContents(index), old);
    EXPECT_FALSE(QFile::exists(index + ".bak"));
}

// An index far larger than the memory the check may take is read a piece
// at a time: the program's address space is limited to a few times what the
// check of a small index needs, and to less than the index takes parsed.
TEST(CliCheckIndex, ALargeIndexIsCheckedAndRepairedInLittleMemory) {
#if defined(__SANITIZE_ADDRESS__)
    // Under AddressSanitizer the address-space limit would stop the program before the check even
    // starts.
    GTEST_SKIP() << "AddressSanitizer reserves far more address space than the limit allows";
#endif
    TestHome home;
    const QString index = home.file("word.idx");
    const QString bare = home.file("bare.idx");
    {
        // Both files get the same entries, and only one gets the header, so one passes the check
        // and the other needs repair.
        QFile withHeader(index);
        QFile without(bare);
        ASSERT_TRUE(withHeader.open(QIODevice::WriteOnly) && without.open(QIODevice::WriteOnly));
        withHeader.write("[word]\r\n");
        // 40 MB of entries, CR LF ended: parsed whole they take ten times that.
        QByteArray lines;
        for (int i = 0; i < 1'000'000; ++i) {
            // For i = 42 the line is "word0000042=D:\voice\42\word0000042.wav" with CR LF: the
            // number padded to seven digits, and the folder i % 97.
            lines += QStringLiteral("word%1=D:\\voice\\%2\\word%1.wav\r\n")
                         .arg(i, 7, 10, QLatin1Char('0'))
                         .arg(i % 97)
                         .toLatin1();
            // Writing about 1 MB at a time keeps the test's own memory small.
            if (lines.size() > 1'000'000) {
                ASSERT_EQ(withHeader.write(lines), lines.size());
                ASSERT_EQ(without.write(lines), lines.size());
                lines.clear();
            }
        }
        ASSERT_EQ(withHeader.write(lines), lines.size());
        ASSERT_EQ(without.write(lines), lines.size());
    }
    // This returns a child-process modifier that sets both the soft and the hard address-space
    // limit to the given bytes.
    const auto addressSpace = [](rlim_t bytes) {
        return [bytes] {
            const rlimit limit{bytes, bytes};
            setrlimit(RLIMIT_AS, &limit);
        };
    };
    // 320 << 20 is 320 MiB.
    constexpr rlim_t kLimit = 320u << 20;
    const CliRun checked = runCli({"check-index", index}, addressSpace(kLimit));
    EXPECT_EQ(checked.code, 0) << checked.err.toStdString();

    // The repair runs under the same limit as the check.
    const CliRun repaired = runCli({"check-index", "--repair", bare}, addressSpace(kLimit));
    EXPECT_EQ(repaired.code, 0) << repaired.err.toStdString();
    // Every old line is CR LF ended: the new index is the header and the old bytes.
    const QByteArray old = fileContents(bare + ".bak");
    EXPECT_GT(old.size(), 30'000'000);
    // The repaired index is the header followed by the old bytes, which are kept in the .bak.
    EXPECT_TRUE(fileContents(bare) == "[word]\r\n" + old);
}

TEST(CliEngine, ReadsAndWritesWithSonrelsRules) {
    TestHome home;
    // Without arguments every engine value is listed as name=value, a tab and "default"; Mute's
    // default is one space.
    const CliRun list = runCli({"engine"});
    EXPECT_EQ(list.code, 0);
    EXPECT_TRUE(list.out.contains("TTS=1\tdefault\n")) << list.out.toStdString();
    EXPECT_TRUE(list.out.contains("Mute= \tdefault\n"));

    // A failed read or write leaves stdout empty; reading a name prints only its value, and
    // writing one prints name=value.
    const struct {
        QStringList args;
        int code;
        QString out; // the whole of stdout, when given
    } cases[] = {
        {{"TTS", "0"}, 0, "TTS=0\n"},
        {{"tts"}, 0, "0\n"},
        {{"TTS", "yes"}, 1, ""},
        {{"SpeakTimes", "5"}, 0, "SpeakTimes=5\n"},
        {{"SpeakTimes", "6"}, 1, ""},
        {{"DefaultTTSRate", "-10"}, 0, "DefaultTTSRate=-10\n"},
        {{"DefaultTTSRate", "11"}, 1, ""},
        {{"DefaultTokenId", "x"}, 1, ""},
        {{"Mute", "2"}, 0, "Mute=2\n"},
        {{"DVOICE", "4"}, 1, ""},
        {{"VOICE2", "no such voice"}, 1, ""},
        {{"Nothing"}, 1, ""},
        {{"TTS", "1", "2"}, 2, ""},
    };
    // The cases run in order against one home, so TTS stays 0 from the first case on.
    for (const auto& c : cases) {
        const CliRun r = runCli(QStringList{"engine"} + c.args);
        EXPECT_EQ(r.code, c.code) << c.args.join(' ').toStdString() << "\n" << r.err.toStdString();
        EXPECT_EQ(r.out, c.out) << c.args.join(' ').toStdString();
    }
    // REAL off too: stored, with the warning.
    const CliRun bothOff = runCli({"engine", "REAL", "0"});
    // REAL 0 with TTS already 0 is still stored, with a warning on stderr.
    EXPECT_EQ(bothOff.code, 0);
    EXPECT_TRUE(bothOff.err.contains(QString::fromUtf8("Sonrel将不会发音")))
        << bothOff.err.toStdString();
}

TEST(CliEngine, VoiceNamesBecomeMarkup) {
    TestHome home;
    const CliRun voices = runCli({"voices"});
    ASSERT_EQ(voices.code, 0) << voices.err.toStdString();
    // The first field of the first voices line is an installed voice name.
    const QString voice = voices.out.section('\t', 0, 0);
    ASSERT_EQ(runCli({"engine", "Mute", "1"}).code, 0);
    // With Mute 1 the stored VOICE1 is built from the Mute value and the voice name.
    const CliRun r = runCli({"engine", "VOICE1", voice});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "VOICE1= ,<volume level=\"0\">P<volume level=\"100\"><voice required=\"name=" +
                         voice + "\"><volume level=\"0\">\n");
    // Voice stores and reads back the plain name.
    ASSERT_EQ(runCli({"engine", "Voice", voice}).code, 0);
    EXPECT_EQ(runCli({"engine", "Voice"}).out, voice + "\n");
}

// espeak-ng as a program that writes a WAV: speak.sh in the folder.
void writeSpeakScript(const QString& folder) {
    QDir().mkpath(folder);
    QFile script(folder + "/speak.sh");
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The script runs espeak-ng, reading text from stdin and writing a WAV to its first argument.
    // Only the owner may read, write and run it.
    script.write("#!/bin/sh\nexec espeak-ng --stdin -w \"$1\"\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace

TEST(CliVoices, TheEnginesVoicesAndACommandVoiceOfTheProgramFolder) {
    TestHome home;
    writeSpeakScript(home.file("voices"));
    QFile voice(home.file("voices/test.voice"));
    ASSERT_TRUE(voice.open(QIODevice::WriteOnly));
    // A voice file sets Name, Language, SampleRate and Command; the voices list shows the name, a
    // tab and the language.
    voice.write("# espeak-ng as a program\nName=Test voice (English)\nLanguage=409\n"
                "SampleRate=22050\nCommand=./speak.sh {wav}\n");
    voice.close();
    QFile broken(home.file("voices/broken.voice"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // Broken.voice has no Language, so it gives a warning on stderr and is not listed.
    broken.write("Name=Broken\n");
    broken.close();

    const CliRun voices = runCli({"voices"});
    EXPECT_EQ(voices.code, 0);
    for (const char* line :
         {"eSpeak English (America)\t409\n", "Festival slt HTS (English, US female)\t409\n",
          "Flite rms (English, US male)\t409\n", "Test voice (English)\t409\n",
          "eSpeak Chinese (Mandarin)\t804\n"}) {
        EXPECT_TRUE(voices.out.contains(line)) << line << voices.out.toStdString();
    }
    EXPECT_TRUE(
        voices.err.contains("warning: " + home.file("voices/broken.voice") + ": no Language"))
        << voices.err.toStdString();

    // Nothing stored: the clearest voice is the English voice.
    EXPECT_EQ(runCli({"get", "VOICE1"}).out, "Festival slt HTS (English, US female)\n");
    // Each voice, including the command voice, must produce a WAV of more than 16000 bytes for
    // mixed English and Chinese text.
    for (const char* name : {"Test voice (English)", "Festival slt HTS (English, US female)",
                             "Flite awb (English, Scottish male)"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(runCli({"set", "VOICE1", name}).code, 0);
        const CliRun said =
            runCli({"say", "--out", home.file("said.wav"), "Good morning. 早上好。"});
        EXPECT_EQ(said.code, 0) << said.err.toStdString();
        EXPECT_GT(QFileInfo(home.file("said.wav")).size(), 16000);
    }
}

// --home names the folder whose voices/ holds the command voices; a voice
// file others can change is named and not used, and a stored voice of its
// name gives way to another voice with a warning.
TEST(CliVoices, CommandVoicesOfTheHomeGivenAndLooseFilesRefused) {
    TestHome home;
    QTemporaryDir other;
    writeSpeakScript(other.filePath("voices"));
    const QString file = other.filePath("voices/loose.voice");
    QFile voice(file);
    ASSERT_TRUE(voice.open(QIODevice::WriteOnly));
    voice.write("Name=Loose voice\nLanguage=409\nSampleRate=22050\nCommand=./speak.sh {wav}\n");
    voice.close();
    // Mode 0600: only the owner can change the file, so the voice is listed under --home.
    ASSERT_TRUE(voice.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
    const QStringList atHome = {"--home", other.path()};

    const CliRun listed = runCli(atHome + QStringList{"voices"});
    EXPECT_TRUE(listed.out.contains("Loose voice\t409\n")) << listed.out.toStdString();
    // Without --home the command voice of the other folder is not found.
    EXPECT_FALSE(runCli({"voices"}).out.contains("Loose voice"));
    ASSERT_EQ(runCli(atHome + QStringList{"set", "VOICE1", "Loose voice"}).code, 0);

    // At mode 0666 the file is named on stderr and not used. A stored VOICE1 of its name gives way
    // to another voice, with a warning that carries the same reason, and say still succeeds.
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0666), 0);
    const CliRun refused = runCli(atHome + QStringList{"voices"});
    EXPECT_FALSE(refused.out.contains("Loose voice"));
    const QString reason = file + " can be changed by other users (mode 666)";
    EXPECT_TRUE(refused.err.contains(file + ": not used: " + reason)) << refused.err.toStdString();
    const CliRun said =
        runCli(atHome + QStringList{"say", "--out", home.file("said.wav"), "Good morning."});
    EXPECT_EQ(said.code, 0) << said.err.toStdString();
    EXPECT_TRUE(said.err.contains(QString::fromUtf8("语音“Loose voice”未被使用：") + reason))
        << said.err.toStdString();
    EXPECT_GT(QFileInfo(home.file("said.wav")).size(), 16000);
}
