/*
 * Drives the voice dialog through its widgets against a scratch registry and scripted prompts.
 * Each test opens a Form3 on a fixed voice list, clicks or sets controls, then checks either
 * widget state or the engine values written under one registry key. The fixture holds the dialog
 * only through a QPointer, because OK deletes the dialog later; the pointer goes null then, and
 * the destructor deletes whatever is still open. A failed check must leave the registry empty and
 * report through the prompts object, whose records the tests read back.
 */
#include "platform/prompts/prompts.h"
#include "platform/registry/registry.h"
#include "sonrel/enginevalues.h"
#include "sonrel/ui/form3.h"
#include "tests/support/testenv.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

namespace {

// The registry key every engine value is read from and written to, made once from the narrow
// constant.
const QString kEngine = QString::fromUtf8(sonrel::kEngineKey);

// Two VW Kate entries, so a lookup that picks the last match lands on index 2 rather than 0. Only
// the two entries whose third field is not 409 reach Combo3.
sonrel::VoiceList someVoices() {
    return {{"VW Kate", "id-kate-1", "409"},
            {"US", "id-us", "409"},
            {"VW Kate", "id-kate-2", "409"},
            {"VW Wang", "id-wang", "804"},
            {"GB", "id-gb", "809"}};
}

class Form3Test : public ::testing::Test {
  protected:
    // Members start in declaration order, so home_ exists before registry_ takes its path; each
    // test starts with no stored values.
    Form3Test() : registry_(home_.registryPath()) {}

    // Made on the heap: the OK and the close box destroy the dialog.
    sonrel::Form3* open(const sonrel::VoiceList& voices = someVoices()) {
        form_ = new sonrel::Form3(prompts_, registry_, voices);
        form_->show();
        return form_;
    }
    // Deleting the null pointer of a QPointer whose dialog OK already destroyed does nothing, so
    // no dialog is deleted twice.
    ~Form3Test() override { delete form_.data(); }

    QString engine(const QString& name) const {
        // A missing value reads as the marker "(absent)", so a test can tell an unwritten value
        // from a written one.
        return registry_.readText(kEngine, name).value_or("(absent)");
    }
    void store(const QString& name, const QString& text) {
        // An ASSERT inside a void helper returns only from the helper; the calling test goes on
        // after a failed write.
        ASSERT_TRUE(succeeded(registry_.writeText(kEngine, name, text)));
    }

