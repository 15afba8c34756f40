// Sonrel as a user drives it on an X server: every value of the main window
// changed once and read back from the registry file, the dialog-voice window
// on the stored mode "0", and the add-voice dialog's "T" with the voice and
// rate stored before it opened.
#include "addvoice/ui/addvoicedialog.h"
#include "platform/folders/folders.h"
#include "platform/media/devicerecorder.h"
#include "platform/prompts/ui/messageboxprompts.h"
#include "platform/registry/registry.h"
#include "platform/speech/soundoutput.h"
#include "platform/speech/voice.h"
#include "platform/speech/voices.h"
#include "sonrel/enginevalues.h"
#include "sonrel/ui/form1.h"
#include "sonrel/ui/form3.h"
#include "tests/e2e/e2e_support.h"
#include "tests/support/notingoutput.h"
#include "tests/support/testenv.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <cstdlib>

namespace {

const QString kEngine = QString::fromUtf8(sonrel::kEngineKey);
const QString kVoices = QString::fromUtf8(speech::kVoicesKey);

// Replaces the text of a line box by typing, as a user does.
void retype(QLineEdit* box, const QString& text) {
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClicks(box, text);
}

qsizetype spokenLength(const speech::VoiceToken& voice, int rate, const QString& text) {
    const speech::Voice reference(speech::UserDefaults{voice, rate});
    const Result<QByteArray> sound = reference.renderSound(text, reference.outputFormatType());
    EXPECT_TRUE(succeeded(sound));
    return sound ? sound->size() : 0;
}

TEST(SonrelE2E, EveryValueStoredTheDialogsOpenOnWhatIsStored) {
    TestHome home;
    const QString index = home.file("word.idx");
    writeFileContents(index, "[word]\r\napple=/v/apple.wav\r\n");
    {
        Registry before;
        ASSERT_TRUE(succeeded(before.writeText(kEngine, "DVOICE", "0")));
    }

    // As main() builds it.
    Registry registry;
    MessageBoxPrompts prompts;
    const sonrel::VoiceList voices = speech::installedVoices();
    ASSERT_GE(voices.size(), 2);
    const speech::VoiceToken lastVoice = voices.last();
    sonrel::Form1 window(prompts, registry, voices);
    prompts.setParent(&window);
    QList<QByteArray> heard;
    window.setAddVoiceNeeds({[&heard] { return std::make_unique<HeardOutput>(heard); },
                             folders::programFolder(),
                             [] { return std::make_unique<media::DeviceRecorder>(); }});
    bool finished = false;
    QObject::connect(&window, &sonrel::Form1::finished, [&finished] { finished = true; });
    e2e::ModalAnswerer answerer;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const speech::VoiceToken startVoice = voices.at(window.VoiceCB->currentIndex());

    // Both modes off; the reading times typed as 9 and stepped down, then up.
    e2e::click(window.Check1);
    e2e::click(window.Check2);
    retype(window.Text3, "9");
    e2e::click(window.Command7);
    EXPECT_EQ(window.Text3->text(), QString("8"));
    for (int i = 0; i < 5; ++i) {
        e2e::click(window.Command7);
    }
    e2e::click(window.Command6);
    EXPECT_EQ(window.Text3->text(), QString("4"));

    // The last voice of the list and a faster rate, by the keyboard.
    window.VoiceCB->setFocus();
    QTest::keyClick(window.VoiceCB, Qt::Key_End);
    ASSERT_EQ(window.VoiceCB->currentText(), lastVoice.name);
    window.RateSldr->setFocus();
    for (int i = 0; i < 6; ++i) {
        QTest::keyClick(window.RateSldr, Qt::Key_Right);
    }
    const int rate = window.RateSldr->value();
    EXPECT_EQ(rate, 6);

    // The index box, then the rest of the index frame.
    retype(window.Text1, index);
    e2e::click(window.Command2);
    EXPECT_TRUE(answerer.waitForText(QString::fromUtf8("TTS和真人语音设置完成！")));
    e2e::click(window.Check3);
    retype(window.Text5, "/v");
    retype(window.Text4, "/usr/bin/lame");

    // 对话语音设置 on the stored "0": "不替换" with the <K> box enabled.
    e2e::click(window.Command5);
    sonrel::Form3* form3 = window.dialogVoice();
    ASSERT_NE(form3, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form3));
    EXPECT_TRUE(form3->Option3->isChecked());
    EXPECT_TRUE(form3->Text2->isEnabled());
    EXPECT_EQ(form3->Text2->text(), QString("<K>"));
    form3->close();
    ASSERT_TRUE(e2e::waitUntil([&window] { return window.dialogVoice() == nullptr; }));

    // "添加自定义语音": "T" speaks with the voice and rate stored by now.
    e2e::click(window.Command4);
    QWidget* addVoice = window.addVoiceDialog();
    ASSERT_NE(addVoice, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(addVoice));
    EXPECT_FALSE(window.isVisible());
    auto* word = e2e::control<QPlainTextEdit>(addVoice, "Text1");
    word->setFocus();
    QTest::keyClicks(word, "apple pie");
    e2e::click(addVoice, "Command6");
    ASSERT_TRUE(e2e::waitUntil([&heard] { return !heard.isEmpty(); }));
    const qsizetype expected = spokenLength(lastVoice, rate, "apple pie");
    // The engine carries a little state from one text to the next: lengths, not bytes.
    EXPECT_NEAR(heard.first().size(), expected, expected / 50);
    // What the program started with would sound otherwise.
    EXPECT_GT(std::abs(spokenLength(startVoice, 0, "apple pie") - expected), expected / 10);
    e2e::click(addVoice, "Command3");
    ASSERT_TRUE(e2e::waitUntil([&window] { return window.isVisible(); }));

    // "确  定" stores the index frame, warns before and after the check, and ends.
    const qsizetype seenBefore = answerer.seen().size();
    e2e::click(window.Command3);
    ASSERT_TRUE(e2e::waitUntil([&finished] { return finished; }));
    QStringList atOk = answerer.texts().mid(seenBefore);
    EXPECT_EQ(atOk,
              QStringList({sonrel::bothOffText(), QString::fromUtf8("TTS和真人语音设置完成！"),
                           sonrel::bothOffText()}));

    const Registry after;
    const auto engine = [&after](const char* name) {
        return after.readText(kEngine, name).value_or("(absent)");
    };
    EXPECT_EQ(engine("TTS"), QString("0"));
    EXPECT_EQ(engine("REAL"), QString("0"));
    EXPECT_EQ(engine("SpeakTimes"), QString("4"));
    EXPECT_EQ(engine("Voice"), lastVoice.name);
    EXPECT_EQ(after.readText(kVoices, "DefaultTokenId"), lastVoice.id);
    EXPECT_EQ(after.readDword(kVoices, "DefaultTTSRate"), quint32(6));
    EXPECT_EQ(engine("IDX"), index);
    EXPECT_EQ(engine("LameDir"), QString("/usr/bin/lame"));
    EXPECT_EQ(engine("RPath"), QString("/v"));
    EXPECT_EQ(engine("UseRPath"), QString("1"));
    EXPECT_EQ(engine("DVOICE"), QString("0"));
}

} // namespace
