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
    EXPECT_EQ(named<QLabel>(form.get(), "Label8")->text(), QString("(Waiting)"));
    EXPECT_TRUE(QDir(home.file("output")).entryList(QDir::Files).isEmpty());
}

TEST_F(DoRun, WritesGroupsAndRestoresTheControls) {
    start({{"cat", QString::fromUtf8("n. 猫")},
           {"dog", QString::fromUtf8("n. 狗")},
           {"sun", QString::fromUtf8("n. 太阳")}},
          {{"Sample", "0"}});
    named<QLineEdit>(form.get(), "Text8")->setText("2");
    named<QTextEdit>(form.get(), "Text2")->setPlainText(QString::fromUtf8("n. 小猫"));
    prompts.queueAnswer(true); // store the pending edit first
    form->doClicked();
    EXPECT_EQ(core->words().record(1)->mean, QString::fromUtf8("n. 小猫"));
    EXPECT_EQ(QDir(home.file("output")).entryList(QDir::Files, QDir::Name),
              (QStringList{"cat_dog.lrc", "cat_dog.mp3", "sun.lrc", "sun.mp3"}));
    EXPECT_EQ(named<QLabel>(form.get(), "Label7")->text(), QString("3/3"));
    EXPECT_EQ(named<QLabel>(form.get(), "Label8")->text(), QString("(Finished)"));
    EXPECT_EQ(named<QProgressBar>(form.get(), "ProgressBar2")->value(), 100);
    EXPECT_EQ(named<QPushButton>(form.get(), "Command1")->text(), QString("Do!"));
    for (const char* name : {"Command6", "Command7", "Command8", "Command9", "Command12",
                             "Command14", "Command15", "Command16", "Text8", "List1"}) {
        EXPECT_TRUE(named<QWidget>(form.get(), name)->isEnabled()) << name;
    }
    // "S" needs the example database, which this folder has not.
    EXPECT_FALSE(named<QWidget>(form.get(), "Command17")->isEnabled());
    EXPECT_TRUE(named<QPushButton>(form.get(), "Command1")->isEnabled());
    EXPECT_TRUE(named<QPushButton>(form.get(), "Command2")->isEnabled());
    EXPECT_TRUE(form->details().tracking());
    EXPECT_FALSE(form->details().modified());
    for (const auto& r : prompts.records()) {
        EXPECT_FALSE(r.title.startsWith("Error")) << r.text.toStdString();
    }
}
