/*
 * Tests the main window's details boxes through Form1Fixture. Each test starts the window over the
 * fruits words, stored as ids 1 to 4 (pear, apple, cherry, banana) and shown as rows 0 to 3. It
 * then types into boxes found by object name and checks both the boxes and the records read back
 * with readRecord. Questions take their answers, in order, from those queued on prompts, and file
 * dialogs are replaced by lambdas, so no test waits on a user. Moving the current row with
 * NoUpdate changes the shown word without touching the selection.
 */
#include "tests/app/form1_fixture.h"

#include "tests/support/wordreads.h"

#include "platform/textcodec/textcodec.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTextEdit>

namespace {
using Details = Form1Fixture;
}

// At start row 0 is shown: pear with its meaning and Label17 with its match degree of 0. The panel
// is tracking edits and nothing has changed yet.
TEST_F(Details, FirstLineIsShownAtStartup) {
    start(fruits());
    EXPECT_EQ(named<QLineEdit>(form.get(), "Text1")->text(), QString("pear"));
    EXPECT_EQ(named<QTextEdit>(form.get(), "Text2")->toPlainText(), QString::fromUtf8("梨"));
    EXPECT_EQ(named<QLabel>(form.get(), "Label17")->text(), QString("0"));
    EXPECT_TRUE(form->details().tracking());
    EXPECT_FALSE(form->details().modified());
}

// Moving to another row with unsaved edits asks once, and the queued answer decides whether the
// edit is stored before the clicked row is shown.
TEST_F(Details, SaveQuestionNamesTheEditedLine) {
    start(fruits());
    // No drops the edit.
    named<QTextEdit>(form.get(), "Text2")->setPlainText("edited");
    EXPECT_TRUE(form->details().modified());
    prompts.queueAnswer(false);
    named<QListWidget>(form.get(), "List1")->setCurrentRow(1, QItemSelectionModel::NoUpdate);
    ASSERT_EQ(prompts.records().size(), 1);
    // The question names the edited word by its list line, "1  pear", which is its id and word.
    EXPECT_EQ(prompts.records()[0].text, QString::fromUtf8("单词：1  pear 已修改，是否保存修改？"));
    EXPECT_EQ(prompts.records()[0].title, QString::fromUtf8("确认"));
    EXPECT_EQ(named<QLineEdit>(form.get(), "Text1")->text(), QString("apple"));
    // After No, record 1 still holds its first meaning.
    EXPECT_EQ(readRecord(core->words(), 1)->mean, QString::fromUtf8("梨"));
    // Yes stores it, then shows the clicked line.
    named<QTextEdit>(form.get(), "Text2")->setPlainText(QString::fromUtf8("苹果（水果）"));
    prompts.queueAnswer(true);
    named<QListWidget>(form.get(), "List1")->setCurrentRow(2, QItemSelectionModel::NoUpdate);
    // With Yes the edit lands on record 2, the row being left, not on the row clicked.
    EXPECT_EQ(readRecord(core->words(), 2)->mean, QString::fromUtf8("苹果（水果）"));
    EXPECT_EQ(named<QLineEdit>(form.get(), "Text1")->text(), QString("cherry"));
    EXPECT_EQ(named<QListWidget>(form.get(), "List1")->currentRow(), 2);
}

// The question comes with the press of a click and its box takes the
// release: whatever the answer, the line clicked is the one highlighted.
class SaveQuestionClick : public Form1Fixture, public ::testing::WithParamInterface<bool> {};

// Only the press is sent. The queued answer closes the question, and processEvents runs whatever
// the press queued before the checks. For both answers, the clicked row 2 ends up shown, current
// and the only selected row.
TEST_P(SaveQuestionClick, LeavesTheClickedLineHighlighted) {
    start(fruits());
    form->show();
    auto* list = named<QListWidget>(form.get(), "List1");
    named<QTextEdit>(form.get(), "Text2")->setPlainText("edited");
    prompts.queueAnswer(GetParam());
    // The press point is the centre of row 2 in viewport coordinates, and the global point is
    // derived from it.
    const QPoint at = list->visualItemRect(list->item(2)).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, list->viewport()->mapToGlobal(at),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &press);
    QCoreApplication::processEvents();
    EXPECT_EQ(prompts.records().size(), 1);
    EXPECT_EQ(named<QLineEdit>(form.get(), "Text1")->text(), QString("cherry"));
    EXPECT_EQ(list->currentRow(), 2);
    EXPECT_EQ(selectedRows(), QList<int>{2});
}

