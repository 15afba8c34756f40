// Bad input: a clear one-line error, exit status 1 (2 for usage errors) and
// the word database left as it was.
#include "platform/textcodec/textcodec.h"
#include "platform/version/version.h"
#include "tests/cli/clirunner.h"
#include "tests/support/testenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

class CliBadInput : public ::testing::Test {
  protected:
    void SetUp() override {
        home_.addLetters();
        ASSERT_TRUE(textcodec::writeTextFile(home_.file("words.txt"), "one=一\ntwo=二\n"));
        ASSERT_EQ(runCli({"import", home_.file("words.txt")}).code, 0);
        QByteArray blob;
        for (int i = 0; i < 4096; ++i) {
            blob.append(static_cast<char>(i % 256));
        }
        writeFile("blob.txt", blob);
        writeFile("plain", "a file, not a folder");
        writeFile("one-column.csv", "one\ntwo\n");
        // UTF-16 without its byte-order mark is no word list (with it, it is read).
        writeFile("utf16.txt", QByteArray("o\0n\0e\0=\0\x00\x4E", 10));
    }

    void writeFile(const QString& name, const QByteArray& bytes) {
        QFile f(home_.file(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // Runs the command and checks the failure and that word.db kept its bytes.
    void expectFailure(const QStringList& args, int code) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const QByteArray before = fileContents(home_.file("word.db"));
        const CliRun r = runCli(args);
        EXPECT_EQ(r.code, code);
        const QStringList lines = textcodec::splitLines(r.err);
        if (code == 1) {
            ASSERT_EQ(lines.size(), 1) << r.err.toStdString();
            EXPECT_FALSE(lines.first().trimmed().isEmpty());
            EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
        } else {
            EXPECT_FALSE(lines.isEmpty());
        }
        EXPECT_EQ(fileContents(home_.file("word.db")), before);
    }

    TestHome home_;
};

TEST_F(CliBadInput, FailuresLeaveTheWordsAlone) {
    const QList<QStringList> cases = {
        {"import", home_.file("missing.txt")},
        {"import", home_.file("blob.txt")},
        {"import", home_.file("one-column.csv")},
        {"import", home_.file("utf16.txt")},
        {"set", "NoSuchValue", "3"},
        {"get", "NoSuchValue"},
        {"show", "99"},
        {"delete", "99"},
        {"mark", "1", "99"}, // no mark is stored when one number is unknown
        {"unmark", "x"},
        {"generate", "--output", home_.file("plain/out")},
    };
    for (const QStringList& args : cases) {
        expectFailure(args, 1);
    }
    EXPECT_EQ(textcodec::splitLines(runCli({"list", "--mode", "3"}).out),
              (QStringList{"1  one=一", "2  two=二"}));
}

TEST_F(CliBadInput, UsageErrorsExitWithTwo) {
    const QList<QStringList> cases = {
        {},
        {"frobnicate"},
        {"show"},
        {"show", "1", "2"},
        {"sort", "sideways"},
        {"--yes", "--no", "list"},
        {"list", "--mode", "7"},
        {"generate", "--bogus"},
        {"say", "hello"}, // --out is required
    };
    for (const QStringList& args : cases) {
        expectFailure(args, 2);
    }
}

TEST_F(CliBadInput, HelpForTheToolAndEachCommand) {
    const CliRun tool = runCli({"--help"});
    EXPECT_EQ(tool.code, 0);
    EXPECT_TRUE(tool.out.contains("ListOrderMode"));
    const char* const commands[] = {"import", "add",      "list",   "show",   "delete",    "clear",
                                    "mark",   "unmark",   "sort",   "export", "generate",  "get",
                                    "set",    "settings", "voices", "say",    "make-index"};
    for (const char* command : commands) {
        SCOPED_TRACE(command);
        EXPECT_TRUE(tool.out.contains(QStringLiteral("\n  ") + command));
        const CliRun r = runCli({command, "--help"});
        EXPECT_EQ(r.code, 0);
        EXPECT_TRUE(r.out.startsWith(QStringLiteral("Usage: lexiphon-cli ") + command))
            << r.out.toStdString();
        EXPECT_FALSE(textcodec::splitLines(r.out).first().endsWith(' '));
    }
    // Chinese captions quoted in the summaries come out as written, in the
    // tool's help and in the command's own.
    const struct {
        const char* command;
        const char* caption;
    } quoted[] = {{"add-voice", "\"添　加\""}, {"check-index", "\"索引文件设置\""}};
    for (const auto& q : quoted) {
        SCOPED_TRACE(q.command);
        const QString caption = QString::fromUtf8(q.caption);
        EXPECT_TRUE(tool.out.contains(caption)) << tool.out.toStdString();
        EXPECT_TRUE(runCli({q.command, "--help"}).out.contains(caption));
    }
}

TEST(CliStartup, BrokenWordDatabaseIsReportedAndKept) {
    TestHome home;
    home.addLetters();
    QFile f(home.file("word.db"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray("this is not a database, ").repeated(100));
    f.close();
    const QByteArray before = fileContents(home.file("word.db"));
    const CliRun r = runCli({"list"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(textcodec::splitLines(r.err).size(), 1) << r.err.toStdString();
    EXPECT_TRUE(r.err.startsWith("Error: ")) << r.err.toStdString();
    EXPECT_EQ(fileContents(home.file("word.db")), before);
}

// Only a command that builds audio needs the letter recordings. The program
// runs from a folder of its own: beside the build's letters it would read them.
TEST(CliStartup, MissingLettersEndOnlyAGeneration) {
    TestHome home; // no letter/
    ASSERT_TRUE(QDir().mkpath(home.file("bin")));
    const QString cli = home.file("bin/lexiphon-cli");
    ASSERT_TRUE(QFile::copy(QStringLiteral(LEXIPHON_CLI), cli));
    EXPECT_EQ(runCliAt(cli, {"add", "solo"}).code, 0);
    EXPECT_EQ(runCliAt(cli, {"list"}).out, QString("1  solo\n"));
    const CliRun r = runCliAt(cli, {"generate"});
    EXPECT_EQ(r.code, 1);
    // A message is one line on the command line; lame is not named, the
    // in-process encoder needs none.
    EXPECT_EQ(textcodec::splitLines(r.err),
              QStringList{"Error: Can't find subdir /letter in " + home.path() +
                          " Missing: the letter recordings (looked in " + home.file("letter") +
                          ", " + home.file("bin/letter") + ", " +
                          home.file("share/lexiphon/letter") + ")"});
    EXPECT_FALSE(QFile::exists(home.file("output/solo.mp3")));
}

// A new portable folder ($LEXIPHON_HOME, empty) generates with the build's
// letters and the memory aids of the build's demo, and keeps none of them.
TEST(CliStartup, ANewPortableFolderReadsTheBuildsLettersAndMemoryAids) {
    TestHome home;
    ASSERT_EQ(runCli({"add", "umbrella", "--mean", "n. 伞"}).code, 0);
    const CliRun r = runCli({"generate"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains("lame")) << r.err.toStdString();
    const QString lrc = textcodec::fromGbk(fileContents(home.file("output/umbrella.lrc")));
    EXPECT_TRUE(lrc.contains(QStringLiteral("umbr(影子)+ella(小东西)"))) << lrc.toStdString();
    EXPECT_FALSE(QFileInfo::exists(home.file("letter")));
    EXPECT_FALSE(QFileInfo::exists(home.file("MemAid.db")));
}

TEST(CliStartup, VersionIsOneLineAndNeedsNoProgramFolder) {
    TestHome home; // no letter/: a command would fail
    const CliRun r = runCli({"--version"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, QStringLiteral("lexiphon-cli %1\n").arg(version::number()));
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(home.file("word.db")));
    EXPECT_TRUE(runCli({"--help"}).out.contains("--version"));
}

TEST(CliStartup, HomeOptionWinsOverTheEnvironment) {
    TestHome other;
    TestHome env; // made last, so $LEXIPHON_HOME names it
    other.addLetters();
    const CliRun r = runCli({"--home", other.path(), "add", "solo"});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(QFile::exists(other.file("word.db")));
    EXPECT_FALSE(QFile::exists(env.file("word.db")));
    // A run keeps its work files in the given folder's tmp/ too.
    const CliRun run = runCli({"--home", other.path(), "generate"});
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_TRUE(QFile::exists(other.file("output/solo.mp3")));
    EXPECT_FALSE(QFile::exists(env.file("tmp")));
}

} // namespace

TEST_F(CliBadInput, ControlCharactersArePrintedEscapedOnOneLine) {
    ASSERT_EQ(runCli({"add", "three", "--mean", QString("a\tb\r\nc\rd\x1b[31m")}).code, 0);
    const QStringList lines = textcodec::splitLines(runCli({"list", "--mode", "3"}).out);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines.last(), QString("3  three=a\\tb\\nc\\rd\\x1b[31m"));
}

// lame is asked for only when the Encoder setting chooses the program.
TEST(CliStartup, LameIsNeededOnlyWhenTheEncoderSettingChoosesIt) {
    const struct {
        const char* encoder;
        int code;
    } cases[] = {{"", 0}, {"internal", 0}, {"lame", 1}, {"/nonexistent/lame", 1}};
    const auto withoutLame = [] { ::setenv("PATH", "/nonexistent", 1); };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.encoder);
        TestHome home;
        home.addLetters();
        EXPECT_EQ(runCli({"set", "Encoder", c.encoder}).code, 0);
        EXPECT_EQ(runCli({"add", "solo"}, withoutLame).code, 0);
        const CliRun r = runCli({"generate"}, withoutLame);
        EXPECT_EQ(r.code, c.code) << r.err.toStdString();
        EXPECT_EQ(r.err.startsWith("Error: Can't find lame in "), c.code == 1)
            << r.err.toStdString();
    }
}