    TestHome home_;
    Registry registry_;
    ScriptedPrompts prompts_;
    // Becomes null once the dialog is destroyed, which the tests use to see whether OK closed it.
    QPointer<sonrel::Form3> form_;
};

TEST_F(Form3Test, OpensOnTheDefaults) {
    sonrel::Form3* f = open();
    EXPECT_EQ(f->windowTitle(), QString::fromUtf8("对话语音设置"));
    EXPECT_EQ(f->Text1->text(), QString("<E>"));
    EXPECT_EQ(f->Text2->text(), QString("<K>"));
    EXPECT_EQ(f->Text4->text(), QString("<C>"));
    // Text4 holds a value but is hidden; OK still stores it as SPC.
    EXPECT_FALSE(f->Text4->isVisibleTo(f));
    EXPECT_TRUE(f->Option3->isChecked());
    EXPECT_TRUE(f->Check1->isChecked());
    EXPECT_TRUE(f->Check5->isChecked());
    EXPECT_FALSE(f->Check2->isChecked());
    // A single space is the default separator text; an empty one is refused when Check2 is
    // checked.
    EXPECT_EQ(f->Text3->text(), QString(" "));
    // No stored names: the last VW Kate, the first voice, the last VW Wang.
    EXPECT_EQ(f->Combo1->currentIndex(), 2);
    EXPECT_EQ(f->Combo2->currentIndex(), 0);
    EXPECT_EQ(f->Combo3->count(), 2); // voices other than US English
    EXPECT_EQ(f->Combo3->currentText(), QString("VW Wang"));
}

TEST_F(Form3Test, OkStoresEveryValue) {
    sonrel::Form3* f = open();
    f->Option4->click();
    f->Combo2->setCurrentIndex(1);
    f->Check4->click();
    f->Check2->click();
    f->Text3->setText(",");
    // Command1 is OK: it stores the values, shows no message and schedules the dialog's deletion.
    f->Command1->click();
    EXPECT_TRUE(prompts_.messages().isEmpty());
    // The deletion is posted, so pending DeferredDelete events are flushed before the pointer is
    // checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form_.isNull()); // unloaded
    // The pause piece in front of each VOICE value while Check1 is on; VOICE2 also ends with the
    // mute piece because Check4 was clicked in mode 3.
    const QString pause = " ,<volume level=\"0\">P<volume level=\"100\">";
    EXPECT_EQ(engine("SP1"), QString("<E>"));
    EXPECT_EQ(engine("SP2"), QString("<K>"));
    EXPECT_EQ(engine("SPC"), QString("<C>"));
    // Option4 is stored as DVOICE 3.
    EXPECT_EQ(engine("DVOICE"), QString("3"));
    EXPECT_EQ(engine("VOICE1"), pause + "<voice required=\"name=VW Kate\">");
    EXPECT_EQ(engine("VOICE2"), pause + "<voice required=\"name=US\"><volume level=\"0\">");
    EXPECT_EQ(engine("VOICEC"), pause + "<voice required=\"name=VW Wang\">");
    EXPECT_EQ(engine("FirstRealStr"), QString(","));
    EXPECT_EQ(engine("FirstReal"), QString("1"));
    EXPECT_EQ(engine("NoPhonemic"), QString("1"));
    // Check4 stores Mute as 2; a stored 1 checks Check3 instead, as
    // StoredNamesPickTheLastMatchElseTheFirstEntry shows.
    EXPECT_EQ(engine("Mute"), QString("2"));

    // The next opening reads them back.
    sonrel::Form3* again = open();
    EXPECT_TRUE(again->Option4->isChecked());
    // Loaded in mode 3, Check3 stays disabled, as after clicking Option4.
    EXPECT_FALSE(again->Check3->isEnabled());
    EXPECT_TRUE(again->Check4->isChecked());
    EXPECT_EQ(again->Combo2->currentText(), QString("US"));
    EXPECT_EQ(again->Text3->text(), QString(","));
}

TEST_F(Form3Test, FailedChecksStoreNothing) {
    // Each row picks a mode, the two tag texts, the Check2 state and the separator, and names the
    // one error OK must then show.
    const struct {
        QRadioButton* sonrel::Form3::*option;
        const char* text1;
        const char* text2;
        bool firstReal;
        const char* text3;
        const char* message;
    } cases[] = {
        {&sonrel::Form3::Option1, "", "<K>", false, " ", "替代语音1不能为空"},
        {&sonrel::Form3::Option2, "<E>", "", false, " ", "替代语音1、2不能为空"},
        {&sonrel::Form3::Option2, "", "<K>", false, " ", "替代语音1、2不能为空"},
        {&sonrel::Form3::Option3, "<E>", "<K>", true, "", "句子首单词分割符不能为空"},
    };
    for (const auto& c : cases) {
        prompts_.clear();
        sonrel::Form3* f = open();
        (f->*c.option)->click();
        f->Text1->setText(c.text1);
        f->Text2->setText(c.text2);
        f->Check2->setChecked(c.firstReal);
        f->Text3->setText(c.text3);
        f->Command1->click();
        // Exactly one prompt per failed check.
        ASSERT_EQ(prompts_.records().size(), 1) << c.message;
        EXPECT_EQ(prompts_.records().first().text, QString::fromUtf8(c.message));
        EXPECT_EQ(prompts_.records().first().title, QString::fromUtf8("错误"));
        EXPECT_FALSE(form_.isNull()); // stays open
        // Nothing written: the key has no value names at all.
        EXPECT_TRUE(registry_.valueNames(kEngine).isEmpty());
        // The dialog stays open after a failed check, so it is deleted here before the next row;
        // the QPointer then goes null.
        delete f;
    }
}

TEST_F(Form3Test, MuteBoxesExcludeEachOtherAndFollowThePause) {
    sonrel::Form3* f = open();
    f->Check3->click();
    f->Check4->click();
    // Checking Check4 clears Check3: the two mute boxes exclude each other.
    EXPECT_FALSE(f->Check3->isChecked());
    EXPECT_TRUE(f->Check4->isChecked());
    f->Check1->click(); // pause off
    // With the pause off, both mute boxes are disabled.
    EXPECT_FALSE(f->Check3->isEnabled());
    EXPECT_FALSE(f->Check4->isEnabled());
    f->Option4->click();
    f->Check1->click(); // pause on: mute 1 stays off in automatic recognition
    EXPECT_FALSE(f->Check3->isEnabled());
    EXPECT_TRUE(f->Check4->isEnabled());
    f->Option2->click();
    // Option2 enables Text2; Option1 disables it again.
    EXPECT_TRUE(f->Text2->isEnabled());
    f->Option1->click();
    EXPECT_FALSE(f->Text2->isEnabled());
}

// Loading selects the stored mode's option and runs its click; "不替换" is
// selected from the start, so for it no click runs and the boxes stay enabled.
TEST_F(Form3Test, LoadingEnablesTheBoxesOfTheStoredMode) {
    const struct {
        const char* dvoice; // nullptr: absent
        QRadioButton* sonrel::Form3::*option;
        bool tag2Enabled;
        bool mute1Enabled;
    } cases[] = {
        {nullptr, &sonrel::Form3::Option3, true, true}, {"0", &sonrel::Form3::Option3, true, true},
        {"1", &sonrel::Form3::Option2, true, true},     {"2", &sonrel::Form3::Option1, false, true},
        {"3", &sonrel::Form3::Option4, true, false},    {"7", &sonrel::Form3::Option3, true, true},
    };
    for (const auto& c : cases) {
        if (c.dvoice) {
            // Rows run in order against the same registry, so the absent row has to come first;
            // each later row overwrites DVOICE.
            store("DVOICE", c.dvoice);
        }
        sonrel::Form3* f = open();
        const char* shown = c.dvoice ? c.dvoice : "(absent)";
        // An unknown stored mode such as 7 falls back to Option3, like an absent one.
        EXPECT_TRUE((f->*c.option)->isChecked()) << shown;
        EXPECT_EQ(f->Text2->isEnabled(), c.tag2Enabled) << shown;
        EXPECT_EQ(f->Check3->isEnabled(), c.mute1Enabled) << shown;
        EXPECT_TRUE(f->Check4->isEnabled()) << shown;
        delete f;
    }
}

TEST_F(Form3Test, WithoutAChineseVoiceThereIsNoAutomaticRecognition) {
    store("DVOICE", "3");
    // Both voices count as US English for Combo3, including the one whose field is "409;9", so
    // Combo3 stays empty.
    sonrel::Form3* f = open({{"US", "id-us", "409"}, {"US 2", "id-us2", "409;9"}});
    EXPECT_EQ(f->Combo3->count(), 0);
    // With Combo3 empty, Option4 is disabled, and the stored mode 3 ends on Option1 rather than
    // Option3.
    EXPECT_FALSE(f->Option4->isEnabled());
    EXPECT_TRUE(f->Option1->isChecked());
}

TEST_F(Form3Test, StoredNamesPickTheLastMatchElseTheFirstEntry) {
    // A stored name with no matching voice selects index 0.
    store("VOICE1", "<voice required=\"name=gone\">"); // a name, but not installed
    // VW Kate is found twice; the last one, index 2, is chosen.
    store("VOICE2", "<voice required=\"name=VW Kate\">");
    // The name is found behind the pause piece, so GB is selected.
    store("VOICEC", " ,<volume level=\"0\">P<volume level=\"100\"><voice required=\"name=GB\">");
    store("Mute", "1");
    sonrel::Form3* f = open();
    EXPECT_EQ(f->Combo1->currentIndex(), 0);
    EXPECT_EQ(f->Combo2->currentIndex(), 2);
    EXPECT_EQ(f->Combo3->currentText(), QString("GB"));
    // VOICE1 without the pause piece shows the pause box cleared.
    EXPECT_FALSE(f->Check1->isChecked());
    EXPECT_TRUE(f->Check3->isChecked());
    // Mute 1 checks Check3, but with the pause box cleared it stays disabled.
    EXPECT_FALSE(f->Check3->isEnabled());
}

} // namespace