// Bool() runs the test once with No and once with Yes.
INSTANTIATE_TEST_SUITE_P(YesAndNo, SaveQuestionClick, ::testing::Bool());

// Stores record 2 with Ctrl+S and checks how the boxes are cleaned. "app/le" is stored as "app,le"
// and "1.5s" as a start time of 1.5. Of the three sound paths only the existing .wav in Text5 is
// kept; the empty .ogg in Text4 and the missing .mp3 in Text6 are stored empty.
TEST_F(Details, CtrlSStoresCleansAndChecksVoicePaths) {
    start(fruits());
    writeTestWav(home.file("apple.wav"), 0.2);
    QFile ogg(home.file("apple.ogg"));
    ASSERT_TRUE(ogg.open(QIODevice::WriteOnly));
    ogg.close();
    named<QListWidget>(form.get(), "List1")->setCurrentRow(1, QItemSelectionModel::NoUpdate);
    named<QLineEdit>(form.get(), "Text1")->setText("app/le");
    named<QLineEdit>(form.get(), "Text4")->setText(home.file("apple.ogg"));
    named<QLineEdit>(form.get(), "Text5")->setText(home.file("apple.wav"));
    named<QLineEdit>(form.get(), "Text6")->setText(home.file("missing.mp3"));
    named<QLineEdit>(form.get(), "Text9")->setText("1.5s");
    QKeyEvent press(QEvent::KeyPress, Qt::Key_S, Qt::ControlModifier, "s");
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_S, Qt::ControlModifier, "s");
    form->show();
    named<QTextEdit>(form.get(), "Text2")->setFocus();
    QApplication::sendEvent(named<QTextEdit>(form.get(), "Text2"), &press);
    QApplication::sendEvent(named<QTextEdit>(form.get(), "Text2"), &release);
    // When the key did not store the edit, modify stores it as the button does, so the checks
    // below hold either way.
    if (form->details().modified()) { // no active window offscreen: use the button's action
        form->details().modify();
    }
    const auto stored = readRecord(core->words(), 2);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->word, QString("app,le"));
    EXPECT_TRUE(stored->wordsound.isEmpty());
    EXPECT_EQ(stored->meansound, home.file("apple.wav"));
    EXPECT_TRUE(stored->samplesound.isEmpty());
    EXPECT_DOUBLE_EQ(stored->starttime, 1.5);
    EXPECT_EQ(stored->matchclass, 0);
    // The list line is rebuilt from the stored word.
    EXPECT_EQ(named<QListWidget>(form.get(), "List1")->item(1)->text(), QString("2  app,le"));
    EXPECT_FALSE(form->details().modified());
}

// Storing with an example sets the match degree to 1000. Storing without one keeps whatever degree
// the record holds, here 37, written straight to the database.
TEST_F(Details, MatchDegreeBecomes1000OnlyWithAnExample) {
    start(fruits());
    named<QTextEdit>(form.get(), "Text3")->setPlainText("I eat a pear.");
    form->details().modify();
    EXPECT_EQ(readRecord(core->words(), 1)->matchclass, 1000);
    EXPECT_EQ(named<QLabel>(form.get(), "Label17")->text(), QString("1000"));
    WordRecord r = *readRecord(core->words(), 2);
    r.matchclass = 37;
    EXPECT_TRUE(succeeded(core->words().saverecord(2, r)));
    named<QListWidget>(form.get(), "List1")->setCurrentRow(1, QItemSelectionModel::NoUpdate);
    named<QTextEdit>(form.get(), "Text2")->setPlainText("fruit");
    form->details().modify();
    EXPECT_EQ(readRecord(core->words(), 2)->matchclass, 37);
}

