/*
 * Tests the voice settings dialog owned by the main window. It is built hidden at startup and
 * filled from the settings store, and the main window's Command2 shows it. Text boxes correct some
 * input while it is typed. "确 定" (Command1) writes each value to the store in its stored form and
 * hides the dialog, while checks, sliders and a few options reach the store or the live settings
 * at once. Closing destroys the dialog and reloads the live settings from the store, so unsaved
 * edits are lost. The remaining tests cover the fast-clip warning and cache, the index-file
 * pickers, the word filter question, the test speech buttons, Escape, and voice names too long for
 * their list.
 */
#include "lexiphon/app/ui/form6.h"
#include "lexiphon/generation/makewav.h"
#include "lexiphon/settings/settingsstore.h"
#include "platform/speech/speaker.h"
#include "platform/speech/voice.h"
#include "tests/app/form1_fixture.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <QTextEdit>

namespace {

class VoiceSettings : public Form1Fixture {
  protected:
    // The dialog is fetched from the form on every call, because closing destroys it and reopening
    // yields a new object.
    Form6* dialog() { return &form->settingsDialog(); }
    // A key that was never written reads as "<missing>", which keeps it distinct from a stored
    // empty string.
    QString stored(const char* value) const {
        return core->store().readreg(QLatin1String(value)).value_or(QStringLiteral("<missing>"));
    }
    QString text(const char* box) { return named<QLineEdit>(dialog(), box)->text(); }
    // The window's close box: the dialog goes, and with it what it did not store.
    void closeDialog() {
        // Closing defers the deletion, so the DeferredDelete events are flushed and the QPointer
        // must then be null.
        QPointer<Form6> old = dialog();
        old->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_FALSE(old);
    }
    void closeAndReopen() {
        closeDialog();
        named<QPushButton>(form.get(), "Command2")->click();
    }
};

// The control's object name, the store key it writes, the text that enter() types into it (empty
// for option buttons, which are clicked), and the value the store must hold after OK.
struct OkCase {
    const char* control;
    const char* value;
    const char* typed;
    const char* stored;
};

// "确 定" stores each control's value as shown, a few after correcting it.
const OkCase kOkCases[] = {
    {"Text1", "IDX", "/voices/en.idx", "/voices/en.idx"},
    {"Text2", "IDXCN", "/voices/cn.idx", "/voices/cn.idx"},
    {"Text3", "IDXSample", "/voices/ex.idx", "/voices/ex.idx"},
    {"Combo4", "EnAudioFormat", "20", "20"},
    {"Combo5", "CnAudioFormat", "3", "3"},
    {"Text6", "WordTimes", "3", "3"},
    {"Text7", "LetterTimes", "2", "2"},
    {"Text8", "SampleTimes", "4", "4"},
    {"Text9", "MeanTimes", "9", "9"},
    {"Text10", "WordSpaceTime", "1.5", "1.5"},
    {"Text11", "SampleSpaceTime", "3", "3"},
    {"Text13", "MeanSpaceTime", "0.5", "0.5"},
    {"Text12", "LetterSpaceTime", "2", "2"},
    {"Text14", "Delaytime", "-1", "1"},
    {"Text16", "MeancnSpacetime", "4", "4"},
    {"Combo2", "Mp3Rate", "6", "6"},
    {"Option5", "Sequence", "", "5"},
    {"Option7", "WordSelect", "", "2"},
    {"Text5", "WLCtext", "n.=名词", "n.=名词;"},
    {"Text15", "SLCtext", "  ", "sb.=somebody;sth.=something;swh.=somewhere;"},
};

} // namespace

