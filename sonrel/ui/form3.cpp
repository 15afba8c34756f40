/*
 * Builds the dialog-voice window at fixed pixel positions, loads it from the stored DialogVoice,
 * and stores it back on OK. The constructor builds the three voice frames and the option controls,
 * then wires the clicks. After that, load reads the stored values, sets each control and fills the
 * voice lists. The click slots enable the tag and mute boxes only where the chosen mode and the
 * pause allow them. load calls these slots directly, because setting a radio button by code emits
 * no click. values gathers the controls into a DialogVoice, which storeAndClose checks, stores and
 * then closes.
 */
#include "sonrel/ui/form3.h"

#include "platform/prompts/prompts.h"
#include "platform/registry/registry.h"
#include "platform/widgets/placement.h"
#include "platform/widgets/textfit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace sonrel {

namespace {

// The height of a one-line control of Sonrel's windows.
constexpr int kRowHeight = 24;

// The tag box sits in the gap of its label.
const QString kReplaceWith = QStringLiteral("将　 　　替换为");

struct VoiceRow {
    QLabel* label;
    QLineEdit* tag;
    QComboBox* list;
};

// Lays out one row at y 26 of its frame: the label, the tag box over the label's gap, and the
// voice list from x 124 to 350, which leaves room for a mute box at 360. For example, with 12
// pixels for "将" and 40 for the four blanks after it, gapStart is 12 and gapEnd is 52, so the box
// starts at 12 + 12 + 2 = 26 and is 52 - 12 - 4 = 36 wide.
VoiceRow voiceRow(QGroupBox* frame, const char* labelName, const char* tagName,
                  const char* listName) {
    VoiceRow row;
    row.label = placement::label(frame, kReplaceWith, labelName, 12, 26, 120, kRowHeight);
    // The box fills the blanks after "将", 2 pixels clear of the characters.
    const QFontMetrics fm(row.label->font());
    const int gapStart = fm.horizontalAdvance(kReplaceWith.left(1));
    const int gapEnd = fm.horizontalAdvance(kReplaceWith.left(5));
    row.tag =
        placement::line(frame, tagName, 12 + gapStart + 2, 26, gapEnd - gapStart - 4, kRowHeight);
    row.tag->setMaxLength(kMaxTag);
    row.list = placement::place(new QComboBox(frame), 124, 26, 226, 24);
    row.list->setObjectName(QString::fromLatin1(listName));
    return row;
}

// The stored position is a qsizetype and the list takes an int; a position of -1 leaves the list
// with no current item.
void showAt(QComboBox* list, qsizetype position) {
    list->setCurrentIndex(static_cast<int>(position));
}

} // namespace

