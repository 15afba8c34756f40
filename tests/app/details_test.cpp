#include "tests/app/form1_fixture.h"

#include "platform/textcodec/textcodec.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

namespace {
using Details = Form1Fixture;
}

TEST_F(Details, FirstLineIsShownAtStartup) {
    start(fruits());
    EXPECT_EQ(form->Text1->text(), QString("pear"));
    EXPECT_EQ(form->Text2->toPlainText(), QString::fromUtf8("梨"));
    EXPECT_EQ(form->Label17->text(), QString("0"));
    EXPECT_TRUE(form->tracking);
    EXPECT_FALSE(form->modified);
}

TEST_F(Details, SaveQuestionNamesTheEditedLine) {
    start(fruits());
    // No drops the edit.
    form->Text2->setPlainText("edited");
    EXPECT_TRUE(form->modified);
    prompts.queueAnswer(false);
    form->List1->setCurrentRow(1, QItemSelectionModel::NoUpdate);
    ASSERT_EQ(prompts.records().size(), 1);
    EXPECT_EQ(prompts.records()[0].text, QString::fromUtf8("单词：1  pear 已修改，是否保存修改？"));
    EXPECT_EQ(prompts.records()[0].title, QString::fromUtf8("确认"));
    EXPECT_EQ(form->Text1->text(), QString("apple"));
    EXPECT_EQ(form->worddb().record(1)->mean, QString::fromUtf8("梨"));
    // Yes stores it, then shows the clicked line.
    form->Text2->setPlainText(QString::fromUtf8("苹果（水果）"));
    prompts.queueAnswer(true);
    form->List1->setCurrentRow(2, QItemSelectionModel::NoUpdate);
    EXPECT_EQ(form->worddb().record(2)->mean, QString::fromUtf8("苹果（水果）"));
    EXPECT_EQ(form->Text1->text(), QString("cherry"));
    EXPECT_EQ(form->List1->currentRow(), 2);
}

TEST_F(Details, CtrlSStoresCleansAndChecksVoicePaths) {
    start(fruits());
    writeTestWav(home.file("apple.wav"), 0.2);
    QFile ogg(home.file("apple.ogg"));
    ASSERT_TRUE(ogg.open(QIODevice::WriteOnly));
    ogg.close();
    form->List1->setCurrentRow(1, QItemSelectionModel::NoUpdate);
    form->Text1->setText("app/le");
    form->Text4->setText(home.file("apple.ogg"));
    form->Text5->setText(home.file("apple.wav"));
    form->Text6->setText(home.file("missing.mp3"));
    form->Text9->setText("1.5s");
    QKeyEvent press(QEvent::KeyPress, Qt::Key_S, Qt::ControlModifier, "s");
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_S, Qt::ControlModifier, "s");
    form->show();
    form->Text2->setFocus();
    QApplication::sendEvent(form->Text2, &press);
    QApplication::sendEvent(form->Text2, &release);
    if (form->modified) { // no active window offscreen: use the button's action
        form->modify();
    }
    const auto stored = form->worddb().record(2);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->word, QString("app,le"));
    EXPECT_TRUE(stored->wordsound.isEmpty());
    EXPECT_EQ(stored->meansound, home.file("apple.wav"));
    EXPECT_TRUE(stored->samplesound.isEmpty());
    EXPECT_DOUBLE_EQ(stored->starttime, 1.5);
    EXPECT_EQ(stored->matchclass, 0);
    EXPECT_EQ(form->List1->item(1)->text(), QString("2  app,le"));
    EXPECT_FALSE(form->modified);
}

TEST_F(Details, MatchDegreeBecomes1000OnlyWithAnExample) {
    start(fruits());
    form->Text3->setPlainText("I eat a pear.");
    form->modify();
    EXPECT_EQ(form->worddb().record(1)->matchclass, 1000);
    EXPECT_EQ(form->Label17->text(), QString("1000"));
    WordRecord r = *form->worddb().record(2);
    r.matchclass = 37;
    form->worddb().saverecord(2, r);
    form->List1->setCurrentRow(1, QItemSelectionModel::NoUpdate);
    form->Text2->setPlainText("fruit");
    form->modify();
    EXPECT_EQ(form->worddb().record(2)->matchclass, 37);
}

TEST_F(Details, DeletingLastAndOnlyLines) {
    start(fruits());
    form->List1->setCurrentRow(3, QItemSelectionModel::NoUpdate);
    form->listKeyReleased(Qt::Key_Delete);
    EXPECT_EQ(form->List1->count(), 3);
    EXPECT_EQ(form->List1->currentRow(), 2);
    EXPECT_EQ(form->Text1->text(), QString("cherry"));
    EXPECT_EQ(form->worddb().nextid(), 4);
    for (int i = 0; i < 3; ++i) {
        form->listKeyReleased(Qt::Key_Delete);
    }
    EXPECT_EQ(form->List1->count(), 0);
    EXPECT_EQ(form->worddb().count(), 0);
    EXPECT_EQ(form->worddb().nextid(), 1);
}

TEST_F(Details, EditOfADeletedWordNeverLandsOnAnotherWord) {
    start(fruits());
    form->List1->setCurrentRow(1, QItemSelectionModel::NoUpdate);
    form->Text2->setPlainText("lost edit");
    form->listKeyReleased(Qt::Key_Delete);
    EXPECT_TRUE(prompts.records().isEmpty());
    for (const WordRecord& r : form->worddb().rows(ListQuery::Stored)) {
        EXPECT_NE(r.mean, QString("lost edit"));
    }
}

TEST_F(Details, DelAllAsksFirst) {
    start(fruits());
    prompts.queueAnswer(false);
    form->delAll();
    EXPECT_EQ(form->worddb().count(), 4);
    prompts.queueAnswer(true);
    form->delAll();
    EXPECT_EQ(form->worddb().count(), 0);
    EXPECT_EQ(form->List1->count(), 0);
    EXPECT_EQ(prompts.records().last().text, QString::fromUtf8("真的要删除全部单词吗？"));
    EXPECT_EQ(form->worddb().nextid(), 1);
}

TEST_F(Details, SaveTwiceAppendsTheListTwiceInGbk) {
    start(fruits());
    form->chooseSaveFile = [this](const QString&) { return home.file("out.txt"); };
    form->List1->setCurrentRow(0, QItemSelectionModel::NoUpdate);
    form->sortDown(Qt::NoModifier);
    form->exportList();
    form->exportList();
    QFile f(home.file("out.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString once =
        QString::fromUtf8("apple=苹果\r\nbanana=香蕉\r\ncherry=樱桃\r\npear=梨\r\n");
    EXPECT_EQ(f.readAll(), textcodec::toGbk(once + once));
    EXPECT_TRUE(form->Command6->isEnabled());
    EXPECT_TRUE(form->List1->isEnabled());
}

TEST_F(Details, PickingExampleAudioResetsTimes) {
    start(fruits());
    form->Text9->setText("2");
    form->Text10->setText("3");
    form->chooseOpenFile = [](const QString&) { return QString("/music/lesson1.MP3"); };
    form->pickVoiceFile(form->Text6);
    EXPECT_EQ(form->Text6->text(), QString("/music/lesson1.MP3"));
    EXPECT_EQ(form->Text9->text(), QString("0"));
    EXPECT_EQ(form->Text10->text(), QString("0"));
    form->chooseOpenFile = [](const QString&) { return QString("/music/a.ogg"); };
    form->pickVoiceFile(form->Text4);
    EXPECT_TRUE(form->Text4->text().isEmpty());
    EXPECT_TRUE(form->modified);
}
