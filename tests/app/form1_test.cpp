/*
 * Tests starting and closing the main window. It covers what a first start creates in the program
 * folder and which settings under kKey fill which controls. It checks how an old word list moves
 * into the data folder and what messages a missing letter folder or a broken word database give.
 * It also checks what closing stores, the fade-in steps, the Chinese standard dialogs and how
 * controls follow a grown window. Most tests build the window with the fixture's window() or
 * start(); a few build AppCore and Form1 themselves to start again on the same folder.
 */
#include "platform/folders/folders.h"
#include "platform/prompts/prompts.h"
#include "platform/prompts/ui/translations.h"
#include "platform/registry/registry.h"
#include "platform/sqlite/sqlite.h"
#include "tests/app/form1_fixture.h"
#include "tests/support/testenv.h"
#include "tests/support/wordreads.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <gtest/gtest.h>

namespace {
// The registry key the window reads its settings from and stores them under on close; start()
// fills the same key.
const QString kKey = QStringLiteral("Software\\Sonrel\\Lexiphon");
using Form1Startup = Form1Fixture;
using Form1Shutdown = Form1Fixture;
} // namespace

// Only the letter folder exists, so startup asks nothing and creates tmp, output and an empty
// word.db, with ids starting at 1.
TEST_F(Form1Startup, FreshProgramFolderGetsWorkFoldersAndEmptyDatabase) {
    home.addLetters();
    Form1& mainWindow = window();
    ASSERT_TRUE(mainWindow.startup());
    EXPECT_TRUE(prompts.records().isEmpty());
    EXPECT_TRUE(QFileInfo(home.file("tmp")).isDir());
    EXPECT_TRUE(QFileInfo(home.file("output")).isDir());
    EXPECT_TRUE(QFileInfo(home.file("word.db")).isFile());
    EXPECT_EQ(named<QListWidget>(&mainWindow, "List1")->count(), 0);
    EXPECT_EQ(core->words().nextid(), 1);
    // The output box points at the output folder just created.
    EXPECT_EQ(named<QLineEdit>(&mainWindow, "Text7")->text(), home.file("output"));
    // Design values on a first start.
    EXPECT_EQ(named<QLineEdit>(&mainWindow, "Text8")->text(), QString("25"));
    EXPECT_TRUE(named<QRadioButton>(&mainWindow, "Option1")->isChecked());
    EXPECT_TRUE(named<QCheckBox>(&mainWindow, "Check9")->isChecked());
    EXPECT_TRUE(named<QCheckBox>(&mainWindow, "Check10")->isChecked());
    EXPECT_FALSE(named<QCheckBox>(&mainWindow, "Check8")->isChecked());
    // No MemAid.db: the two memory-aid boxes are disabled.
    EXPECT_FALSE(named<QCheckBox>(&mainWindow, "Check11")->isEnabled());
    EXPECT_FALSE(named<QCheckBox>(&mainWindow, "Check12")->isEnabled());
    EXPECT_EQ(mainWindow.windowTitle(), QString("Lexiphon  (ver 3.0)"));
    // The empty list says where the words are kept.
    auto* emptyText = named<QLabel>(&mainWindow, "EmptyListText");
    // The empty-list text names the program folder and hides once a first word is added.
    EXPECT_TRUE(emptyText->text().contains(home.path()));
    EXPECT_FALSE(emptyText->isHidden());
    named<QLineEdit>(&mainWindow, "Text1")->setText("apple");
    named<QPushButton>(&mainWindow, "Command7")->click();
    EXPECT_EQ(named<QListWidget>(&mainWindow, "List1")->count(), 1);
    EXPECT_TRUE(emptyText->isHidden());
}

// Tab in each multi-line box moves the focus on and leaves the box's text as it was. The window is
// made active first so that focus can move.
TEST_F(Form1Startup, TabMovesOnFromEveryBoxAndTypesNoTab) {
    start({{"apple", "n. 苹果"}});
    form->show();
    QApplication::setActiveWindow(form.get());
    for (const char* name : {"Text2", "Text3", "Text13"}) {
        SCOPED_TRACE(name);
        auto* box = named<QTextEdit>(form.get(), name);
        const QString before = box->toPlainText();
        box->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), box);
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
        QApplication::sendEvent(box, &tab);
        EXPECT_NE(QApplication::focusWidget(), box);
        EXPECT_EQ(box->toPlainText(), before);
    }
}

