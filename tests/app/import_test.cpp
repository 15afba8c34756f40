/*
 * Tests the main window's import of word-list files. Each test starts the fixture's form with a
 * seed list, writes a list file into the temporary home, replaces the open-file dialog with a
 * lambda that returns that path, then calls loadClicked or offerImport. The results are read back
 * through the numbered list lines, the stored word count, the prompts the window raised, and which
 * named widgets are enabled or visible. The refusal and failure cases check that the shown lines
 * and the stored count stay exactly as they were before the load.
 */
#include "tests/app/form1_fixture.h"

#include "lexiphon/wordstore/importlist.h"
#include "platform/sqlite/sqlite.h"
#include "platform/textcodec/textcodec.h"
#include "tests/support/wordreads.h"

#include <QFile>
#include <QGroupBox>
#include <QPushButton>
#include <QTimer>
#include <sys/stat.h>

namespace {
using Load = Form1Fixture;
}

// Seeds one word, imports two more and checks the list numbering, the list order reset, the stored
// count and which controls are enabled afterwards.
TEST_F(Load, ImportRelistsByMatchDegreeAndEnablesTheControls) {
    start({{"zebra", QString::fromUtf8("斑马")}});
    // The list uses "word=meaning" lines with CRLF endings; apple's meaning also carries an
    // example after "--".
    ASSERT_TRUE(textcodec::writeTextFile(
        home.file("list.txt"),
        QString::fromUtf8("cat=n. 猫\r\napple=n. 苹果--I eat an apple.\r\n")));
    form->fileDialogs().open = [this](const QString&, const QString&, const QString&) {
        return home.file("list.txt");
    };
    // Shift on sortRight switches the list to SortKey order first, so the later check shows that
    // the import itself resets the order.
    form->wordList().sortRight(Qt::ShiftModifier);
    EXPECT_EQ(form->wordList().listOrder(), ListOrder::SortKey);
    form->loadClicked();
    // Numbers are word ids: zebra keeps 1, and cat and apple take 2 and 3 in file order, giving 3
    // stored words in all.
    EXPECT_EQ(lines(), (QStringList{"1  zebra", "2  cat", "3  apple"}));
    EXPECT_EQ(form->wordList().listOrder(), ListOrder::WordAscending);
    EXPECT_EQ(readCount(core->words()), 3);
    for (const char* name :
         {"Command6", "Command7", "Command8", "Command9", "Command14", "Command15", "Command16",
          "Command12", "Command2", "Command1", "Frame1", "List1"}) {
        EXPECT_TRUE(named<QWidget>(form.get(), name)->isEnabled()) << name;
    }
    EXPECT_FALSE(
        named<QPushButton>(form.get(), "Command17")->isEnabled()); // no example database here
    // After the import the details pane reports tracking() as true again.
    EXPECT_TRUE(form->details().tracking());
}

TEST_F(Load, ThePanelHidesAndLocksTheDetailsWhileTheWordsAreStored) {
    start(fruits());
    ASSERT_TRUE(
        textcodec::writeTextFile(home.file("list.txt"), QString::fromUtf8("cat=n. 猫\r\n")));
    form->fileDialogs().open = [this](const QString&, const QString&, const QString&) {
        return home.file("list.txt");
    };
    // The form must be shown, or panel->isVisible() would be false even while the import runs.
    form->show();
    auto* panel = named<QWidget>(form.get(), "ImportPanel");
    // Stays false unless the timer callback ran during loadClicked, so the check after the load
    // proves the callback saw the panel mid-import.
    bool seen = false;
    // Runs while the import lets window events through.
    QTimer::singleShot(0, form.get(), [&] {
        seen = panel->isVisible();
        EXPECT_TRUE(panel->autoFillBackground());
        for (const char* name : {"Text1", "Text2", "Text3", "Command7", "Command8"}) {
            EXPECT_FALSE(named<QWidget>(form.get(), name)->isEnabled()) << name;
        }
    });
    form->loadClicked();
    EXPECT_TRUE(seen);
    // Once loadClicked returns, the text fields locked during storing are enabled again.
    EXPECT_TRUE(named<QWidget>(form.get(), "Text1")->isEnabled());
}

