#include "tests/app/form1_fixture.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTextEdit>

namespace {
using DoRun = Form1Fixture;
}

TEST_F(DoRun, EmptyListChangesNothing) {
    start({}, {{"Sequence", "5"}});
    form->doClicked();
    EXPECT_EQ(form->Label8->text(), QString("(Waiting)"));
    EXPECT_TRUE(QDir(home.file("output")).entryList(QDir::Files).isEmpty());
}

TEST_F(DoRun, WritesGroupsAndRestoresTheControls) {
    start({{"cat", QString::fromUtf8("n. 猫")},
           {"dog", QString::fromUtf8("n. 狗")},
           {"sun", QString::fromUtf8("n. 太阳")}},
          {{"Sample", "0"}});
    form->Text8->setText("2");
    form->Text2->setPlainText(QString::fromUtf8("n. 小猫"));
    prompts.queueAnswer(true); // store the pending edit first
    form->doClicked();
    EXPECT_EQ(form->worddb().record(1)->mean, QString::fromUtf8("n. 小猫"));
    EXPECT_EQ(QDir(home.file("output")).entryList(QDir::Files, QDir::Name),
              (QStringList{"cat_dog.lrc", "cat_dog.mp3", "sun.lrc", "sun.mp3"}));
    EXPECT_EQ(form->Label7->text(), QString("3/3"));
    EXPECT_EQ(form->Label8->text(), QString("(Finished)"));
    EXPECT_EQ(form->ProgressBar2->value(), 100);
    EXPECT_EQ(form->Command1->text(), QString("Do!"));
    for (QWidget* w : form->runControls()) {
        // "S" needs the example database, which this folder has not.
        EXPECT_EQ(w->isEnabled(), w != form->Command17) << w->objectName().toStdString();
    }
    EXPECT_TRUE(form->Command1->isEnabled());
    EXPECT_TRUE(form->Command2->isEnabled());
    EXPECT_TRUE(form->tracking);
    EXPECT_FALSE(form->modified);
    for (const auto& r : prompts.records()) {
        EXPECT_FALSE(r.title.startsWith("Error")) << r.text.toStdString();
    }
}
