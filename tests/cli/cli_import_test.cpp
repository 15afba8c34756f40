// "import" of spreadsheet lists: the summary of what the lines gave, UTF-16
// files, and a list without meanings refused before anything is stored.
#include "platform/textcodec/textcodec.h"
#include "tests/cli/clirunner.h"
#include "tests/support/testenv.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringEncoder>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

class CliImport : public ::testing::Test {
  protected:
    QString utf16File(const QString& name, const char* utf8) {
        const QString path = home_.file(name);
        writeFileContents(path,
                          QStringEncoder(QStringEncoder::Utf16LE,
                                         QStringEncoder::Flag::WriteBom)(QString::fromUtf8(utf8)));
        return path;
    }

    TestHome home_;
};

} // namespace

TEST_F(CliImport, AUtf16CsvIsImportedAndItsLinesCounted) {
    const QString csv = utf16File("words.csv", "单词,词意,例句\r\n"
                                               "apple,苹果,\"An apple, a day.\"\r\n"
                                               ",无词\r\n"
                                               "kiwi\r\n");
    const CliRun r = runCli({"import", csv});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(textcodec::splitLines(r.out),
              (QStringList{"imported 2 words, 2 in the list",
                           "lines: 1 with a meaning, 1 without a meaning, 2 skipped (one of them "
                           "the header row)"}));
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    EXPECT_EQ(textcodec::splitLines(runCli({"list", "--mode", "3"}).out),
              (QStringList{"1  apple=苹果", "2  kiwi="}));
}

// A spreadsheet saved as .csv but holding one column (or another separator
// than the three) gives no meaning: refused, with the columns it needs.
TEST_F(CliImport, ACsvWithoutMeaningsIsRefusedNamingTheColumns) {
    ASSERT_EQ(runCli({"add", "old"}).code, 0);
    const QByteArray before = fileContents(home_.file("word.db"));
    writeFileContents(home_.file("words.csv"), "apple|苹果\nbread|面包\n");
    const CliRun r = runCli({"import", home_.file("words.csv")});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    EXPECT_EQ(
        textcodec::splitLines(r.err),
        QStringList{"lexiphon-cli: import: " + home_.file("words.csv") +
                    ": no line gave a meaning; expected columns word, meaning, example (or "
                    "单词, 词意, 例句), separated by commas, tabs or semicolons; lines: 0 with "
                    "a meaning, 2 without a meaning, 0 skipped"});
    EXPECT_EQ(fileContents(home_.file("word.db")), before);
}

// The same lines in a TXT list import as they always did.
TEST_F(CliImport, CsvLinesInATxtListAreReadAsTxt) {
    writeFileContents(home_.file("words.txt"), "apple,苹果\nbread,面包\n");
    const CliRun r = runCli({"import", home_.file("words.txt")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(textcodec::splitLines(r.out).value(0), "imported 1 words, 1 in the list");
    EXPECT_EQ(runCli({"list", "--mode", "3"}).out, QStringLiteral("1  apple,苹果=bread,面包\n"));
}

TEST_F(CliImport, HelpNamesTheFormats) {
    const CliRun r = runCli({"import", "--help"});
    EXPECT_EQ(r.code, 0);
    for (const char* named : {"TXT", "GDS", "CSV", "TSV", "Anki", "#separator:", "单词, 词意, 例句",
                              "UTF-16", "GBK", "refused"}) {
        EXPECT_TRUE(r.out.contains(QString::fromUtf8(named))) << named;
    }
}

// A spreadsheet's "Text (tab delimited)" in GBK, saved as .txt, is read as TSV.
TEST_F(CliImport, ASpreadsheetsTabDelimitedTxtIsReadByItsColumns) {
    writeFileContents(home_.file("words.txt"),
                      textcodec::toGbk(QStringLiteral("单词\t词意\t例句\r\n"
                                                      "apple\t苹果\t\"An apple, a day.\"\r\n"
                                                      "kiwi\t\t\r\n")));
    const CliRun r = runCli({"import", home_.file("words.txt")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(textcodec::splitLines(r.out),
              (QStringList{"imported 2 words, 2 in the list",
                           "lines: 1 with a meaning, 1 without a meaning, 1 skipped (one of them "
                           "the header row)"}));
    EXPECT_EQ(
        runCli({"show", "1"}).out.split('\n').filter(QRegularExpression("^(word|mean|sample)=")),
        (QStringList{"word=apple", "mean=苹果", "sample=An apple, a day."}));
}

// The line of a quote never closed is named; the lines after it are read.
TEST_F(CliImport, AnUnclosedQuoteIsNamedByItsLine) {
    writeFileContents(home_.file("words.csv"), "apple,苹果\nbread,\"面包\ncat,猫\n");
    const CliRun r = runCli({"import", home_.file("words.csv")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(textcodec::splitLines(r.out).value(1),
              "lines: 2 with a meaning, 0 without a meaning, 1 skipped (line 2: its quote is not "
              "closed)");
}

// A FIFO is never opened (it would wait for a writer for ever), and a sparse
// file of 2 GB is never read: each is refused at once, nothing stored.
TEST_F(CliImport, AFifoOrAHugeFileIsRefusedAtOnce) {
    const QString fifo = home_.file("fifo.txt");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString huge = home_.file("huge.csv");
    {
        QFile f(huge);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.resize(qint64(2) << 30));
    }
    const struct {
        QString path;
        QString said;
    } cases[] = {
        {fifo, fifo + " is not a regular file (a FIFO)"},
        {huge, huge + " is too large for a word list (2.0 GB; a list holds at most 7999 words, "
                      "a file at most 8.0 MB)"},
    };
    for (const auto& c : cases) {
        const CliRun r = runCli({"import", c.path});
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(textcodec::splitLines(r.err), QStringList{"lexiphon-cli: import: " + c.said});
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    }
    EXPECT_EQ(runCli({"list"}).out, QString());
}