// A list that cannot be counted stores nothing: the window says why and keeps
// what it shows.
TEST_F(Load, AListThatCannotBeCountedIsSaidAndNothingStored) {
    start(fruits());
    const QStringList shown = lines();
    {
        // A second, separately named connection drops the word table behind the form's back; the
        // inner scope closes it before the load runs.
        sqlite::Connection other("other");
        ASSERT_TRUE(succeeded(other.open(home.file("word.db"))));
        ASSERT_TRUE(succeeded(sqlite::exec(other.database(), "DROP TABLE word")));
    }
    ASSERT_TRUE(
        textcodec::writeTextFile(home.file("list.txt"), QString::fromUtf8("cat=n. 猫\r\n")));
    form->fileDialogs().open = [this](const QString&, const QString&, const QString&) {
        return home.file("list.txt");
    };
    form->loadClicked();
    // Exactly one message is expected, and it must start with the "cannot read the word table"
    // text.
    ASSERT_EQ(prompts.messages().size(), 1);
    EXPECT_TRUE(prompts.messages().first().startsWith(QString::fromUtf8("无法读取单词表：")))
        << prompts.messages().first().toStdString();
    // The lines captured before the failed load are still what the list shows.
    EXPECT_EQ(lines(), shown);
    EXPECT_TRUE(named<QWidget>(form.get(), "List1")->isEnabled());
}

// An empty path from the dialog means the user cancelled: the 4 seeded fruits stay and no prompt
// of any kind is raised.
TEST_F(Load, CancelledDialogChangesNothing) {
    start(fruits());
    form->fileDialogs().open = [](const QString&, const QString&, const QString&) {
        return QString();
    };
    form->loadClicked();
    EXPECT_EQ(readCount(core->words()), 4);
    EXPECT_TRUE(prompts.records().isEmpty());
}

TEST_F(Load, TheDialogOffersEveryWordListFormat) {
    start(fruits());
    QString offered;
    // Captures the filter argument and returns an empty path, so the test reads the offered
    // formats without importing anything.
    form->fileDialogs().open = [&](const QString&, const QString& filter, const QString&) {
        offered = filter;
        return QString();
    };
    form->loadClicked();
    // ";;" is the separator between entries in a Qt file-dialog filter string.
    const QStringList filters = offered.split(QStringLiteral(";;"));
    ASSERT_FALSE(filters.isEmpty());
    // The first filter, the one the dialog starts with, shows every format.
    for (const char* pattern : {"*.txt", "*.gds", "*.csv", "*.tsv"}) {
        EXPECT_TRUE(filters.first().contains(pattern)) << pattern;
    }
    EXPECT_TRUE(offered.contains("CSV or TSV")) << offered.toStdString();
    EXPECT_TRUE(offered.contains("Anki")) << offered.toStdString();
}

// A spreadsheet list is stored; when lines gave no word or no meaning the
// window says how many, in Chinese. A clean list (its header included) says
// nothing.
TEST_F(Load, ACsvListIsStoredAndWhatItsLinesGaveIsSaid) {
    start({{"zebra", QString::fromUtf8("斑马")}});
    writeFileContents(home.file("clean.csv"), "word,meaning\r\ncat,猫\r\n");
    writeFileContents(home.file("rough.tsv"), "dog\t狗\r\n\t无词\r\nemu\r\n");
    QString path = home.file("clean.csv");
    form->fileDialogs().open = [&](const QString&, const QString&, const QString&) { return path; };
    form->loadClicked();
    // The header line "word,meaning" is not counted or stored, so the clean file raises no prompt
    // and only adds cat.
    EXPECT_TRUE(prompts.records().isEmpty());

    path = home.file("rough.tsv");
    form->loadClicked();
    // In rough.tsv "dog\t狗" has word and meaning, "\t无词" has no word and is skipped, and "emu" has
    // a word with no meaning: 2 words are imported, matching the counts in the message.
    EXPECT_EQ(lines(), (QStringList{"1  zebra", "2  cat", "3  dog", "4  emu"}));
    ASSERT_EQ(prompts.records().size(), 1);
    EXPECT_EQ(prompts.records()[0].title, QStringLiteral("单词导入"));
    EXPECT_EQ(prompts.records()[0].text,
              QStringLiteral("导入了 2 个单词。文件中 1 行有单词和词意，1 行有单词但没有词意，"
                             "1 行没有单词，已跳过。"));
}

// A .csv whose lines are split by "|" yields no meaning column; the load is refused with one box,
// and the count stays at 4 and Command6 stays enabled.
TEST_F(Load, ACsvWithoutMeaningsIsRefusedInABoxAndNothingStored) {
    start(fruits());
    const QStringList shown = lines();
    writeFileContents(home.file("words.csv"), "apple|苹果\r\nbread|面包\r\n");
    form->fileDialogs().open = [this](const QString&, const QString&, const QString&) {
        return home.file("words.csv");
    };
    form->loadClicked();
    ASSERT_EQ(prompts.records().size(), 1);
    EXPECT_EQ(prompts.records()[0].text, importRefusedText(home.file("words.csv")));
    EXPECT_EQ(prompts.records()[0].title, QStringLiteral("单词导入"));
    EXPECT_EQ(readCount(core->words()), 4);
    EXPECT_EQ(lines(), shown);
    EXPECT_TRUE(named<QWidget>(form.get(), "Command6")->isEnabled());
}

