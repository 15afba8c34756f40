/*
 * Checks sonrel::Form1, the voice settings window, built over a Registry in a TestHome,
 * ScriptedPrompts that record each message, and a list of voices. At start it shows the stored
 * engine values and stores a chosen voice at once. Checkboxes, the rate slider, the voice box and
 * the reading-times box then store as they change, while OK stores the index frame and reports
 * problems. The window also opens an add-voice dialog, which hides the window until that dialog is
 * left.
 */
#include "addvoice/ui/addvoicedialog.h"
#include "platform/prompts/prompts.h"
#include "platform/registry/registry.h"
#include "platform/speech/speaker.h"
#include "platform/speech/voice.h"
#include "sonrel/enginevalues.h"
#include "sonrel/ui/form1.h"
#include "tests/support/notingoutput.h"
#include "tests/support/testenv.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <cstdlib>
#include <memory>

namespace {

const QString kEngine = QString::fromUtf8(sonrel::kEngineKey);
const QString kVoices = QString::fromUtf8(speech::kVoicesKey);

// Two "VW Paul" entries with different ids show that the last one is selected while the stored
// token id is the first one's.
sonrel::VoiceList someVoices() {
    return {{"eSpeak English (America)", "id-us", "409"},
            {"VW Paul", "id-paul-1", "409"},
            {"VW Kate", "id-kate", "409"},
            {"VW Paul", "id-paul-2", "409"},
            {"VW Lily", "id-lily", "804"}};
}

// home_ is declared before registry_, which takes its path, and form_ is declared last, so the
// window is destroyed before the registry and prompts it refers to.
class Form1Test : public ::testing::Test {
  protected:
    Form1Test() : registry_(home_.registryPath()) {}

    // Each call builds a new window, replacing any earlier one, and the new window reads the
    // registry as it is at that moment.
    sonrel::Form1& open(sonrel::VoiceList voices = someVoices()) {
        form_ = std::make_unique<sonrel::Form1>(prompts_, registry_, std::move(voices));
        return *form_;
    }
    // "(absent)" tells a missing value from a stored empty one.
    QString engine(const QString& name) const {
        return registry_.readText(kEngine, name).value_or("(absent)");
    }
    void store(const QString& name, const QString& text) {
        ASSERT_TRUE(succeeded(registry_.writeText(kEngine, name, text)));
    }