// A word list that an older version kept beside the program is offered for
// moving into the data folder once; the data folder's own list is never replaced.
TEST_F(Form1Startup, AnOldWordListBesideTheProgramMovesIntoTheDataFolder) {
    // XDG_DATA_HOME points at a temporary folder so that folders::dataFolder resolves inside it.
    // The old value is put back at the end.
    QTemporaryDir xdg;
    const QByteArray oldData = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", xdg.path().toUtf8());
    const QString data = folders::dataFolder();
    ASSERT_TRUE(QDir().mkpath(data));
    // The old list is made beside the test executable. The test requires none to be there
    // beforehand and removes it at the end.
    const QString old = QCoreApplication::applicationDirPath() + "/word.db";
    ASSERT_FALSE(QFileInfo::exists(old));
    {
        WordDb seed("old-list");
        ASSERT_TRUE(succeeded(seed.open(old)));
        WordRecord r;
        r.word = "kept";
        ASSERT_TRUE(succeeded(seed.append(r, false)));
    }
    home.addLetters();
    // The letter folder is moved into the data folder so that a start over the data folder finds
    // it.
    ASSERT_TRUE(QDir().rename(home.file("letter"), data + "/letter"));
    // The window starts twice with the same old list. No leaves the old file in place and the data
    // folder empty. Yes moves it in, so its one word shows as "1  kept" and the old file is gone.
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes);
        prompts.queueAnswer(yes);
        core = std::make_unique<AppCore>(registry, prompts, data, AppCore::Front::Window);
        form = std::make_unique<Form1>(*core);
        ASSERT_TRUE(form->startup());
        EXPECT_EQ(prompts.records().last().kind, ScriptedPrompts::Kind::YesNo);
        EXPECT_EQ(lines(), yes ? QStringList{"1  kept"} : QStringList{});
        EXPECT_EQ(QFileInfo::exists(old), !yes);
        form.reset();
        core.reset();
        QFile::remove(data + "/word.db"); // the next start offers it again
    }
    QFile::remove(old);
    qputenv("XDG_DATA_HOME", oldData);
}

// A word table that lost a column cannot be read: the window says so, keeps
// the list it shows, and a window started on it shows no words.
TEST_F(Form1Startup, AWordTableLackingAColumnIsSaidAndTheListKept) {
    // The column is dropped through a second connection while the window runs. The next read, here
    // from sortDown, gives one message naming the missing column, and the list shown stays as it
    // was.
    start(fruits());
    const QStringList shown = lines();
    {
        sqlite::Connection other("other");
        ASSERT_TRUE(succeeded(other.open(home.file("word.db"))));
        ASSERT_TRUE(succeeded(sqlite::exec(other.database(), "ALTER TABLE word DROP COLUMN mean")));
    }
    const QStringList said{
        QString::fromUtf8("无法读取单词表：the word table has no column \"mean\"")};
    named<QListWidget>(form.get(), "List1")->setCurrentRow(0, QItemSelectionModel::NoUpdate);
    form->wordList().sortDown(Qt::NoModifier);
    EXPECT_EQ(prompts.messages(), said);
    EXPECT_EQ(lines(), shown);

    // A fresh window still starts on the broken table, gives the same message and shows no words.
    prompts.clear();
    form.reset();
    core.reset();
    ASSERT_TRUE(window().startup());
    EXPECT_EQ(prompts.messages(), said);
    EXPECT_TRUE(lines().isEmpty());
}

// Without addLetters there is no letter folder, so startup fails with one Error prompt naming the
// program folder and the letter folders searched. word.db is never created.
TEST_F(Form1Startup, MissingLetterFolderEndsTheProgramWithTheMessage) {
    Form1& mainWindow = window();
    EXPECT_FALSE(mainWindow.startup());
    ASSERT_EQ(prompts.records().size(), 1);
    EXPECT_EQ(prompts.records()[0].title, QString("Error"));
    EXPECT_EQ(prompts.records()[0].text, "Can't find subdir /letter in " +
                                             QDir(home.path()).absolutePath() +
                                             QString::fromUtf8("\n缺少：字母录音（查找位置：") +
                                             folders::letterFolders(home.path()).join(", ") +
                                             QString::fromUtf8("）"));
    EXPECT_FALSE(QFileInfo(home.file("word.db")).exists());
}