TEST_F(VoiceSettings, IsMadeHiddenAtStartupAndLoadedFromTheStore) {
    start(fruits(), {{"EnTTSRate", "-5"},
                     {"EnAudioFormat", "40"},
                     {"CnAudioFormat", "7"},
                     {"WordTimes", "3"},
                     {"SampleSpaceTime", "2.5"},
                     {"NoSampleLRC", "1"},
                     {"Sequence", "2"},
                     {"Mp3Rate", "5"},
                     {"IDXCN", "/voices/cn.idx"}});
    // Here the stored EnAudioFormat of 40 shows as index 14 in Combo4 and as 14 in the live
    // settings. Text7 shows "1" although nothing was stored for it.
    Form6* d = dialog();
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(d->windowTitle(), QString::fromUtf8("语音设置"));
    EXPECT_EQ(d->width(), 665);
    EXPECT_EQ(named<QSlider>(d, "Slider1")->value(), -5);
    EXPECT_EQ(named<QComboBox>(d, "Combo4")->currentIndex(), 14);
    EXPECT_EQ(named<QComboBox>(d, "Combo4")->currentText(), "16kHz16BitMono");
    EXPECT_EQ(named<QComboBox>(d, "Combo5")->currentIndex(), 7);
    EXPECT_EQ(named<QComboBox>(d, "Combo2")->currentIndex(), 5);
    EXPECT_EQ(text("Text6"), "3");
    EXPECT_EQ(text("Text7"), "1");
    EXPECT_EQ(text("Text11"), "2.5");
    EXPECT_EQ(text("Text14"), "1");
    EXPECT_TRUE(named<QCheckBox>(d, "Check1")->isChecked());
    EXPECT_TRUE(named<QCheckBox>(d, "Check2")->isChecked());
    EXPECT_TRUE(named<QRadioButton>(d, "Option2")->isChecked());
    EXPECT_TRUE(named<QRadioButton>(d, "Option6")->isChecked());
    // An index box with no stored path shows its prompt text, while Text2 shows the stored IDXCN
    // path.
    EXPECT_EQ(text("Text1"), QString::fromUtf8(kPromptIDX));
    EXPECT_EQ(text("Text2"), "/voices/cn.idx");
    EXPECT_EQ(text("Text3"), QString::fromUtf8(kPromptIDXSample));
    EXPECT_EQ(named<QTextEdit>(d, "Text5")->toPlainText(), QString::fromUtf8(kDefaultWLCtext));
    EXPECT_EQ(named<QComboBox>(d, "Combo3")->itemText(named<QComboBox>(d, "Combo3")->count() - 1),
              QString::fromUtf8(kNoChineseVoice));
    EXPECT_FALSE(named<QCheckBox>(d, "Check8")->isVisible());
    EXPECT_EQ(core->settings().EnAudioFormat, 14);
    // Filling the controls at startup must not write back to the store.
    EXPECT_EQ(stored("CheckFile"), "<missing>"); // loading writes nothing

    // The button shows the same dialog object that was built hidden, without raising any prompt.
    named<QPushButton>(form.get(), "Command2")->click();
    EXPECT_TRUE(d->isVisible());
    EXPECT_TRUE(prompts.records().isEmpty());
}

TEST_F(VoiceSettings, OkStoresEveryValueInItsStoredFormAndHides) {
    start(fruits());
    Form6* d = dialog();
    d->show();
    // Some values are changed on the way to the store: Text14's "-1" is stored as "1", Text5 gains
    // a trailing ";", and an all-blank Text15 is stored as the default substitution list.
    for (const OkCase& c : kOkCases) {
        enter(d, c.control, QString::fromUtf8(c.typed));
    }
    EXPECT_EQ(stored("IDXCN"), "<missing>");  // boxes wait for OK
    EXPECT_EQ(core->settings().WordTimes, 3); // while the live settings follow at once
    named<QPushButton>(d, "Command1")->click();
    for (const OkCase& c : kOkCases) {
        EXPECT_EQ(stored(c.value), QString::fromUtf8(c.stored)) << c.value;
    }
    // The corrected Delaytime and the chosen Sequence also reach the live settings.
    EXPECT_EQ(core->settings().Delaytime, 1);
    EXPECT_EQ(core->settings().Sequence, 5);
    // Voice names are stored as the trimmed text of their combo boxes.
    EXPECT_EQ(stored("VOICE1"), named<QComboBox>(d, "Combo1")->currentText().trimmed());
    EXPECT_EQ(stored("VOICEC"), named<QComboBox>(d, "Combo3")->currentText().trimmed());
    EXPECT_EQ(text("Text14"), "1");
    EXPECT_EQ(named<QTextEdit>(d, "Text5")->toPlainText(), QString::fromUtf8("n.=名词;"));
    // Example: the stored text "n.=名词;" becomes one table entry that maps "n." to "。名词。".
    EXPECT_EQ(core->settings().WLCtable,
              (SubstitutionTable{{"n.", QString::fromUtf8("。名词。")}}));
    // OK hides the dialog rather than closing it, so the dialog and its controls stay alive.
    EXPECT_FALSE(d->isVisible());
}