    TestHome home_;
    Registry registry_;
    ScriptedPrompts prompts_;
    std::unique_ptr<sonrel::Form1> form_;
};

TEST_F(Form1Test, AFreshUserGetsTheDefaultsAndAStoredVoice) {
    sonrel::Form1& f = open();
    EXPECT_EQ(f.windowTitle(), QString::fromUtf8("Sonrel语音　TTS和真人语音设置"));
    EXPECT_TRUE(f.Check1->isChecked());
    EXPECT_TRUE(f.Check2->isChecked());
    EXPECT_EQ(f.Text3->text(), QString("1"));
    EXPECT_EQ(f.Text1->text(), QString());
    EXPECT_FALSE(f.Check3->isChecked());
    EXPECT_EQ(f.RateSldr->value(), 0);
    // The key exists after construction because the chosen voice is written at once.
    EXPECT_TRUE(registry_.keyExists(kEngine));
    // The last VW Kate or VW Paul is preselected and stored at once.
    EXPECT_EQ(f.VoiceCB->currentIndex(), 3);
    EXPECT_EQ(engine("Voice"), QString("VW Paul"));
    // The token id is the first voice of that description's.
    EXPECT_EQ(registry_.readText(kVoices, "DefaultTokenId"), QString("id-paul-1"));
    EXPECT_TRUE(prompts_.messages().isEmpty());
}

// A stored voice that is listed is selected (Lily, 4). Otherwise the last VW Kate or VW Paul is
// selected (3), or the first entry when there is neither. Whatever is selected is written back as
// Voice.
TEST_F(Form1Test, StartSelectsTheStoredVoiceElseAFallback) {
    const struct {
        QString stored;
        sonrel::VoiceList voices;
        int expected;
    } cases[] = {
        {"VW Lily", someVoices(), 4},
        {"gone", someVoices(), 3},
        {"gone", {{"A", "a", "409"}, {"B", "b", "809"}}, 0},
    };
    for (const auto& c : cases) {
        store("Voice", c.stored);
        sonrel::Form1& f = open(c.voices);
        EXPECT_EQ(f.VoiceCB->currentIndex(), c.expected) << c.stored.toStdString();
        EXPECT_EQ(engine("Voice"), c.voices.at(c.expected).name);
    }
}

// TTS "0" unchecks Check1, an empty SpeakTimes still shows 1, and UseRPath "1" checks Check3. The
// slider shows the default rate stored under the voices key.
TEST_F(Form1Test, StoredValuesShowAndControlsStoreAtOnce) {
    store("TTS", "0");
    store("SpeakTimes", "");
    store("IDX", "/v/word.idx");
    store("UseRPath", "1");
    ASSERT_TRUE(succeeded(speech::writeDefaultRate(registry_, -4)));
    sonrel::Form1& f = open();
    EXPECT_FALSE(f.Check1->isChecked());
    EXPECT_EQ(f.Text3->text(), QString("1")); // present but empty
    EXPECT_EQ(f.Text1->text(), QString("/v/word.idx"));
    EXPECT_TRUE(f.Check3->isChecked());
    EXPECT_EQ(f.RateSldr->value(), -4);

    f.Check2->click();
    EXPECT_EQ(engine("REAL"), QString("0"));
    f.RateSldr->setValue(7);
    EXPECT_EQ(registry_.readDword(kVoices, "DefaultTTSRate"), 7u);
    f.RateSldr->setValue(-10);
    // The rate is stored as a DWORD, so -10 reads back only through a signed cast.
    EXPECT_EQ(qint32(*registry_.readDword(kVoices, "DefaultTTSRate")), -10);
    f.VoiceCB->setCurrentIndex(4);
    // setCurrentIndex does not emit activated, which the window stores on, so the signal is
    // emitted by hand.
    emit f.VoiceCB->activated(4);
    EXPECT_EQ(engine("Voice"), QString("VW Lily"));
    EXPECT_EQ(registry_.readText(kVoices, "DefaultTokenId"), QString("id-lily"));
}

// Text outside 1 to 5, or not a number, is shown but not stored. "+" (Command6) stops at 5 and "-"
// (Command7) stops at 1, and each step is stored.
TEST_F(Form1Test, ReadingTimesStayBetweenOneAndFive) {
    sonrel::Form1& f = open();
    for (const char* typed : {"7", "0", "x"}) {
        f.Text3->setText(typed);
        EXPECT_EQ(engine("SpeakTimes"), QString("(absent)")) << typed;
    }
    f.Text3->setText("4");
    EXPECT_EQ(engine("SpeakTimes"), QString("4"));
    for (int i = 0; i < 3; ++i) {
        f.Command6->click();
    }
    EXPECT_EQ(f.Text3->text(), QString("5"));
    EXPECT_EQ(engine("SpeakTimes"), QString("5"));
    for (int i = 0; i < 6; ++i) {
        f.Command7->click();
    }
    EXPECT_EQ(f.Text3->text(), QString("1"));
    EXPECT_EQ(engine("SpeakTimes"), QString("1"));
}

// "+" and "-" step from what the box holds, typed values the box shows but
// does not store (6 to 9, 0) included, and store what they put there.
TEST_F(Form1Test, PlusAndMinusStepFromWhatTheBoxHolds) {
    const struct {
        const char* typed;
        bool plus;
        const char* shown;
        const char* stored; // by the click; nullptr: nothing
    } cases[] = {
        {"9", false, "8", "8"},     {"6", false, "5", "5"},     {"2", false, "1", "1"},
        {"1", false, "1", nullptr}, {"0", false, "0", nullptr}, {"x", true, "1", "1"},
        {"4", true, "5", "5"},      {"5", true, "5", nullptr},  {"7", true, "7", nullptr},
    };
    sonrel::Form1& f = open();
    for (const auto& c : cases) {
        f.Text3->setText(c.typed);
        // "before" is written after setText, since a valid typed value is stored by the edit
        // itself; SpeakTimes then changes only if the click writes it.
        store("SpeakTimes", "before");
        (c.plus ? f.Command6 : f.Command7)->click();
        EXPECT_EQ(f.Text3->text(), QString(c.shown)) << c.typed << (c.plus ? " +" : " -");
        EXPECT_EQ(engine("SpeakTimes"), QString(c.stored ? c.stored : "before"))
            << c.typed << (c.plus ? " +" : " -");
    }
}

// With TTS and REAL both off, OK warns before and after its checks. A missing index is reported,
// followed by the message that recorded voices cannot be used. The typed values are still stored,
// and finished is emitted once.
TEST_F(Form1Test, OkStoresTheIndexFrameChecksAndWarnsTwiceWhenBothAreOff) {
    store("TTS", "0");
    store("REAL", "0");
    sonrel::Form1& f = open();
    int finished = 0;
    QObject::connect(&f, &sonrel::Form1::finished, [&finished] { ++finished; });
    f.show();
    f.Text1->setText(home_.file("none.idx"));
    f.Text4->setText("/usr/bin/lame");
    f.Text5->setText("/v");
    f.Check3->setChecked(true);
    f.Command3->click();
    EXPECT_EQ(engine("IDX"), home_.file("none.idx"));
    EXPECT_EQ(engine("LameDir"), QString("/usr/bin/lame"));
    EXPECT_EQ(engine("RPath"), QString("/v"));
    EXPECT_EQ(engine("UseRPath"), QString("1"));
    const QString warning = sonrel::bothOffText();
    EXPECT_EQ(
        prompts_.messages(),
        QStringList({warning, QString::fromUtf8("你指定的索引文件不存在，请重新选择！"),
                     QString::fromUtf8("真人语音设置失败，Sonrel不能使用真人语音"), warning}));
    EXPECT_EQ(finished, 1);
}

// A fresh setup has no index: OK stores and ends without a word about it.
TEST_F(Form1Test, OkWithNoIndexSetSaysNothingAboutTheIndex) {
    // An empty or all-space box stores the box as typed, without trimming, and gives no message at
    // all.
    for (const char* box : {"", "   "}) {
        prompts_.clear();
        sonrel::Form1& f = open();
        int finished = 0;
        QObject::connect(&f, &sonrel::Form1::finished, [&finished] { ++finished; });
        f.show();
        f.Text1->setText(box);
        f.Command3->click();
        EXPECT_EQ(prompts_.messages(), QStringList()) << '"' << box << '"';
        EXPECT_EQ(finished, 1);
        EXPECT_EQ(engine("IDX"), QString(box));
        EXPECT_EQ(engine("Voice"), QString("VW Paul"));
    }
}

// The chooser stands in for a file dialog. Choosing an index stores IDX at once and fills Text5
// from the file's RPath entry, trimmed of spaces, but RPath itself is stored only by OK.
TEST_F(Form1Test, IndexSettingsReadTheRelativeFolderAndStoreTheIndex) {
    const QString index = home_.file("word.idx");
    QFile out(index);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("[RPath]\r\nRPath=  D:\\voice  \r\n[word]\r\napple=a.wav\r\n");
    out.close();
    sonrel::Form1& f = open();
    f.setIndexChooser([&index] { return index; });
    f.Command1->click();
    EXPECT_EQ(f.Text1->text(), index);
    EXPECT_EQ(f.Text5->text(), QString("D:\\voice"));
    EXPECT_EQ(engine("IDX"), index);
    EXPECT_EQ(engine("RPath"), QString("(absent)")); // stored only by OK
    EXPECT_EQ(prompts_.messages(), QStringList{QString::fromUtf8("TTS和真人语音设置完成！")});
    // The add-voice button refuses an index with a second section.
    prompts_.clear();
    // The index has a [RPath] section besides [word], so add-voice refuses it with a single
    // prompt.
    f.Command4->click();
    ASSERT_EQ(prompts_.records().size(), 1);
    EXPECT_EQ(prompts_.records().first().title, QString::fromUtf8("索引文件格式不正确"));
}

// An index with only [word]: the add-voice dialog writes into it under "WORD"
// while this window is hidden, and "退　出" brings the window back.
TEST_F(Form1Test, AddVoiceWritesIntoTheWordSectionWhileTheWindowHides) {
    const QString index = home_.file("word.idx");
    QFile out(index);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("[word]\r\napple=a.wav\r\n");
    out.close();
    sonrel::Form1& f = open();
    // The output factory returns nullptr; this case never speaks.
    f.setAddVoiceNeeds({[] { return nullptr; }, home_.path(), {}});
    f.Text1->setText(index);
    f.show();
    // The button opens the dialog and hides this window; the dialog's controls are reached by
    // object name.
    f.Command4->click();
    addvoice::AddVoiceDialog* dialog = f.addVoiceDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8("Sonrel语音　添加语音库"));
    dialog->findChild<QPlainTextEdit*>("Text1")->setPlainText("pear");
    dialog->findChild<QLineEdit*>("Text2")->setText("/voices/pear.wav");
    dialog->findChild<QPushButton*>("Command2")->click();
    EXPECT_EQ(prompts_.messages().last(), QString::fromUtf8("新语音文件添加成功！"));
    QFile in(index);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    EXPECT_TRUE(in.readAll().contains("pear=/voices/pear.wav"));
    // Command3 hides the dialog and shows this window again.
    dialog->findChild<QPushButton*>("Command3")->click();
    EXPECT_TRUE(f.isVisible());
    EXPECT_FALSE(dialog->isVisible());
}