// DispMode 2 checks Option2 and makes the list show meanings instead of words. DispMouse 0
// unchecks Check9 and disables Check10, and a MergeNum of 0 is shown as 1.
TEST_F(Form1Startup, StoredSettingsFillTheControlsAndListShowsMeanings) {
    home.addLetters();
    ASSERT_TRUE(succeeded(registry.writeText(kKey, "DispMode", "2")));
    ASSERT_TRUE(succeeded(registry.writeText(kKey, "DispMouse", "0")));
    ASSERT_TRUE(succeeded(registry.writeText(kKey, "MergeNum", "0")));
    {
        WordDb db("seed");
        ASSERT_TRUE(succeeded(db.open(home.file("word.db"))));
        WordRecord r;
        r.word = "apple";
        r.mean = QString::fromUtf8("苹果");
        EXPECT_TRUE(succeeded(db.append(r, false)));
    }
    Form1& mainWindow = window();
    ASSERT_TRUE(mainWindow.startup());
    EXPECT_TRUE(named<QRadioButton>(&mainWindow, "Option2")->isChecked());
    ASSERT_EQ(named<QListWidget>(&mainWindow, "List1")->count(), 1);
    EXPECT_EQ(named<QListWidget>(&mainWindow, "List1")->item(0)->text(),
              QString::fromUtf8("1  苹果"));
    EXPECT_FALSE(named<QCheckBox>(&mainWindow, "Check9")->isChecked());
    EXPECT_FALSE(named<QCheckBox>(&mainWindow, "Check10")->isEnabled());
    EXPECT_EQ(named<QLineEdit>(&mainWindow, "Text8")->text(), QString("1"));
    EXPECT_TRUE(prompts.records().isEmpty());
}

// Closing stores the row marks and eight settings. The second row, selected in the list, gets
// selected 1 and the first row 0. Text8's 7 is stored as MergeNum and Option2 as DispMode 2.
TEST_F(Form1Shutdown, StoresTheEightValuesAndTheMarks) {
    home.addLetters();
    ASSERT_TRUE(succeeded(registry.writeText(kKey, "WordSelect", "2")));
    {
        Form1& mainWindow = window();
        ASSERT_TRUE(mainWindow.startup());
        WordRecord r;
        r.word = "apple";
        EXPECT_TRUE(succeeded(core->words().append(r, false)));
        r.word = "pear";
        EXPECT_TRUE(succeeded(core->words().append(r, false)));
        // The words were appended straight to the database, so listword refreshes the list before
        // a row is selected.
        mainWindow.wordList().listword();
        named<QListWidget>(&mainWindow, "List1")->item(1)->setSelected(true);
        named<QCheckBox>(&mainWindow, "Check1")->setChecked(false);
        named<QCheckBox>(&mainWindow, "Check4")->setChecked(false);
        named<QLineEdit>(&mainWindow, "Text8")->setText("7");
        named<QRadioButton>(&mainWindow, "Option2")->setChecked(true);
        mainWindow.close();
        EXPECT_EQ(readRecord(core->words(), 2)->selected, 1);
        EXPECT_EQ(readRecord(core->words(), 1)->selected, 0);
    }
    const QList<QPair<const char*, const char*>> expected = {
        {"Spell", "0"}, {"MemAid", "1"}, {"MemRoot", "1"},  {"Sample", "1"},
        {"Mean", "1"},  {"WLC", "0"},    {"MergeNum", "7"}, {"DispMode", "2"}};
    for (const auto& [name, value] : expected) {
        // A value never written reads as "<missing>", which fails the check and names the setting.
        EXPECT_EQ(registry.readText(kKey, name).value_or("<missing>"), QString(value)) << name;
    }
}

