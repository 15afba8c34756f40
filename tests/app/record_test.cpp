// The voice settings dialog's recording buttons and the add-voice dialog they open.
#include "addvoice/ui/addvoicedialog.h"
#include "lexiphon/app/ui/form6.h"
#include "lexiphon/settings/dialogvalues.h"
#include "platform/speech/speaker.h"
#include "platform/speech/voice.h"
#include "tests/addvoice/fakerecorder.h"
#include "tests/app/form1_fixture.h"
#include "tests/support/notingoutput.h"

#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>

namespace {

// `box` names the settings line box holding the index file's path, and `section` the index section
// that the entry is expected to go into.
struct RecordCase {
    const char* button;
    const char* box; // the index box of the button
    const char* caption;
    const char* section;
};

// Word entries join the index's existing [word] section; mean and sample entries each get a new
// section after it.
const RecordCase kRecordCases[] = {
    {"Command4", "Text2", "单词中文词意录音", "mean"},
    {"Command5", "Text1", "单词英语发音录音", "word"},
    {"Command7", "Text3", "例句录音", "sample"},
};

class Recording : public Form1Fixture {
  protected:
    // Each of the three index files starts with nothing but a "[word]" header, and the IDX
    // settings point at them ahead of any extra settings passed in.
    void startWithIndexes(const QList<QPair<QString, QString>>& settings = {}) {
        previews = std::make_unique<HeardOutput>(heard);
        for (const char* name : {"en.idx", "cn.idx", "ex.idx"}) {
            QFile f(home.file(name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            ASSERT_GT(f.write("[word]\r\n"), 0);
        }
        QList<QPair<QString, QString>> all = {{"IDX", home.file("en.idx")},
                                              {"IDXCN", home.file("cn.idx")},
                                              {"IDXSample", home.file("ex.idx")}};
        start(fruits(), all + settings);
        // Set after start, on the settings dialog that start made, so every add-voice dialog
        // opened afterwards gets a FakeRecorder.
        settings6()->recorderMaker() = [] { return std::make_unique<FakeRecorder>(); };
    }
    Form6* settings6() { return &form->settingsDialog(); }
    // Found as a child of the settings dialog; null once a closed dialog has been deleted.
    addvoice::AddVoiceDialog* addVoice() {
        return settings6()->findChild<addvoice::AddVoiceDialog*>();
    }
    // The length of what "T" says for the word box, and of the markup rendered.
    std::pair<qsizetype, qsizetype> heardAndRendered(const QString& markup) {
        heard.clear();
        named<QPushButton>(addVoice(), "Command6")->click();
        EXPECT_TRUE(waitFor(&core->speaker(), &speech::Speaker::spoken));
        const Result<QByteArray> expected =
            core->voice().renderSound(markup, core->voice().outputFormatType());
        EXPECT_TRUE(succeeded(expected));
        return {heard.value(0).size(), expected.valueOr({}).size()};
    }

    QList<QByteArray> heard;
};

class RecordButtons : public Recording, public ::testing::WithParamInterface<RecordCase> {};

TEST_P(RecordButtons, OpenTheAddVoiceDialogForTheirTargetAndExitShowsTheSettingsAgain) {
    const RecordCase& c = GetParam();
    startWithIndexes();
    Form6* d = settings6();
    d->show();
    named<QPushButton>(d, c.button)->click();
    addvoice::AddVoiceDialog* dialog = addVoice();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8(c.caption));
    EXPECT_TRUE(prompts.records().isEmpty());

    named<QPlainTextEdit>(dialog, "Text1")->setPlainText("apple");
    named<QLineEdit>(dialog, "Text2")->setText("/v/apple.wav");
    named<QPushButton>(dialog, "Command2")->click();
    QFile index(named<QLineEdit>(d, c.box)->text());
    ASSERT_TRUE(index.open(QIODevice::ReadOnly));
    // For "word" the entry joins the existing header, giving "[word]\r\napple=/v/apple.wav\r\n";
    // for "mean" a "[mean]" section follows the empty "[word]" one.
    const QByteArray expected =
        QByteArray(c.section) == "word"
            ? "[word]\r\napple=/v/apple.wav\r\n"
            : "[word]\r\n[" + QByteArray(c.section) + "]\r\napple=/v/apple.wav\r\n";
    EXPECT_EQ(index.readAll(), expected);
    EXPECT_EQ(prompts.messages(), QStringList{QString::fromUtf8("新语音文件添加成功！")});

    named<QPushButton>(dialog, "Command3")->click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(d->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Buttons, RecordButtons, ::testing::ValuesIn(kRecordCases),
                         [](const auto& param) { return std::string(param.param.button); });

TEST_F(Recording, TheCloseBoxShowsTheSettingsAgainAndTheNextOpeningStartsAfresh) {
    startWithIndexes();
    Form6* d = settings6();
    d->show();
    named<QPushButton>(d, "Command5")->click();
    named<QPlainTextEdit>(addVoice(), "Text1")->setPlainText("apple");
    addVoice()->close();
    EXPECT_TRUE(d->isVisible());
    // The closed dialog is deleted later; delivering the deferred deletes here lets the next click
    // build a new dialog, whose text is then empty.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(addVoice(), nullptr);
    named<QPushButton>(d, "Command7")->click();
    EXPECT_EQ(named<QPlainTextEdit>(addVoice(), "Text1")->toPlainText(), QString());
}

TEST_F(Recording, TSpeaksWithTheVoiceAndRateOfTheTarget) {
    // Rate 10 for English and no Chinese voice, so the meaning target later renders as a single
    // blank.
    startWithIndexes({{"EnTTSRate", "10"}, {"VOICEC", QString::fromUtf8(kNoChineseVoice)}});
    Form6* d = settings6();
    d->show();
    named<QPushButton>(d, "Command5")->click();
    named<QPlainTextEdit>(addVoice(), "Text1")->setPlainText("an apple a day");
    const QString english = core->settings().VOICE1;
    const QString markup =
        "<rate absspeed=\"10\"><voice required=\"name=" + english + "\">an apple a day";
    EXPECT_EQ(recordMarkup(core->settings(), 1, "an apple a day"), markup);
    const auto [heardSize, renderedSize] = heardAndRendered(markup);
    EXPECT_NEAR(heardSize, renderedSize, renderedSize / 50);
    // The settings' rate, read at the click: slower now.
    named<QSlider>(d, "Slider1")->setValue(-10);
    const auto [slowSize, slowRendered] = heardAndRendered(
        "<rate absspeed=\"-10\"><voice required=\"name=" + english + "\">an apple a day");
    EXPECT_NEAR(slowSize, slowRendered, slowRendered / 50);
    // Speech at rate -10 is expected to be more than three times as long as at rate 10.
    EXPECT_GT(slowSize, 3 * heardSize);

    // The meaning without a Chinese voice: a blank, nothing audible.
    addVoice()->close();
    named<QPushButton>(d, "Command4")->click();
    named<QPlainTextEdit>(addVoice(), "Text1")->setPlainText("apple");
    EXPECT_EQ(recordMarkup(core->settings(), 0, "apple"), " ");
    const auto [blankSize, blankRendered] = heardAndRendered(" ");
    EXPECT_EQ(blankSize, blankRendered);
}

} // namespace