// Its "T" speaks with the default voice and rate stored when the dialog is
// made (this window changes them after the program's start); hidden, the
// dialog keeps its voice, and made anew it takes what is stored then.
TEST_F(Form1Test, AddVoiceSpeaksWithTheVoiceAndRateStoredWhenItIsMade) {
    // Real installed voices are used, and at least two are needed so the chosen voice can differ
    // from the one selected at start.
    writeFileContents(home_.file("word.idx"), "[word]\r\napple=a.wav\r\n");
    const sonrel::VoiceList voices = speech::installedVoices();
    ASSERT_GE(voices.size(), 2);
    sonrel::Form1& f = open(voices);
    QList<QByteArray> heard;
    f.setAddVoiceNeeds(
        {[&heard] { return std::make_unique<HeardOutput>(heard); }, home_.path(), {}});
    f.Text1->setText(home_.file("word.idx"));
    f.show();
    // Renders the text with a given voice and rate to get the expected sound length in bytes.
    const auto spokenLength = [](const speech::VoiceToken& voice, int rate) {
        const speech::Voice reference(speech::UserDefaults{voice, rate});
        const Result<QByteArray> sound =
            reference.renderSound("apple pie", reference.outputFormatType());
        EXPECT_TRUE(succeeded(sound));
        return sound ? sound->size() : 0;
    };
    // Each call clicks add-voice, which reuses a hidden dialog or makes a new one, speaks the text
    // through Command6, waits for the speaker's spoken signal and returns the length of the first
    // sound heard.
    const auto sayApplePie = [&f, &heard] {
        f.Command4->click();
        addvoice::AddVoiceDialog* dialog = f.addVoiceDialog();
        EXPECT_NE(dialog, nullptr);
        dialog->findChild<QPlainTextEdit*>("Text1")->setPlainText("apple pie");
        heard.clear();
        dialog->findChild<QPushButton*>("Command6")->click();
        EXPECT_TRUE(waitFor(dialog->findChild<speech::Speaker*>(), &speech::Speaker::spoken));
        return heard.value(0).size();
    };
    const speech::VoiceToken started = voices.at(f.VoiceCB->currentIndex());
    // The last voice and rate 6 are stored before the dialog is first made, so it must pick them
    // up.
    const int chosen = static_cast<int>(voices.size()) - 1;
    f.VoiceCB->setCurrentIndex(chosen);
    emit f.VoiceCB->activated(chosen);
    f.RateSldr->setValue(6);
    const qsizetype expected = spokenLength(voices.at(chosen), 6);
    // The start voice at rate 0 must differ by more than a tenth, or the check below could not
    // tell the two apart.
    ASSERT_GT(std::abs(spokenLength(started, 0) - expected), expected / 10);
    // The engine carries a little state from one text to the next: lengths, not bytes.
    EXPECT_NEAR(sayApplePie(), expected, expected / 50);

    // "退　出" keeps the dialog and its voice; its close box lets it go.
    f.addVoiceDialog()->findChild<QPushButton*>("Command3")->click();
    // The rate changes while the dialog is only hidden, and the dialog keeps speaking at rate 6.
    f.RateSldr->setValue(-6);
    EXPECT_NEAR(sayApplePie(), expected, expected / 50);
    f.addVoiceDialog()->close();
    // Closing schedules the dialog's deletion; delivering the deferred deletes makes the next
    // click build a new dialog, which reads rate -6.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const qsizetype slower = spokenLength(voices.at(chosen), -6);
    ASSERT_GT(std::abs(slower - expected), expected / 10);
    EXPECT_NEAR(sayApplePie(), slower, slower / 50);
}

