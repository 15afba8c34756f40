#include "tests/app/form1_fixture.h"

#include "platform/textcodec/textcodec.h"

#include <QGroupBox>
#include <QPushButton>

namespace {
using Load = Form1Fixture;
}

TEST_F(Load, ImportRelistsByMatchDegreeAndEnablesTheControls) {
    start({{"zebra", QString::fromUtf8("斑马")}});
    ASSERT_TRUE(textcodec::writeTextFile(
        home.file("list.txt"),
        QString::fromUtf8("cat=n. 猫\r\napple=n. 苹果--I eat an apple.\r\n")));
    form->chooseOpenFile = [this](const QString&) { return home.file("list.txt"); };
    form->sortRight(Qt::ShiftModifier);
    EXPECT_EQ(form->ListOrderMode, 3);
    form->loadClicked();
    EXPECT_EQ(lines(), (QStringList{"1  zebra", "2  cat", "3  apple"}));
    EXPECT_EQ(form->ListOrderMode, 1);
    EXPECT_EQ(form->worddb().count(), 3);
    for (QWidget* w : form->busyControls()) {
        if (w != form->Command10 && w != form->Command17) {
            EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
        }
    }
    EXPECT_FALSE(form->Command17->isEnabled()); // no example database here
    EXPECT_TRUE(form->tracking);
}

TEST_F(Load, CancelledDialogChangesNothing) {
    start(fruits());
    form->chooseOpenFile = [](const QString&) { return QString(); };
    form->loadClicked();
    EXPECT_EQ(form->worddb().count(), 4);
    EXPECT_TRUE(prompts.records().isEmpty());
}
