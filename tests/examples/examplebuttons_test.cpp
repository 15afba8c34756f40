// The main window's "S" and "M" buttons over a sample.db made by the test.
#include "lexiphon/app/ui/form6.h"
#include "lexiphon/app/ui/importpanel.h"
#include "tests/app/form1_fixture.h"
#include "tests/examples/lessontable.h"
#include "tests/examples/samplefixture.h"

#include "platform/sqlite/sqlite.h"
#include "tests/support/wordreads.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>

namespace {

// The sample.db holds one Longman row for apple and one extended sentence with an absolute audio
// path, and no audio files are made. start() runs after the file is written, so the window finds
// the database at once.
class ExampleButtons : public Form1Fixture {
  protected:
    void startWithExamples(const QList<QPair<QString, QString>>& words) {
        SampleRows rows;
        rows.longman = {{"apple", "An apple a day.", "l\\apple.mp3"}};
        rows.nce = {{"He looked up.", "/n/1.mp3", 1.5, 2.5, 1}};
        ASSERT_TRUE(succeeded(writeSampleDb(home.file("sample.db"), rows)));
        start(words);
    }
};

// PATH set for the life of the object.
class ScopedPath {
  public:
    // Keeps the value read at construction and puts it back in the destructor, so only launches
    // made inside the scope see the given PATH.
    explicit ScopedPath(const QByteArray& path) : old_(qgetenv("PATH")) { qputenv("PATH", path); }
    ~ScopedPath() { qputenv("PATH", old_); }

  private:
    QByteArray old_;
};

} // namespace

TEST_F(ExampleButtons, SearchFillsExamplesAndListsByDegreeFromTheFirstLine) {
    // Three words without examples; row 2 is made current before the search.
    startWithExamples({{"apple", ""}, {"look", ""}, {"pear", ""}});
    form->wordList().setCurrentRow(2);
    auto* search = named<QPushButton>(form.get(), "Command17");
    ASSERT_TRUE(search->isEnabled());
    search->click();
    // After the search, each line shows a number before the word, and the current row goes back to
    // 0.
    EXPECT_EQ(lines(), (QStringList{"3  pear", "2  look", "1  apple"}));
    EXPECT_EQ(form->wordList().currentRow(), 0);
    EXPECT_EQ(form->wordList().listQuery(), ListQuery::MatchAsc);
    EXPECT_EQ(form->wordList().listOrder(), ListOrder::WordAscending);
    EXPECT_EQ(named<QLabel>(form.get(), "Label16")->text(),
              QString::fromUtf8("为无例句单词查找例句，请稍候......"));
    EXPECT_FALSE(form->importPanel().isVisible());
    EXPECT_TRUE(search->isEnabled());
    // look gets "He looked up." although the sentence holds looked rather than look.
    EXPECT_EQ(readRecord(core->words(), 2)->sample, "He looked up.");
    EXPECT_EQ(readRecord(core->words(), 1)->matchclass, 1000);
    // What it found is said in the progress frame.
    auto* summary = named<QLabel>(form.get(), "RunSummary");
    EXPECT_FALSE(summary->isHidden());
    EXPECT_TRUE(summary->text().startsWith(QString::fromUtf8("例句：")))
        << summary->text().toStdString();
    // The tool tip counts the three words that had no examples.
    EXPECT_TRUE(summary->toolTip().startsWith(QString::fromUtf8("为 3 个无例句单词中的 ")))
        << summary->toolTip().toStdString();
}

// The main window's "M" and the voice settings dialog's "例句管理".
struct ManagerButton {
    // button is the object name within the chosen window. argument is what the script records, as
    // the argument count, a bar, then the first argument.
    const char* name;
    bool inDialog;
    const char* button;
    const char* argument;
};

class ManagerButtons : public ExampleButtons,
                       public ::testing::WithParamInterface<ManagerButton> {};

