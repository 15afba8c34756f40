// Every window of the suite, opened as its program opens it, shows every
// caption and value whole in the fonts of this system: no control's text is
// wider (or taller) than the control gives it room for.
#include "addvoice/ui/addvoicedialog.h"
#include "lexiphon/app/ui/form1.h"
#include "lexiphon/app/ui/form3.h"
#include "lexiphon/app/ui/form4.h"
#include "lexiphon/app/ui/form6.h"
#include "phrasebox/ui/phraseboxwindow.h"
#include "platform/media/clipplayer.h"
#include "platform/speech/speaker.h"
#include "platform/speech/voice.h"
#include "platform/speech/voices.h"
#include "sonrel/ui/form1.h"
#include "sonrel/ui/form3.h"
#include "tabrix/ui/form1.h"
#include "tests/addvoice/fakerecorder.h"
#include "tests/app/form1_fixture.h"
#include "tests/examples/samplefixture.h"
#include "tests/support/textfit.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>
#include <functional>
#include <sstream>

namespace {

// Mixed English and Chinese text, set into the example box so the check measures a long text in
// both scripts.
const QString kExample = QString::fromUtf8("I eat an apple every morning. 我每天早上吃一个苹果。");

// The suite's windows over one private program folder. Each case opens one
// window the way its program does and hands it over to be checked.
class SuiteWindows : public Form1Fixture {
  public:
    // The main window over a word list whose first word has an example, with
    // the example database (its buttons enabled).
    Form1* mainWindow() {
        // The example database is written before start so the window finds it; both sentences
        // belong to lesson 1 and share one clip.
        SampleRows rows;
        rows.maindir = home.file("root");
        rows.books = {{1, "Lesson 1", 0}, {2, "Lesson 2 A private conversation", 1}};
        rows.nce = {{"He ate an apple today.", home.file("n/1.mp3"), 1.5, 2.5, 1},
                    {"The green apples fell.", home.file("n/1.mp3"), 3, 4, 1}};
        EXPECT_TRUE(succeeded(writeSampleDb(home.file("sample.db"), rows)));
        QDir().mkpath(home.file("root"));
        start({{"apple", QString::fromUtf8("n. 苹果")},
               {"bread", QString::fromUtf8("n. 面包")},
               {"water", QString::fromUtf8("n. 水；v. 浇水")}});
        // start leaves form empty when the window cannot be built. Each opener passes that on as
        // nullptr, and the test fails on it.
        if (!form) {
            return nullptr;
        }
        form->setClipPlayer({});
        named<QTextEdit>(form.get(), "Text3")->setPlainText(kExample);
        return form.get();
    }

    Form6* voiceSettings() {
        if (!mainWindow()) {
            return nullptr;
        }
        // Command2 on the main window is what opens this dialog.
        Form6& settings = form->settingsDialog();
        named<QPushButton>(form.get(), "Command2")->click();
        return &settings;
    }

    QWidget* exampleChooser() {
        if (!mainWindow()) {
            return nullptr;
        }
        named<QPushButton>(form.get(), "Command10")->click();
        return form->chooser();
    }