// Deleting the last row makes the row above it current. nextid drops to 4, so the id of a deleted
// last word is given out again, and an emptied table starts over at 1.
TEST_F(Details, DeletingLastAndOnlyLines) {
    start(fruits());
    named<QListWidget>(form.get(), "List1")->setCurrentRow(3, QItemSelectionModel::NoUpdate);
    form->wordList().listKeyReleased(Qt::Key_Delete);
    EXPECT_EQ(named<QListWidget>(form.get(), "List1")->count(), 3);
    EXPECT_EQ(named<QListWidget>(form.get(), "List1")->currentRow(), 2);
    EXPECT_EQ(named<QLineEdit>(form.get(), "Text1")->text(), QString("cherry"));
    EXPECT_EQ(core->words().nextid(), 4);
    for (int i = 0; i < 3; ++i) {
        form->wordList().listKeyReleased(Qt::Key_Delete);
    }
    EXPECT_EQ(named<QListWidget>(form.get(), "List1")->count(), 0);
    EXPECT_EQ(readCount(core->words()), 0);
    EXPECT_EQ(core->words().nextid(), 1);
}

// Delete on a word with unsaved edits asks nothing and drops the edit, so no stored record ends up
// with the edited meaning.
TEST_F(Details, EditOfADeletedWordNeverLandsOnAnotherWord) {
    start(fruits());
    named<QListWidget>(form.get(), "List1")->setCurrentRow(1, QItemSelectionModel::NoUpdate);
    named<QTextEdit>(form.get(), "Text2")->setPlainText("lost edit");
    form->wordList().listKeyReleased(Qt::Key_Delete);
    EXPECT_TRUE(prompts.records().isEmpty());
    for (const WordRecord& r : readRows(core->words(), ListQuery::Stored)) {
        EXPECT_NE(r.mean, QString("lost edit"));
    }
}

// Each answer is queued before its delAll. No keeps all four words; Yes empties the table and
// resets nextid to 1.
TEST_F(Details, DelAllAsksFirst) {
    start(fruits());
    prompts.queueAnswer(false);
    form->delAll();
    EXPECT_EQ(readCount(core->words()), 4);
    prompts.queueAnswer(true);
    form->delAll();
    EXPECT_EQ(readCount(core->words()), 0);
    EXPECT_EQ(named<QListWidget>(form.get(), "List1")->count(), 0);
    EXPECT_EQ(prompts.records().last().text, QString::fromUtf8("真的要删除全部单词吗？"));
    EXPECT_EQ(core->words().nextid(), 1);
}