TEST_F(VoiceSettings, ChecksAndSlidersAreStoredAtOnceAndCloseDropsTheRest) {
    start(fruits(), {{"WordTimes", "7"}});
    Form6* d = dialog();
    named<QPushButton>(form.get(), "Command2")->click();
    enter(d, "Check9", "1");
    enter(d, "Slider2", "7");
    enter(d, "Option1", "");
    enter(d, "Text6", "4");
    // Check9 is stored as ArrowKey and Slider2 as ChTTSRate the moment they change, while Option1
    // and Text6 change only the live settings.
    EXPECT_EQ(stored("ArrowKey"), "1");
    EXPECT_EQ(stored("ChTTSRate"), "7");
    EXPECT_EQ(core->settings().Sequence, 1);
    EXPECT_EQ(core->settings().WordTimes, 4);

    // A run started now reads what is stored, not the edits the close dropped.
    closeDialog();
    // After the close, the live settings are reread from the store: Sequence goes back to 4 and
    // WordTimes to the stored 7, while the stored ChTTSRate of 7 stays.
    EXPECT_EQ(core->settings().Sequence, 4);
    EXPECT_EQ(core->settings().WordTimes, 7);
    EXPECT_EQ(core->settings().ChTTSRate, 7);
    named<QPushButton>(form.get(), "Command2")->click();
    d = dialog();
    EXPECT_TRUE(d->isVisible());
    // The reopened dialog is filled from the store again, so the dropped Option1 choice shows as
    // Option4.
    EXPECT_TRUE(named<QRadioButton>(d, "Option4")->isChecked());
    EXPECT_EQ(core->settings().Sequence, 4);
    EXPECT_TRUE(named<QCheckBox>(d, "Check9")->isChecked());
    EXPECT_EQ(named<QSlider>(d, "Slider2")->value(), 7);
}

TEST_F(VoiceSettings, FastClippingIsStoredAtOnceAndOffForgetsTheClipCopies) {
    start(fruits());
    Form6* d = dialog();
    named<QPushButton>(form.get(), "Command2")->click();
    auto* warning = named<QWidget>(d, "Frame12");
    // Sends a synthetic Enter event straight to a widget, which stands in for the mouse moving
    // over it.
    const auto hover = [](QWidget* over) {
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(over, &enter);
    };
    hover(named<QWidget>(d, "Label21"));
    EXPECT_TRUE(warning->isVisible());
    hover(named<QWidget>(d, "Frame5"));
    EXPECT_FALSE(warning->isVisible());

    // A cached clip copy is registered so the test can see whether turning fast clipping on or off
    // keeps it.
    SampleCache& cache = core->generator().sampleCache();
    const QString copy = home.file("tmp/clip-copy.wav");
    writeTestWav(copy, 0.1);
    cache.add("/lessons/1.mp3", copy);
    // Hovering Check8 itself does not show the warning, as the check after the toggle confirms.
    hover(named<QWidget>(d, "Check8"));
    enter(d, "Check8", "1");
    EXPECT_EQ(stored("SplitSampleRapid"), "1");
    EXPECT_FALSE(warning->isVisible());
    EXPECT_EQ(cache.size(), 1);
    // Turning fast clipping off empties the cache and deletes the copy from disk.
    enter(d, "Check8", "0");
    EXPECT_EQ(stored("SplitSampleRapid"), "0");
    EXPECT_EQ(cache.size(), 0);
    EXPECT_FALSE(QFile::exists(copy));
}

TEST_F(VoiceSettings, BoxesCorrectTheirTextWhileTyped) {
    start(fruits());
    Form6* d = dialog();
    // An empty or zero Text8 is corrected to "1" at once, while Text14 keeps "0" until OK.
    enter(d, "Text8", "");
    EXPECT_EQ(text("Text8"), "1");
    enter(d, "Text8", "0");
    EXPECT_EQ(text("Text8"), "1");
    enter(d, "Text14", "0");
    EXPECT_EQ(text("Text14"), "0"); // corrected by OK only

    // Example: from "x=ab;y=c;" the live SLC table keeps only x→ab, and "x=a;" leaves the table
    // empty.
    enter(d, "Text15", "x=ab;y=c;");
    EXPECT_EQ(core->settings().SLCtable, (SubstitutionTable{{"x", "ab"}}));
    enter(d, "Text15", "x=a;");
    EXPECT_TRUE(core->settings().SLCtable.isEmpty());
}