// A file the file manager hands the program is imported after a Yes; a No or
// a file that is not there changes nothing.
TEST_F(Load, AFileOpenedFromTheFileManagerIsOfferedForImport) {
    start({{"zebra", QString::fromUtf8("斑马")}});
    writeFileContents(home.file("unit 1.csv"), "word,meaning\r\ncat,猫\r\n");
    // The first question is answered No, so the file is not imported and only zebra is listed.
    prompts.queueAnswer(false);
    form->offerImport(home.file("unit 1.csv"));
    ASSERT_EQ(prompts.records().size(), 1);
    EXPECT_EQ(prompts.records()[0].text,
              QStringLiteral("要把 %1 中的单词导入单词表吗？").arg(home.file("unit 1.csv")));
    EXPECT_EQ(lines(), (QStringList{"1  zebra"}));

    // The same file answered Yes adds cat as word 2.
    prompts.queueAnswer(true);
    form->offerImport(home.file("unit 1.csv"));
    EXPECT_EQ(lines(), (QStringList{"1  zebra", "2  cat"}));

    prompts.clear();
    // A file that does not exist raises the not-found message as the only record, and the list is
    // unchanged.
    form->offerImport(home.file("gone.gds"));
    ASSERT_EQ(prompts.records().size(), 1);
    EXPECT_EQ(prompts.records()[0].text,
              QStringLiteral("找不到单词文件：") + home.file("gone.gds"));
    EXPECT_EQ(lines(), (QStringList{"1  zebra", "2  cat"}));

    // A FIFO is not offered: the question would end in a wait for ever.
    prompts.clear();
    // mkfifo creates a named pipe with owner read/write permissions; it is not a regular file, and
    // that is what the message names.
    ASSERT_EQ(::mkfifo(QFile::encodeName(home.file("fifo.csv")).constData(), 0600), 0);
    form->offerImport(home.file("fifo.csv"));
    ASSERT_EQ(prompts.records().size(), 1);
    EXPECT_EQ(prompts.records()[0].text,
              QStringLiteral("不是普通文件，不能作为单词文件导入：") + home.file("fifo.csv"));
}

// Load of a FIFO or a file too large says which, stores nothing and leaves
// the window usable.
TEST_F(Load, AFileThatIsNoWordListIsRefusedByWhatItIs) {
    // Both refusals are driven through loadClicked, one after the other, and their messages must
    // come in that order.
    start(fruits());
    const QStringList shown = lines();
    ASSERT_EQ(::mkfifo(QFile::encodeName(home.file("fifo.txt")).constData(), 0600), 0);
    {
        QFile big(home.file("big.txt"));
        // resize to qint64(2) << 30 bytes makes a 2 GiB file, which the message reports as "2.0
        // GB" against the 8.0 MB limit.
        ASSERT_TRUE(big.open(QIODevice::WriteOnly) && big.resize(qint64(2) << 30));
    }
    const QStringList said = {
        QStringLiteral("不是普通文件，不能作为单词文件导入：") + home.file("fifo.txt"),
        QStringLiteral("单词文件太大（2.0 GB），不能导入：%1\n"
                       "一个单词表最多 7999 个单词，单词文件不能超过 8.0 MB。")
            .arg(home.file("big.txt")),
    };
    for (const QString& file : {home.file("fifo.txt"), home.file("big.txt")}) {
        // The lambda captures file by value, so it keeps its path after the loop variable is gone.
        form->fileDialogs().open = [file](const QString&, const QString&, const QString&) {
            return file;
        };
        form->loadClicked();
    }
    EXPECT_EQ(prompts.messages(), said);
    EXPECT_EQ(lines(), shown);
    EXPECT_TRUE(named<QWidget>(form.get(), "Command6")->isEnabled());
    // The import panel must be hidden again after each refusal.
    EXPECT_FALSE(named<QWidget>(form.get(), "ImportPanel")->isVisible());
}

// A spreadsheet's tab-delimited text saved as .txt gives its columns.
TEST_F(Load, ATabDelimitedTxtGivesItsColumns) {
    start({});
    writeFileContents(
        home.file("unit 1.txt"),
        textcodec::toGbk(QStringLiteral("单词\t词意\t例句\r\napple\t苹果\tAn apple.\r\n")));
    form->fileDialogs().open = [this](const QString&, const QString&, const QString&) {
        return home.file("unit 1.txt");
    };
    form->loadClicked();
    EXPECT_EQ(lines(), QStringList{"1  apple"});
    // No message at all is expected; on failure the messages are printed joined by newlines.
    EXPECT_TRUE(prompts.messages().isEmpty()) << prompts.messages().join('\n').toStdString();
}