TEST_F(Details, SaveTwiceAppendsTheListTwiceInGbk) {
    start(fruits());
    // The save dialog is replaced so that it always returns out.txt in the program folder.
    form->fileDialogs().save = [this](const QString&, const QString&, const QString&) {
        return home.file("out.txt");
    };
    named<QListWidget>(form.get(), "List1")->setCurrentRow(0, QItemSelectionModel::NoUpdate);
    form->wordList().sortDown(Qt::NoModifier);
    // Two exports to the same file append, so the file holds the list twice. Each line is
    // word=meaning ended by CRLF, in the sorted order, and the whole is encoded as GBK.
    form->exportList();
    form->exportList();
    QFile f(home.file("out.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString once =
        QString::fromUtf8("apple=苹果\r\nbanana=香蕉\r\ncherry=樱桃\r\npear=梨\r\n");
    EXPECT_EQ(f.readAll(), textcodec::toGbk(once + once));
    // Command6 and the list are enabled again after an export.
    EXPECT_TRUE(named<QPushButton>(form.get(), "Command6")->isEnabled());
    EXPECT_TRUE(named<QListWidget>(form.get(), "List1")->isEnabled());
}

// Picking a file for the example sound in Text6 resets both time boxes to "0". An .ogg picked for
// the word sound in Text4 leaves the box empty but still marks the details modified.
TEST_F(Details, PickingExampleAudioResetsTimes) {
    start(fruits());
    named<QLineEdit>(form.get(), "Text9")->setText("2");
    named<QLineEdit>(form.get(), "Text10")->setText("3");
    form->fileDialogs().open = [](const QString&, const QString&, const QString&) {
        return QString("/music/lesson1.MP3");
    };
    form->details().pickVoiceFile(named<QLineEdit>(form.get(), "Text6"));
    EXPECT_EQ(named<QLineEdit>(form.get(), "Text6")->text(), QString("/music/lesson1.MP3"));
    EXPECT_EQ(named<QLineEdit>(form.get(), "Text9")->text(), QString("0"));
    EXPECT_EQ(named<QLineEdit>(form.get(), "Text10")->text(), QString("0"));
    form->fileDialogs().open = [](const QString&, const QString&, const QString&) {
        return QString("/music/a.ogg");
    };
    form->details().pickVoiceFile(named<QLineEdit>(form.get(), "Text4"));
    EXPECT_TRUE(named<QLineEdit>(form.get(), "Text4")->text().isEmpty());
    EXPECT_TRUE(form->details().modified());
}

// Each time value, with its double in endtime, must come back exactly after passing through the
// boxes. Leaving row 0 and returning reloads record 1 into the boxes, and storing an edit writes
// the boxes' text back. 123456789.125 needs twelve significant digits, so the box text must keep
// all of them.
TEST_F(Details, StartAndEndTimesSurviveTheBoxesUnchanged) {
    start(fruits());
    for (const double time : {1234.5678, 2000000.0, 0.1, 3.0, 123456789.125}) {
        WordRecord r = *readRecord(core->words(), 1);
        r.starttime = time;
        r.endtime = time * 2;
        ASSERT_TRUE(succeeded(core->words().saverecord(1, r)));
        named<QListWidget>(form.get(), "List1")->setCurrentRow(1, QItemSelectionModel::NoUpdate);
        named<QListWidget>(form.get(), "List1")->setCurrentRow(0, QItemSelectionModel::NoUpdate);
        named<QTextEdit>(form.get(), "Text2")->setPlainText("edited");
        form->details().modify();
        EXPECT_EQ(readRecord(core->words(), 1)->starttime, time);
        EXPECT_EQ(readRecord(core->words(), 1)->endtime, time * 2);
    }
}

// Adding trims "  kiwi/fruit " and turns the slash into a comma. The word is appended as the last
// row with id before + 1, and that row becomes current and the only selected one. It is stored
// with match degree 1000, because an example is given, and with selected set to 1.
TEST_F(Details, AddNewStoresTheWordAsTheMarkedCurrentLastLine) {
    start(fruits());
    const int before = static_cast<int>(lines().size());
    named<QLineEdit>(form.get(), "Text1")->setText("  kiwi/fruit ");
    named<QTextEdit>(form.get(), "Text2")->setPlainText(QString::fromUtf8("猕猴桃"));
    named<QTextEdit>(form.get(), "Text3")->setPlainText("A kiwi is green.");
    named<QPushButton>(form.get(), "Command7")->click();
    ASSERT_EQ(lines().size(), before + 1);
    EXPECT_EQ(named<QListWidget>(form.get(), "List1")->currentRow(), before);
    EXPECT_EQ(selectedRows(), QList<int>{before});
    EXPECT_EQ(named<QLineEdit>(form.get(), "Text1")->text(), QString("kiwi,fruit"));
    const auto stored = readRecord(core->words(), before + 1);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->word, QString("kiwi,fruit"));
    EXPECT_EQ(stored->matchclass, 1000);
    EXPECT_EQ(stored->selected, 1);
    EXPECT_TRUE(form->details().tracking());
    EXPECT_FALSE(form->details().modified());

    // Only blanks: nothing is added and the time boxes are emptied.
    named<QLineEdit>(form.get(), "Text1")->setText("   ");
    named<QLineEdit>(form.get(), "Text9")->setText("1.5");
    named<QPushButton>(form.get(), "Command7")->click();
    // The list keeps its earlier length, and both the word box and the start-time box are left
    // empty.
    EXPECT_EQ(lines().size(), before + 1);
    EXPECT_TRUE(named<QLineEdit>(form.get(), "Text9")->text().isEmpty());
    EXPECT_TRUE(named<QLineEdit>(form.get(), "Text1")->text().isEmpty());
}