    QWidget* lessonFilter() {
        Form6* settings = voiceSettings();
        if (!settings) {
            return nullptr;
        }
        // Command10 of the settings dialog opens the lesson filter as a top-level window, so it is
        // found among the application's top-level widgets by type and visibility.
        named<QPushButton>(settings, "Command10")->click();
        // A window of its own, owned by no other.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* filter = qobject_cast<Form4*>(w); filter && filter->isVisible()) {
                return filter;
            }
        }
        return nullptr;
    }

    QWidget* addVoice(bool withRecorder) {
        addvoice::AddVoiceSetup setup;
        setup.host = addvoice::Host::Lexiphon;
        setup.caption = QString::fromUtf8("单词英语发音录音");
        setup.target = [this] { return addvoice::Target{home.file("word.idx"), "word"}; };
        setup.programFolder = home.path();
        // owned keeps the window alive for the check; reset deletes any window an earlier opener
        // made in the same fixture.
        owned.reset(new addvoice::AddVoiceDialog(std::move(setup), prompts, speaker,
                                                 std::make_unique<FakeRecorder>()));
        if (withRecorder) {
            owned->show();
            // The dialog is shown before Command10 is clicked, so the recorder panel is laid out
            // in a visible window.
            named<QPushButton>(owned.get(), "Command10")->click();
        }
        return owned.get();
    }

    QWidget* sonrelMain() {
        owned.reset(new sonrel::Form1(prompts, registry, speech::installedVoices()));
        return owned.get();
    }

    QWidget* sonrelDialogVoices() {
        QWidget* main = sonrelMain();
        main->show();
        named<QPushButton>(main, "Command5")->click();
        // The voices dialog is a child of the main window, found after Command5 opens it.
        return main->findChild<sonrel::Form3*>();
    }

    QWidget* indexMaker() {
        owned.reset(new tabrix::Form1(prompts, registry));
        return owned.get();
    }

    QWidget* exampleManager(phrasebox::PhraseBoxWindow::View view) {
        auto* window = new phrasebox::PhraseBoxWindow(home.path(), prompts, nullptr);
        owned.reset(window);
        // start opens the window on the given view and must succeed for the check to mean
        // anything.
        EXPECT_TRUE(window->start(view));
        return window;
    }

    // The first installed voice is used, or a default-built entry when none is installed. speaker
    // is declared after voice because it is built from it.
    speech::Voice voice{speech::UserDefaults{speech::installedVoices().value(0), 0}};
    speech::Speaker speaker{voice};
    std::unique_ptr<QWidget> owned;
};

struct WindowCase {
    const char* name;
    std::function<QWidget*(SuiteWindows&)> open;
};

const WindowCase kWindows[] = {
    {"LexiphonMainWindow", [](SuiteWindows& s) -> QWidget* { return s.mainWindow(); }},
    {"ExampleChooser", [](SuiteWindows& s) { return s.exampleChooser(); }},
    {"LessonFilter", [](SuiteWindows& s) { return s.lessonFilter(); }},
    {"VoiceSettings", [](SuiteWindows& s) -> QWidget* { return s.voiceSettings(); }},
    {"AddVoice", [](SuiteWindows& s) { return s.addVoice(false); }},
    {"AddVoiceRecorderPanel", [](SuiteWindows& s) { return s.addVoice(true); }},
    {"SonrelMainWindow", [](SuiteWindows& s) { return s.sonrelMain(); }},
    {"SonrelDialogVoices", [](SuiteWindows& s) { return s.sonrelDialogVoices(); }},
    {"IndexMaker", [](SuiteWindows& s) { return s.indexMaker(); }},
    {"ExampleManagerLessons",
     [](SuiteWindows& s) { return s.exampleManager(phrasebox::PhraseBoxWindow::View::Lessons); }},
    {"ExampleManagerSentences",
     [](SuiteWindows& s) { return s.exampleManager(phrasebox::PhraseBoxWindow::View::Sentences); }},
};

void PrintTo(const WindowCase& c, std::ostream* os) {
    *os << c.name;
}

// Each instance gets a fresh fixture, so every window opens over its own program folder.
class WindowTexts : public SuiteWindows, public ::testing::WithParamInterface<WindowCase> {};

} // namespace

TEST_P(WindowTexts, EveryCaptionAndValueFitsItsControl) {
    QWidget* window = GetParam().open(*this);
    ASSERT_NE(window, nullptr);
    window->show();
    // Events are processed after show so that layouts and fonts are settled before anything is
    // measured.
    QApplication::processEvents();
    const QList<TextMisfit> misfits = textMisfits(window);
    std::ostringstream shown;
    // Misfits are printed one per line, so a failure lists each control and its text with the
    // needed and given sizes.
    for (const TextMisfit& m : misfits) {
        PrintTo(m, &shown);
        shown << "\n";
    }
    EXPECT_TRUE(misfits.isEmpty()) << shown.str();
}

INSTANTIATE_TEST_SUITE_P(Suite, WindowTexts, ::testing::ValuesIn(kWindows),
                         [](const ::testing::TestParamInfo<WindowCase>& param) {
                             // The case names become the test names, so each one must be a valid
                             // test name.
                             return std::string(param.param.name);
                         });