// Clicking the checks stores TTS and REAL at once without warning. Closing gives the warning once
// and does not store the typed index.
TEST_F(Form1Test, ClosingWarnsWhenBothAreOffAndStoresNoIndexFrame) {
    sonrel::Form1& f = open();
    f.show();
    f.Check1->click();
    f.Check2->click();
    EXPECT_TRUE(prompts_.messages().isEmpty()); // a click stores, it does not warn
    EXPECT_EQ(engine("TTS"), QString("0"));
    EXPECT_EQ(engine("REAL"), QString("0"));
    f.Text1->setText("/typed/but/not/stored.idx");
    f.close();
    EXPECT_EQ(prompts_.messages(), QStringList{sonrel::bothOffText()});
    EXPECT_EQ(engine("IDX"), QString("(absent)"));
}

} // namespace

namespace {

// A registry inside a plain file can never be written, yet the window still opens with its
// defaults.
TEST(Form1Unstored, AValueThatCannotBeStoredIsReported) {
    TestHome home;
    QFile plain(home.file("plain"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    // The registry's folder is a plain file: no write can succeed.
    Registry registry(home.file("plain/registry.ini"));
    ScriptedPrompts prompts;
    sonrel::Form1 f(prompts, registry, someVoices());
    EXPECT_TRUE(f.Check1->isChecked());     // the defaults show
    // The only message at start is the failure to store the chosen voice.
    ASSERT_EQ(prompts.records().size(), 1); // the start's voice was not stored
    EXPECT_TRUE(prompts.records().first().text.startsWith(QString::fromUtf8("设置未能保存：")));
    EXPECT_EQ(prompts.records().first().title, QString::fromUtf8("有错误"));
    // Each further store attempt that fails adds one more message.
    f.Check2->click();
    EXPECT_EQ(prompts.records().size(), 2);
}

} // namespace