TEST_F(VoiceSettings, IndexButtonsFillTheirBoxesAndRecordingNeedsTheFile) {
    start(fruits());
    Form6* d = dialog();
    QString filter;
    QString selected;
    // The replaced open callback records the filter list and the filter chosen in advance, and
    // returns a path as if the user had picked it.
    d->fileDialogs().open = [&filter, &selected, this](const QString&, const QString& f,
                                                       const QString& shown) {
        filter = f;
        selected = shown;
        return home.file("cn.idx");
    };
    named<QPushButton>(d, "Command3")->click();
    EXPECT_EQ(text("Text2"), home.file("cn.idx"));
    // The filters are separated by ";;", and the second one, the .idx filter, is the one selected
    // in advance.
    EXPECT_EQ(filter.section(";;", 1, 1), "Word Index Files(*.idx)");
    EXPECT_EQ(selected, filter.section(";;", 1, 1));
    // Returning an empty string acts as a cancelled dialog, so Text1 keeps its prompt text.
    d->fileDialogs().open = [](const QString&, const QString&, const QString&) {
        return QString();
    };
    named<QPushButton>(d, "Command2")->click();
    EXPECT_EQ(text("Text1"), QString::fromUtf8(kPromptIDX));

    // cn.idx was never created, so Command4 reports the missing Chinese index and selects Text2's
    // path for retyping.
    named<QPushButton>(d, "Command4")->click();
    EXPECT_EQ(prompts.messages(),
              QStringList{QString::fromUtf8("你指定的中文索引文件不存在，请重新选择！")});
    EXPECT_EQ(prompts.records().first().title, QString::fromUtf8("文件错误"));
    EXPECT_EQ(named<QLineEdit>(d, "Text2")->selectedText(), home.file("cn.idx"));
}

// The parameter is the answer given to the question about clearing the marks.
class WordFilterQuestion : public VoiceSettings, public ::testing::WithParamInterface<bool> {};

TEST_P(WordFilterQuestion, AllWordsClearsOrKeepsTheMarksAsAnswered) {
    const bool clear = GetParam();
    start(fruits(), {{"WordSelect", "2"}});
    Form6* d = dialog();
    // Row 0 is made current, and rows 0 and 2 are marked before the filter changes.
    form->wordList().setCurrentRow(0);
    for (int row = 0; row < 4; ++row) {
        form->wordList().setLineSelected(row, row == 0 || row == 2);
    }
    // The answer is queued before the click because the question is asked during the click.
    prompts.queueAnswer(clear);
    named<QRadioButton>(d, "Option6")->click();
    ASSERT_EQ(prompts.records().size(), 1);
    EXPECT_EQ(prompts.records().first().text, QString::fromUtf8("是否清除所有选择标记？"));
    EXPECT_EQ(prompts.records().first().title, QString::fromUtf8("确认"));
    // While all words are chosen, only the current row 0 shows as selected.
    EXPECT_EQ(selectedRows(), QList<int>{0});

    named<QRadioButton>(d, "Option7")->click();
    // Going back to marked words brings back rows 0 and 2 only if the answer was No.
    EXPECT_EQ(selectedRows(), clear ? QList<int>{} : (QList<int>{0, 2}));
}

INSTANTIATE_TEST_SUITE_P(Answers, WordFilterQuestion, ::testing::Bool());

TEST_F(VoiceSettings, TestButtonsSetTheFormatOfTheirList) {
    // Storing the no-voice entry as VOICEC makes Command12 set the format without speaking.
    start(fruits(), {{"VOICEC", QString::fromUtf8(kNoChineseVoice)}});
    Form6* d = dialog();
    int spoken = 0;
    QObject::connect(&core->speaker(), &speech::Speaker::spoken, [&spoken] { ++spoken; });
    // Each test button applies the format of its own list before speaking; Command11 speaks once
    // with Combo4's format 20.
    enter(d, "Combo4", "20");
    named<QPushButton>(d, "Command11")->click();
    EXPECT_EQ(core->voice().outputFormatType(), audioFormatType(20));
    ASSERT_TRUE(waitFor(&core->speaker(), &speech::Speaker::spoken));

    ASSERT_EQ(named<QComboBox>(d, "Combo3")->currentText(), QString::fromUtf8(kNoChineseVoice));
    enter(d, "Combo5", "3");
    named<QPushButton>(d, "Command12")->click();
    EXPECT_EQ(core->voice().outputFormatType(), audioFormatType(3));

    // Text typed into the combo box that matches no item leaves the voice format at 3.
    named<QComboBox>(d, "Combo5")->setEditText("11kHz");
    named<QPushButton>(d, "Command12")->click(); // typed text leaves the format
    EXPECT_EQ(core->voice().outputFormatType(), audioFormatType(3));
    EXPECT_TRUE(prompts.records().isEmpty());
    // Without a Chinese voice its "T" sets the format and says nothing.
    EXPECT_FALSE(waitFor(&core->speaker(), &speech::Speaker::spoken, 300));
    EXPECT_EQ(spoken, 1);
}