// Every control is built before connecting and loading, since load sets the controls and calls the
// click slots directly; the texts are fitted last, once the loaded texts are in place.
Form3::Form3(Prompts& prompts, Registry& registry, const VoiceList& voices, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      prompts_(prompts), registry_(registry) {
    setObjectName(QStringLiteral("Form3"));
    // Each closing destroys the window, so every opening builds a fresh one from the stored
    // values.
    setAttribute(Qt::WA_DeleteOnClose);
    placement::closeOnEscape(this);
    setWindowTitle(QStringLiteral("对话语音设置"));
    setFixedSize(440, 446);
    buildVoiceFrames();
    buildOptions();
    Command1 = placement::button(this, QStringLiteral("确　定"), "Command1", 170, 404, 100, 32);
    connectControls();
    load(voices);
    textfit::fitTexts(this);
}

void Form3::buildVoiceFrames() {
    auto* frame1 =
        placement::frame(this, QStringLiteral("替代语音1（默认英语语音）"), 8, 8, 424, 64);
    const VoiceRow row1 = voiceRow(frame1, "Label1", "Text1", "Combo1");
    Label1 = row1.label, Text1 = row1.tag, Combo1 = row1.list;
    // This is only the built default; load always replaces it with the stored SP1.
    Text1->setText(QStringLiteral("<E>"));
    Check3 = placement::check(frame1, QStringLiteral("静音"), "Check3", 360, 26, 54, kRowHeight);

    auto* frame2 = placement::frame(this, QStringLiteral("替代语音2"), 8, 78, 424, 64);
    const VoiceRow row2 = voiceRow(frame2, "Label2", "Text2", "Combo2");
    Label2 = row2.label, Text2 = row2.tag, Combo2 = row2.list;
    Text2->setText(QStringLiteral("<K>"));
    Check4 = placement::check(frame2, QStringLiteral("静音"), "Check4", 360, 26, 54, kRowHeight);

    auto* frame3 = placement::frame(this, QStringLiteral("中文语音(用于智能识别时朗读中文语音)"), 8,
                                    148, 424, 64);
    const VoiceRow row3 = voiceRow(frame3, "Label6", "Text4", "Combo3");
    Label6 = row3.label, Text4 = row3.tag, Combo3 = row3.list;
    Text4->setText(QStringLiteral("<C>"));
    // The Chinese tag is never shown, and this row has no mute box.
    Text4->hide();
}

void Form3::buildOptions() {
    auto* frame = placement::frame(this, QStringLiteral("语音替换方式"), 8, 218, 424, 84);
    const auto option = [frame](const QString& text, const char* name, int x, int y, int w) {
        auto* button = placement::place(new QRadioButton(text, frame), x, y, w, 24);
        button->setObjectName(QString::fromLatin1(name));
        return button;
    };
    Option1 = option(QStringLiteral("单替换"), "Option1", 12, 24, 90);
    Option2 = option(QStringLiteral("双替换"), "Option2", 108, 24, 90);
    Option3 = option(QStringLiteral("不替换"), "Option3", 204, 24, 90);
    Option4 = option(QStringLiteral("中英文智能识别"), "Option4", 12, 52, 180);
    // The radio buttons share one frame, so they exclude each other; "不替换" is the mode that load
    // leaves untouched.
    Option3->setChecked(true);

    Check5 = placement::check(this, QStringLiteral("不朗读[]中的内容"), "Check5", 16, 306, 180,
                              kRowHeight);
    Check5->setChecked(true);
    Check1 = placement::check(this, QStringLiteral("切换语音前停顿"), "Check1", 230, 306, 180,
                              kRowHeight);
    Check1->setChecked(true);

    auto* first = placement::frame(this, QStringLiteral("句子首词真人发音"), 8, 336, 424, 60);
    Check2 = placement::check(first, QStringLiteral("句子首词真人发音"), "Check2", 12, 26, 160,
                              kRowHeight);
    Label3 =
        placement::label(first, QStringLiteral("单词分割符："), "Label3", 190, 26, 96, kRowHeight);
    Text3 = placement::line(first, "Text3", 288, 26, 30, kRowHeight);
    // The word separator is a single character, a blank by default.
    Text3->setMaxLength(1);
    Text3->setText(QStringLiteral(" "));
}

// These are connected to clicked, not toggled, so setting a check by code, as load does, runs none
// of them.
void Form3::connectControls() {
    connect(Option1, &QRadioButton::clicked, this, &Form3::disableSecondTag);
    connect(Option2, &QRadioButton::clicked, this, &Form3::enableSecondTag);
    connect(Option3, &QRadioButton::clicked, this, &Form3::disableSecondTag);
    connect(Option4, &QRadioButton::clicked, this, &Form3::disableFirstMute);
    connect(Check1, &QCheckBox::clicked, this, &Form3::followPause);
    connect(Check3, &QCheckBox::clicked, this, &Form3::clearSecondMute);
    connect(Check4, &QCheckBox::clicked, this, &Form3::clearFirstMute);
    connect(Command1, &QPushButton::clicked, this, &Form3::storeAndClose);
}

void Form3::load(const VoiceList& voices) {
    const DialogVoice d = loadDialogVoice(registry_);
    // The option of the stored mode, with its click action. "不替换" is
    // already selected: no click runs, and the tag boxes stay as built.
    switch (d.mode) {
    case Mode::Single:
        Option1->setChecked(true), disableSecondTag();
        break;
    case Mode::Double:
        Option2->setChecked(true), enableSecondTag();
        break;
    case Mode::Auto:
        Option4->setChecked(true), disableFirstMute();
        break;
    case Mode::None:
        break;
    }
    Check1->setChecked(d.pause);
    // Without the pause neither mute box can be used; followPause gives the same result when
    // Check1 is clicked.
    if (!d.pause) {
        Check3->setEnabled(false);
        Check4->setEnabled(false);
    }
    Text1->setText(d.SP1);
    Text2->setText(d.SP2);
    Text4->setText(d.SPC);
    Check2->setChecked(d.FirstReal);
    Check5->setChecked(d.NoPhonemic);
    Text3->setText(d.FirstRealStr);
    Check3->setChecked(d.mute1);
    Check4->setChecked(d.mute2);
    // The lists are filled last, because fillLists may change the mode chosen above.
    fillLists(voices, d);
}

void Form3::fillLists(const VoiceList& voices, const DialogVoice& stored) {
    const VoiceList chinese = chineseVoices(voices);
    // Both replacement lists hold every voice in order; the Chinese list holds only the voices
    // chineseVoices keeps.
    for (const speech::VoiceToken& v : voices) {
        Combo1->addItem(v.name);
        Combo2->addItem(v.name);
    }
    for (const speech::VoiceToken& v : chinese) {
        Combo3->addItem(v.name);
    }
    const ListPositions at = listPositions(stored, voices);
    showAt(Combo1, at.voice1);
    showAt(Combo2, at.voice2);
    if (!chinese.isEmpty()) {
        showAt(Combo3, at.voiceC);
        return;
    }
    // Without a Chinese voice there is no automatic recognition.
    Option4->setEnabled(false);
    // A stored automatic mode falls back to single replacement with its click action. The first
    // mute box, which disableFirstMute turned off, again follows the pause.
    if (Option4->isChecked()) {
        Option1->setChecked(true);
        disableSecondTag();
        Check3->setEnabled(Check1->isChecked());
    }
}

void Form3::disableSecondTag() {
    Text2->setEnabled(false);
}

void Form3::enableSecondTag() {
    Text2->setEnabled(true);
}

void Form3::disableFirstMute() {
    Check3->setEnabled(false);
}

// For example, with the pause on and "中英文智能识别" chosen, Check4 is enabled and Check3 stays
// disabled; with the pause off, both are disabled.
void Form3::followPause() {
    const bool on = Check1->isChecked();
    Check4->setEnabled(on);
    Check3->setEnabled(on && !Option4->isChecked());
}

// Clicking one mute box clears the other, so clicks leave at most one of them checked; load may
// still set both from the stored values.
void Form3::clearSecondMute() {
    Check4->setChecked(false);
}

void Form3::clearFirstMute() {
    Check3->setChecked(false);
}

DialogVoice Form3::values() const {
    DialogVoice d;
    d.SP1 = Text1->text();
    d.SP2 = Text2->text();
    d.SPC = Text4->text();
    // Option3, or no option at all, reads as no replacement.
    d.mode = Option1->isChecked()   ? Mode::Single
             : Option2->isChecked() ? Mode::Double
             : Option4->isChecked() ? Mode::Auto
                                    : Mode::None;
    d.pause = Check1->isChecked();
    d.voice1 = Combo1->currentText();
    d.voice2 = Combo2->currentText();
    // This is empty when no Chinese voice was listed.
    d.voiceC = Combo3->currentText();
    d.FirstReal = Check2->isChecked();
    d.FirstRealStr = Text3->text();
    d.NoPhonemic = Check5->isChecked();
    d.mute1 = Check3->isChecked();
    d.mute2 = Check4->isChecked();
    return d;
}

void Form3::storeAndClose() {
    const DialogVoice d = values();
    // A failed check shows its text, stores nothing and leaves the window open.
    if (const QString problem = checkDialogVoice(d); !problem.isEmpty()) {
        prompts_.message(problem, QString::fromUtf8(kCheckTitle), Prompts::Icon::Critical);
        return;
    }
    // Only the box goes back to its built blank; d was read before this and is stored with the
    // empty text.
    if (d.FirstRealStr.isEmpty()) {
        Text3->setText(QStringLiteral(" "));
    }
    // A false from reportStored keeps the window open.
    if (!reportStored(storeDialogVoice(registry_, d), prompts_)) {
        return;
    }
    close();
}

} // namespace sonrel
