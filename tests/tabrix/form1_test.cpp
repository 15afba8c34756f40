/*
 * Drives the index maker's window through its buttons. It checks the start texts and their
 * top-to-bottom layout, then clicks Go with a folder chooser that returns either the recording
 * tree or nothing. A scan that runs to its end emits finished once and hides the window, and the
 * written index then answers a lookup. A run stopped by an empty folder choice emits nothing and
 * leaves the window shown.
 */
#include "platform/prompts/prompts.h"
#include "platform/registry/registry.h"
#include "tabrix/ui/form1.h"
#include "tests/tabrix/treefixture.h"
#include "voiceindex/voiceindex.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

class Form1Test : public RecordingTree {
  protected:
    // Members are built in declaration order, so registry_ and prompts_ already exist when form_
    // takes them; the registry file lies in the fixture's temporary folder.
    Form1Test() : registry_(dir_.filePath("registry.ini")), form_(prompts_, registry_) {}
    Registry registry_;
    ScriptedPrompts prompts_;
    tabrix::Form1 form_;
};

TEST_F(Form1Test, ShowsItsCaptionsAndStartTexts) {
    EXPECT_EQ(form_.windowTitle(), QString::fromUtf8("语音索引文件制作"));
    EXPECT_EQ(form_.Label1->text(), QString::fromUtf8("文件类型：（多个类型以 ; 分隔）"));
    EXPECT_EQ(form_.Text1->text(), QString("wav;mp3"));
    EXPECT_EQ(form_.Label3->text(), QString::fromUtf8("索引文件名："));
    // The default index name is taken against the working folder at the time the form is built.
    EXPECT_EQ(form_.Text2->text(), QDir::currentPath() + "/word.idx");
    EXPECT_EQ(form_.Command2->text(), QString("browse"));
    EXPECT_EQ(form_.Command1->text(), QString("Go!"));
    // Screen order, top to bottom.
    EXPECT_LT(form_.Text1->y(), form_.Label3->y());
    EXPECT_LT(form_.Label3->y(), form_.Text2->y());
    EXPECT_LT(form_.Text2->y(), form_.Command1->y());
    // The browse button sits to the right of the index name box, not below it.
    EXPECT_LT(form_.Text2->geometry().right(), form_.Command2->x());
}

TEST_F(Form1Test, GoRunsTheScanAndEndsTheProgram) {
    makeTree({"apple.wav", "sub/pear.mp3"});
    form_.Text2->setText(indexPath());
    form_.setFolderChooser([this] { return root(); });
    int finished = 0;
    QObject::connect(&form_, &tabrix::Form1::finished, [&finished] { ++finished; });
    // Queues No for the one yes/no question a finished run asks, so the run registers nothing and
    // goes on to its summary.
    prompts_.queueAnswer(false);
    form_.show();
    form_.Command1->click();
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(form_.isVisible());
    // The key is looked up in the word section, and the entry holds the absolute path under the
    // chosen root, subfolder included.
    EXPECT_EQ(voiceindex::lookup(indexPath(), "word", "pear", voiceindex::kReaderCapacity).text,
              root() + "/sub/pear.mp3");
}

TEST_F(Form1Test, AStoppedRunLeavesTheWindowOpen) {
    form_.Text2->setText(indexPath());
    // An empty choice stands for a cancelled folder browser: the run stops before scanning, so
    // finished is never emitted and the window stays open.
    form_.setFolderChooser([] { return QString(); });
    int finished = 0;
    QObject::connect(&form_, &tabrix::Form1::finished, [&finished] { ++finished; });
    form_.show();
    form_.Command1->click();
    EXPECT_EQ(finished, 0);
    EXPECT_TRUE(form_.isVisible());
}

} // namespace