TEST_F(VoiceSettings, WithoutTheExampleDatabaseTheRootFolderIsOffAndNoLessonsOpen) {
    start(fruits());
    Form6* d = dialog();
    // With no sample.db in the home folder, the root folder box and its button are disabled.
    EXPECT_FALSE(named<QLineEdit>(d, "Text4")->isEnabled());
    EXPECT_FALSE(named<QPushButton>(d, "Command8")->isEnabled());
    named<QPushButton>(d, "Command10")->click();
    EXPECT_EQ(prompts.messages(),
              QStringList{QString::fromUtf8("当前目录下未发现例句库:sample.db")});
    EXPECT_EQ(prompts.records().first().title, QString::fromUtf8("无例句库"));
}

// Escape closes the settings dialogs as their close boxes do: what was not
// stored goes with them.
TEST_F(VoiceSettings, EscapeClosesTheDialogsAsTheirCloseBoxesDo) {
    start(fruits(), {{"WordTimes", "7"}});
    named<QPushButton>(form.get(), "Command2")->click();
    QPointer<Form6> settings = dialog();
    auto* count = named<QLineEdit>(settings, "Text6");
    count->setText("4");
    count->setFocus();
    // Escape destroys the dialog, and the 4 typed into Text6 never reaches the live settings,
    // which stay at the stored 7.
    QTest::keyClick(count, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(settings);
    EXPECT_EQ(core->settings().WordTimes, 7);

    // Command21 opens the window named FormOutput, which Escape must destroy in the same way.
    named<QPushButton>(form.get(), "Command21")->click();
    QPointer<QWidget> output = form->findChild<QWidget*>("FormOutput");
    ASSERT_TRUE(output);
    EXPECT_TRUE(output->isVisible());
    QTest::keyClick(named<QLineEdit>(output, "Text2"), Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(output);
}

// The voice lists are narrower than many voice names: a name that does not
// fit is whole in the tip of the closed list, and the open list is as wide as
// its longest name.
TEST_F(VoiceSettings, AVoiceNameThatIsCutIsWholeInTheTipAndTheOpenList) {
    start(fruits());
    for (const char* name : {"Combo1", "Combo3"}) {
        auto* list = named<QComboBox>(dialog(), name);
        for (int i = 0; i < list->count(); ++i) {
            list->setCurrentIndex(i);
            const QString voice = list->itemText(i);
            // A name wider than the list's width minus 24 pixels counts as cut, and its full text
            // must end the tooltip.
            if (list->fontMetrics().horizontalAdvance(voice) > list->width() - 24) {
                EXPECT_TRUE(list->toolTip().endsWith(voice)) << voice.toStdString();
            }
            // The drop-down view must be at least as wide as every name, so none is cut there.
            EXPECT_GE(list->view()->minimumWidth(), list->fontMetrics().horizontalAdvance(voice))
                << voice.toStdString();
        }
    }
}

// A test sentence the voice cannot speak (here one gone since the list was
// filled) is said, as a preview's is.
TEST_F(VoiceSettings, ATestSentenceTheVoiceCannotSpeakIsSaid) {
    start(fruits());
    auto* english = named<QComboBox>(dialog(), "Combo1");
    // This name is added to the list by hand and has no installed voice, so speaking with it
    // fails.
    english->addItem(QStringLiteral("Gone Voice"));
    english->setCurrentIndex(english->count() - 1);
    named<QPushButton>(dialog(), "Command11")->click();
    ASSERT_TRUE(waitFor(&core->speaker(), &speech::Speaker::spoken));
    // The failure is reported as exactly one prompt, which carries the speech engine's message.
    ASSERT_EQ(prompts.records().size(), 1);
    EXPECT_EQ(prompts.records()[0].title, QString::fromUtf8("试听"));
    EXPECT_EQ(prompts.records()[0].text,
              QString::fromUtf8("无法朗读：Voice not found: Gone Voice"));
}