TEST_P(ManagerButtons, StartTheManagerWithTheirArgumentOrSayWhereTheyLooked) {
    const ManagerButton& b = GetParam();
    startWithExamples({});
    // inDialog picks the voice settings dialog instead of the main window.
    QWidget* window = b.inDialog ? static_cast<QWidget*>(&form->settingsDialog()) : form.get();
    auto* manage = named<QPushButton>(window, b.button);
    ASSERT_TRUE(manage->isEnabled());
    {
        // PATH points at a folder that does not exist, so no manager is found. The one prompt then
        // lists where it looked: the application folder, the home folder, then PATH.
        ScopedPath emptyPath(home.file("nowhere").toUtf8());
        manage->click();
    }
    const QString expected = QString::fromUtf8("未找到例句管理程序：") +
                             QCoreApplication::applicationDirPath() + "/phrasebox" +
                             QString::fromUtf8("、") + home.file("phrasebox") +
                             QString::fromUtf8("、PATH\n请手动运行例句库管理程序");
    ASSERT_EQ(prompts.records().size(), 1);
    EXPECT_EQ(prompts.records().first().title, QString::fromUtf8("问题"));
    EXPECT_EQ(prompts.records().first().text, expected);

    QFile script(home.file("phrasebox"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The script writes its argument count and first argument to a temporary file and then renames
    // it, so the .args file appears only when complete while the test polls for it.
    script.write(
        "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > \"$0.tmp\" && mv \"$0.tmp\" \"$0.args\"\n");
    script.close();
    script.setPermissions(script.permissions() | QFile::ExeOwner);
    manage->click();
    QFile args(home.file("phrasebox.args"));
    // Polls in 20 ms steps for up to 30 s until the script has written its file.
    for (QDeadlineTimer waited(30000); !args.exists() && !waited.hasExpired();) {
        QThread::msleep(20);
    }
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(args.readAll()), QString::fromUtf8(b.argument));
    // The launch that succeeds adds no prompt.
    EXPECT_EQ(prompts.records().size(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    MAndDialog, ManagerButtons,
    ::testing::Values(ManagerButton{"MainWindow", false, "Command19", "1|按例句管理"},
                      ManagerButton{"VoiceSettings", true, "Command9", "0|"}),
    [](const ::testing::TestParamInfo<ManagerButton>& param) { return param.param.name; });

TEST_F(ExampleButtons, TheVoiceSettingsStoreAnExistingRootFolderOnOk) {
    startWithExamples({});
    Form6& dialog = form->settingsDialog();
    auto* root = named<QLineEdit>(&dialog, "Text4");
    EXPECT_TRUE(root->isEnabled());
    EXPECT_TRUE(named<QPushButton>(&dialog, "Command8")->isEnabled());
    // The root box starts with the folder the example database reports.
    EXPECT_EQ(root->text(), core->samples().maindir());

    const QString voices = home.file("voices");
    ASSERT_TRUE(QDir().mkpath(voices));
    struct Step {
        QString typed;
        QString stored;
    };
    // A trailing separator is dropped; a folder that does not exist changes nothing.
    for (const Step& step : {Step{voices + "/", voices}, Step{home.file("missing"), voices}}) {
        root->setText(step.typed);
        // Command1 is OK. The first step stores voices without its trailing slash, and the second
        // leaves voices in place.
        named<QPushButton>(&dialog, "Command1")->click();
        EXPECT_EQ(core->samples().maindir(), step.stored) << step.typed.toStdString();
        EXPECT_EQ(core->settings().maindir, step.stored);
    }
    // A database opened anew from home reads voices, so OK writes the root into the file as well
    // as into the settings.
    SampleDb reread("reread");
    ASSERT_TRUE(reread.open(home.path()));
    EXPECT_EQ(reread.maindir(), voices);
}

TEST_F(ExampleButtons, AnExampleDatabaseMadeWhileTheWindowRunsIsOpenedWhenTheManagerEnds) {
    start({{"apple", ""}});
    auto* search = named<QPushButton>(form.get(), "Command17");
    auto* manage = named<QPushButton>(form.get(), "Command19");
    Form6& dialog = form->settingsDialog();
    auto* root = named<QLineEdit>(&dialog, "Text4");
    // No sample.db exists yet, so search, manage and the root box all start disabled.
    EXPECT_FALSE(search->isEnabled());
    EXPECT_FALSE(manage->isEnabled());
    EXPECT_FALSE(root->isEnabled());

    // A manager that makes sample.db and ends.
    SampleRows rows;
    rows.maindir = home.path();
    ASSERT_TRUE(succeeded(writeSampleDb(home.file("made.db"), rows)));
    QFile script(home.file("phrasebox"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The script waits a second, then renames made.db to sample.db in its own folder, which is
    // home.
    script.write(
        "#!/bin/sh\nsleep 1\nmv \"$(dirname \"$0\")/made.db\" \"$(dirname \"$0\")/sample.db\"\n");
    script.close();
    script.setPermissions(script.permissions() | QFile::ExeOwner);
    named<QPushButton>(&dialog, "Command9")->click();
    // Events are processed inside the wait so the window can notice the manager ending and open
    // the new file; the wait gives up after 30 s.
    for (QDeadlineTimer waited(30000); !search->isEnabled() && !waited.hasExpired();) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(20);
    }
    EXPECT_TRUE(search->isEnabled());
    EXPECT_TRUE(manage->isEnabled());
    EXPECT_TRUE(root->isEnabled());
    // The root box now shows the maindir that was stored in made.db.
    EXPECT_EQ(root->text(), home.path());
    EXPECT_TRUE(core->sampleDbReady());
    EXPECT_TRUE(prompts.records().isEmpty());
}

TEST_F(ExampleButtons, ActivatingTheWindowOpensANewExampleDatabaseAndReadsNewLessons) {
    start({{"look", ""}});
    auto* search = named<QPushButton>(form.get(), "Command17");
    ASSERT_FALSE(search->isEnabled());
    SampleRows rows;
    rows.books = {{1, "One", 0}};
    rows.nce = {{"Look at this.", "/n/1.mp3", 1.0, 2.0, 1}};
    // The database is written after start(), so only the activation below can find it.
    ASSERT_TRUE(succeeded(writeSampleDb(home.file("sample.db"), rows)));
    form->show();
    form->activateWindow();
    QCoreApplication::processEvents();
    ASSERT_TRUE(form->isActiveWindow());
    EXPECT_TRUE(search->isEnabled());
    // Only book 1 exists at this point, so the filter holds just 1.
    EXPECT_EQ(core->samples().BookFilter().books, QList<int>{1});

    // A lesson added meanwhile is searched from the next activation on.
    changeLessonTable(home.file("sample.db"), {"INSERT INTO book (id, name, NoSearch) VALUES "
                                               "(2, 'Two', 0)"});
    // Called directly, openNewSampleDb reads the lessons again and picks up book 2.
    form->openNewSampleDb();
    EXPECT_EQ(core->samples().BookFilter().books, (QList<int>{1, 2}));
}

TEST_F(ExampleButtons, ASampleDbThatIsNoExampleDatabaseIsSaidAndLeavesTheButtonsOff) {
    {
        // A valid SQLite file holding only a notes table. The connection closes at the end of the
        // block, before start() opens the file.
        sqlite::Connection other("other");
        ASSERT_TRUE(succeeded(other.open(home.file("sample.db"))));
        ASSERT_TRUE(succeeded(sqlite::exec(other.database(), "CREATE TABLE notes (text TEXT)")));
    }
    // The bytes are kept so the test can show at the end that nothing wrote to the file.
    const QByteArray before = fileContents(home.file("sample.db"));
    start({{"apple", ""}});
    // Said in Chinese, as the rest of the window.
    const QString why =
        home.file("sample.db") + QString::fromUtf8("不是例句库：这是别的数据库，其中没有例句表");
    ASSERT_EQ(prompts.records().size(), 1);
    EXPECT_EQ(prompts.records().first().title, QString::fromUtf8("例句库"));
    EXPECT_EQ(prompts.records().first().text,
              QString::fromUtf8("例句库不能使用，例句功能已关闭：\n") + why +
                  QString::fromUtf8("\n该文件未被改动。"));
    // The search, dots and manage buttons all stay disabled, and so does the settings dialog's
    // root box.
    for (const char* button : {"Command17", "Command10", "Command19"}) {
        EXPECT_FALSE(named<QPushButton>(form.get(), button)->isEnabled()) << button;
    }
    Form6& dialog = form->settingsDialog();
    EXPECT_FALSE(named<QLineEdit>(&dialog, "Text4")->isEnabled());

    // The lesson filter says why instead of calling the file missing.
    prompts.clear();
    named<QPushButton>(&dialog, "Command10")->click();
    EXPECT_EQ(prompts.messages(), QStringList{QString::fromUtf8("例句库不能使用：") + why});

    // Activating the window tries again without a word.
    prompts.clear();
    form->openNewSampleDb();
    EXPECT_FALSE(core->sampleDbReady());
    EXPECT_TRUE(prompts.records().isEmpty());
    // Neither the first open nor the retry changed a single byte of the file.
    EXPECT_EQ(fileContents(home.file("sample.db")), before);
}