// A file of 2048 'z' bytes is not a database. Startup fails with one message naming the file, and
// the file is left untouched at 2048 bytes.
TEST_F(Form1Startup, UnreadableWordDatabaseIsReportedAndKept) {
    home.addLetters();
    QFile junk(home.file("word.db"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(2048, 'z'));
    junk.close();
    Form1& mainWindow = window();
    EXPECT_FALSE(mainWindow.startup());
    ASSERT_EQ(prompts.messages().size(), 1);
    EXPECT_TRUE(prompts.messages()[0].contains(home.file("word.db")));
    EXPECT_EQ(QFileInfo(home.file("word.db")).size(), 2048);
}

// The window starts at alpha 150, and a 100 ms timer adds 20 each tick: 150, 170, 190, 210, 230,
// 250. The step from 250 would give 270, so it is capped at 255. That makes six ticks in all,
// after which the timer is stopped.
TEST_F(Form1Startup, FadesInFrom150ToOpaqueInSixTicks) {
    home.addLetters();
    Form1& mainWindow = window();
    ASSERT_TRUE(mainWindow.startup());
    EXPECT_EQ(mainWindow.alphalevel(), 150);
    auto* fade = mainWindow.findChild<QTimer*>("Timer1");
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->interval(), 100);
    // The timer's ticks are delivered here one by one, as its own timer event,
    // so the steps do not depend on how fast the machine runs them.
    QList<int> levels{mainWindow.alphalevel()};
    // The limit of 20 readings keeps the loop finite if the timer never stops.
    while (fade->isActive() && levels.size() < 20) {
        QTimerEvent tick(fade->timerId());
        QCoreApplication::sendEvent(fade, &tick);
        levels << mainWindow.alphalevel();
    }
    EXPECT_FALSE(fade->isActive());
    EXPECT_EQ(levels, (QList<int>{150, 170, 190, 210, 230, 250, 255}));
}

// Once the translations are installed, Qt's own Yes and Open texts come back in Chinese, checked
// by their first character.
TEST(StandardDialogs, SpeakChineseOnceQtsTranslationsAreInstalled) {
    ASSERT_TRUE(installChineseQtTranslations(*QCoreApplication::instance()));
    EXPECT_TRUE(QCoreApplication::translate("QPlatformTheme", "&Yes").startsWith(u'是'));
    EXPECT_TRUE(QCoreApplication::translate("QPlatformTheme", "Open").startsWith(u'打'));
}

// The window opens at its old size, the smallest it takes; grown, the list
// takes a third of the width and all of the height, the detail boxes the rest
// of the width and the height above the run's controls.
TEST_F(Form1Startup, TheListAndTheBoxesFollowAGrownWindow) {
    start(fruits());
    form->show();
    // The window opens at 673 by 442, which is also its minimum size, and it may grow wider.
    EXPECT_EQ(form->size(), QSize(673, 442));
    EXPECT_EQ(form->minimumSize(), form->size());
    EXPECT_GT(form->maximumWidth(), 673);
    // at gives a control's rectangle in the window's coordinates, so controls inside nested
    // widgets compare alike.
    auto at = [this](const char* name) {
        QWidget* w = named<QWidget>(form.get(), name);
        return QRect(w->mapTo(form.get(), QPoint(0, 0)), w->size());
    };
    const char* const names[] = {"List1",    "Text1",    "Text2", "Text3", "Command3",
                                 "Command6", "Command1", "Text7", "Check6"};
    QList<QRect> before;
    for (const char* name : names) {
        before << at(name);
    }
    // Growing by 300 by 200 splits the width as 100 to the list and 200 to the boxes. The height
    // goes 200 to the list and 100 each to Text2 and Text3. processEvents lets the layout apply
    // before measuring.
    form->resize(673 + 300, 442 + 200);
    QCoreApplication::processEvents();
    QList<QRect> after;
    for (const char* name : names) {
        after << at(name);
    }
    // List1: wider by a third, taller by all.
    EXPECT_EQ(after[0].size(), before[0].size() + QSize(100, 200));
    // The word box: wider by the rest; the meaning and the example share the height.
    EXPECT_EQ(after[1].size(), before[1].size() + QSize(200, 0));
    EXPECT_EQ(after[2].size(), before[2].size() + QSize(200, 100));
    EXPECT_EQ(after[3].size(), before[3].size() + QSize(200, 100));
    // The word's "T" keeps to the right of its box; Load goes down with the list.
    EXPECT_EQ(after[4].topLeft(), before[4].topLeft() + QPoint(300, 0));
    EXPECT_EQ(after[5].topLeft(), before[5].topLeft() + QPoint(0, 200));
    // "Do!" and the output folder stay at the bottom, the box wider.
    EXPECT_EQ(after[6].topLeft(), before[6].topLeft() + QPoint(300, 200));
    EXPECT_EQ(after[7].size(), before[7].size() + QSize(200, 0));
    // Check6 moves right by the list's 100 and down by the full 200.
    EXPECT_EQ(after[8].topLeft(), before[8].topLeft() + QPoint(100, 200));
    // No control ends up outside the grown window.
    for (const QRect& r : after) {
        EXPECT_TRUE(form->rect().contains(r));
    }
}
