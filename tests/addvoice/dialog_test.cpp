/*
 * Tests the add-voice dialog for both hosts by finding its widgets by object name, clicking
 * buttons and checking the files in a temporary home, the scripted prompts and the widget state.
 * The dialog gets a fake recorder, and its speaker plays into a NotingOutput that fills heard. Its
 * open and save hooks log what they were asked and answer from the fixture's answer field. Each
 * test calls make first. TearDown deletes whatever the QPointer still holds, which is nothing once
 * the dialog has deleted itself. Fixture members are built in declaration order, so heard exists
 * before voice and voice before speaker.
 */
#include "addvoice/ui/addvoicedialog.h"
#include "platform/prompts/prompts.h"
#include "platform/speech/speaker.h"
#include "platform/speech/voice.h"
#include "tests/addvoice/fakerecorder.h"
#include "tests/support/testenv.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

using addvoice::AddVoiceDialog;
using addvoice::Host;

// A missing child adds a non-fatal failure that carries the looked-up name, so a renamed widget is
// reported by the name the test expected.
template <class T> T* named(QWidget* window, const char* name) {
    T* found = window->findChild<T*>(QLatin1String(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Bytes of the sounds that reached the device, and how often it was cut.
struct Heard {
    QList<QByteArray> sounds;
    int stops = 0;
};

// Records each played buffer into the shared Heard instead of sending it to a device; the wave
// format is ignored.
class NotingOutput : public speech::SoundOutput {
  public:
    explicit NotingOutput(Heard& heard) : heard_(heard) {}
    void play(const QByteArray& samples, const speech::WaveFormat&) override {
        heard_.sounds << samples;
    }
    void stop() override { ++heard_.stops; }

  private:
    // A reference: the fixture declares heard before voice, so the Heard outlives the output that
    // writes into it.
    Heard& heard_;
};

class AddVoice : public ::testing::TestWithParam<Host> {
  protected:
    // The target is a callable evaluated when the dialog adds an entry, giving word.idx in the
    // home and the host's section name ("sample" for Lexiphon, "WORD" for Sonrel).
    AddVoiceDialog* make(Host host) {
        addvoice::AddVoiceSetup setup;
        setup.host = host;
        setup.caption = host == Host::Lexiphon ? QString::fromUtf8("添加真人语音")
                                               : QString::fromUtf8("Sonrel语音　添加语音库");
        setup.target = [this, host] {
            return addvoice::Target{home.file("word.idx"),
                                    host == Host::Lexiphon ? "sample" : "WORD"};
        };
        setup.programFolder = home.path();
        // The raw pointer is taken before the unique_ptr is moved into the dialog, because the
        // dialog then owns the recorder and fake is empty.
        auto fake = std::make_unique<FakeRecorder>();
        recorder = fake.get();
        dialog = new AddVoiceDialog(std::move(setup), prompts, speaker, std::move(fake));
        // Logs "title|filter|selected" and returns answer unchanged, so an empty answer acts as a
        // cancelled dialog.
        dialog->fileDialogs().open = [this](const QString& title, const QString& filter,
                                            const QString& selected) {
            asked << title + "|" + filter + "|" + selected;
            return answer;
        };
        // Returns the home path of the proposed name rather than answer, so answer only decides
        // chosen or cancelled; proposing "apple" yields home/apple.
        dialog->fileDialogs().save = [this](const QString& title, const QString& filter,
                                            const QString& proposed) {
            asked << title + "|" + filter + "|" + proposed;
            return answer.isEmpty() ? QString() : home.file(proposed);
        };
        return dialog;
    }
    void TearDown() override { delete dialog; }

    void click(const char* name) { named<QPushButton>(dialog, name)->click(); }
    QString file() { return named<QLineEdit>(dialog, "Text2")->text(); }
    bool panelShown() { return named<QGroupBox>(dialog, "Frame3")->isVisible(); }

    TestHome home;
    ScriptedPrompts prompts;
    Heard heard;
    // QList::value(0) yields a default-constructed voice when none is installed, so the fixture
    // still builds.
    speech::Voice voice{speech::UserDefaults{speech::installedVoices().value(0), 0},
                        std::make_unique<NotingOutput>(heard)};
    speech::Speaker speaker{voice};
    FakeRecorder* recorder = nullptr;
    // A QPointer clears itself when the dialog is destroyed, which lets the close test check the
    // deletion and makes the delete in TearDown do nothing.
    QPointer<AddVoiceDialog> dialog;
    QStringList asked;
    QString answer; // what the file dialogs choose; empty: cancelled
};

// The Lexiphon and Sonrel dialogs differ in object name, title, minimize button, drop support and
// exit label; the add and save paths are shared except where the checks below say otherwise.
TEST_P(AddVoice, TheProgramsDifferWhereTheyShould) {
    const bool lexiphon = GetParam() == Host::Lexiphon;
    make(GetParam());
    dialog->show();
    EXPECT_EQ(dialog->objectName(), lexiphon ? "ForM2" : "Form2");
    EXPECT_EQ(dialog->windowTitle(), lexiphon ? QString::fromUtf8("添加真人语音")
                                              : QString::fromUtf8("Sonrel语音　添加语音库"));
    EXPECT_EQ(dialog->windowFlags().testFlag(Qt::WindowMinimizeButtonHint), !lexiphon);
    EXPECT_EQ(named<QPlainTextEdit>(dialog, "Text1")->acceptDrops(), lexiphon);
    EXPECT_EQ(named<QPushButton>(dialog, "Command9")->text(),
              QString::fromUtf8(lexiphon ? "离开" : "取消"));

    // "添　加" writes into the section of the host's target.
    named<QPlainTextEdit>(dialog, "Text1")->setPlainText("apple");
    named<QLineEdit>(dialog, "Text2")->setText("/v/apple.wav");
    click("Command2");
    // The section header comes from the target's section name, and every line ends in CRLF.
    EXPECT_EQ(fileContents(home.file("word.idx")),
              lexiphon ? "[sample]\r\napple=/v/apple.wav\r\n" : "[WORD]\r\napple=/v/apple.wav\r\n");
    EXPECT_EQ(prompts.messages(), QStringList{QString::fromUtf8("新语音文件添加成功！")});
    EXPECT_TRUE(dialog->isVisible()); // stays open for the next entry

    // "保存" proposes the word; Lexiphon's also closes the panel and fills the box.
    click("Command10");
    ASSERT_TRUE(panelShown());
    EXPECT_TRUE(QFile::exists(home.file("recorder.wav")));
    click("MMRecord");
    // The fake recorder writes a 0.25 s tone into the working file on stop.
    click("MMStop");
    answer = "chosen";
    // The save hook turns the proposed "apple" into home/apple, and the dialog copies the working
    // file there.
    click("Command7");
    EXPECT_EQ(asked.last(), QString::fromUtf8("保存声音文件|声音(*.wav);;所有文件(*)|apple"));
    EXPECT_EQ(fileContents(home.file("apple")), fileContents(home.file("recorder.wav")));
    EXPECT_GT(fileContents(home.file("apple")).size(), 44);
    EXPECT_EQ(panelShown(), !lexiphon);
    EXPECT_EQ(file(), lexiphon ? home.file("apple") : QString("/v/apple.wav"));
}

// Ok on the panel fills the file box only from a file opened or saved since the panel opened, so
// closing it with none clears the box and a later add is refused.
TEST_P(AddVoice, OkTakesTheFileLastOpenedOrSavedAndNothingBefore) {
    make(GetParam());
    dialog->show();
    named<QPlainTextEdit>(dialog, "Text1")->setPlainText("apple");
    named<QLineEdit>(dialog, "Text2")->setText("/v/old.wav");
    click("Command10");
    click("Command8");
    EXPECT_FALSE(panelShown());
    EXPECT_EQ(file(), QString());
    click("Command2");
    EXPECT_EQ(prompts.messages(), QStringList{QString::fromUtf8("单词和语音文件不能为空！")});
    EXPECT_FALSE(QFile::exists(home.file("word.idx")));

    writeTestWav(home.file("pear.wav"), 0.1);
    click("Command10");
    answer.clear();
    // With answer empty the open hook reports a cancel, so the next play still uses the working
    // file.
    click("Command5"); // cancelled: nothing changes
    answer = home.file("pear.wav");
    click("Command5");
    // The third part is the selected filter that the open dialog starts with.
    EXPECT_EQ(asked.last(), QString::fromUtf8("打开声音文件|声音(*.wav);;所有文件(*)|声音(*.wav)"));
    click("MMPlay");
    EXPECT_EQ(recorder->played, QStringList{home.file("pear.wav")});
    click("Command4"); // "重录": the working file again
    click("MMPlay");
    EXPECT_EQ(recorder->played.last(), home.file("recorder.wav"));
    click("Command8");
    EXPECT_EQ(file(), home.file("pear.wav"));
}

// An absent device refuses the panel with one titled prompt, but the plain file chooser still
// works.
TEST_P(AddVoice, WithoutARecordingDeviceThePanelStaysHiddenAndTheRestWorks) {
    make(GetParam());
    recorder->present = false;
    dialog->show();
    click("Command10");
    EXPECT_FALSE(panelShown());
    ASSERT_EQ(prompts.records().size(), 1);
    EXPECT_EQ(prompts.records().first().title, QString::fromUtf8("不能录音"));
    EXPECT_EQ(prompts.records().first().text, QString::fromUtf8("没有找到录音设备，无法录音！"));

    answer = "/v/a.mp3";
    click("Command1");
    // This chooser passes an empty title, and its selected filter is the voice-file filter.
    EXPECT_EQ(asked.last(), "|All Files (*.*);;Voice file(*.mp3 *.wav *.wma)|"
                            "Voice file(*.mp3 *.wav *.wma)");
    EXPECT_EQ(file(), "/v/a.mp3");
    answer.clear();
    // Cancelling the chooser leaves the earlier path in the box.
    click("Command1");
    EXPECT_EQ(file(), "/v/a.mp3");
}

// Exit hides the dialog and keeps its texts, while the close box emits closed and deletes the
// dialog.
TEST_P(AddVoice, ExitHidesAndKeepsTheTextsTheCloseBoxDeletes) {
    make(GetParam());
    int exited = 0;
    int closed = 0;
    QObject::connect(dialog, &AddVoiceDialog::exited, [&exited] { ++exited; });
    QObject::connect(dialog, &AddVoiceDialog::closed, [&closed] { ++closed; });
    dialog->show();
    named<QPlainTextEdit>(dialog, "Text1")->setPlainText("apple");
    click("Command10");
    click("MMRecord");
    click("Command3");
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(exited, 1);
    EXPECT_FALSE(recorder->recording()); // the device is closed
    EXPECT_GT(heard.stops, 0);           // and speech cut

    dialog->show();
    EXPECT_EQ(named<QPlainTextEdit>(dialog, "Text1")->toPlainText(), "apple");
    dialog->close();
    EXPECT_EQ(closed, 1);
    // The deletion is deferred, so posted DeferredDelete events are delivered before the QPointer
    // is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(dialog);
}

// The name generator turns each Host into a readable test name.
INSTANTIATE_TEST_SUITE_P(Hosts, AddVoice, ::testing::Values(Host::Lexiphon, Host::Sonrel),
                         [](const auto& param) {
                             return param.param == Host::Lexiphon ? "Lexiphon" : "Sonrel";
                         });

// Runs on the parameterized fixture without a parameter; make is given the host directly.
TEST_F(AddVoice, SonrelSpeaksThePlainTextAndAnEmptyBoxOnlyCuts) {
    make(Host::Sonrel);
    dialog->show();
    click("Command6");
    // An empty box must not emit spoken within 300 ms, but it still stops the output.
    EXPECT_FALSE(waitFor(&speaker, &speech::Speaker::spoken, 300));
    EXPECT_GT(heard.stops, 0);

    named<QPlainTextEdit>(dialog, "Text1")->setPlainText("apple pie");
    click("Command6");
    ASSERT_TRUE(waitFor(&speaker, &speech::Speaker::spoken));
    ASSERT_EQ(heard.sounds.size(), 1);
    // The text as it is, in the speaker's own voice and rate.
    const Result<QByteArray> expected = voice.renderSound("apple pie", voice.outputFormatType());
    ASSERT_TRUE(succeeded(expected));
    // The engine carries a little state from one text to the next: lengths, not bytes.
    EXPECT_NEAR(heard.sounds.first().size(), expected->size(), expected->size() / 50);
}

} // namespace

namespace {

// Offscreen (as under Wayland) other windows cannot be read: a click on the
// grabber takes the selected text, and its tip says so.
TEST_F(AddVoice, WhereWindowsCannotBeReadTheGrabberTakesTheSelection) {
    // Uses the X11 selection where the platform has one, else the clipboard, so the text is where
    // the grabber looks.
    make(Host::Sonrel);
    dialog->show();
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QClipboard::Mode mode =
        clipboard->supportsSelection() ? QClipboard::Selection : QClipboard::Clipboard;
    clipboard->setText("New York", mode);
    QWidget* grabber = named<QWidget>(dialog, "Image1");
    EXPECT_TRUE(grabber->toolTip().contains(QString::fromUtf8("读不到其他窗口的标题")));
    // A press then a release are sent straight to the grabber at local (5,5); the release carries
    // no held buttons, as a real one does.
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, QPointF(5, 5), grabber->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(grabber, &event);
    }
    EXPECT_EQ(named<QPlainTextEdit>(dialog, "Text1")->toPlainText(), "New York");
}

} // namespace
