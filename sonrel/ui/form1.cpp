/*
 * The main settings window. The mode and voice controls store their values under the engine key as
 * soon as they change. The index, encoder and relative-path values wait for the buttons: the index
 * setup stores only IDX, and OK stores all of them. The constructor builds the frames, reads the
 * stored values and connects the controls in that order, so loading triggers no store handlers. It
 * then stores the preselected voice. Every write goes through stored(), which reports a failure
 * through the prompts. The dialog-voice window and the add-voice dialog are made on first use and
 * kept as children. Closing the window ends the program through finished.
 */
#include "sonrel/ui/form1.h"

#include "addvoice/ui/addvoicedialog.h"
#include "platform/media/recorder.h"
#include "platform/prompts/prompts.h"
#include "platform/registry/registry.h"
#include "platform/speech/soundoutput.h"
#include "platform/speech/speaker.h"
#include "platform/speech/voice.h"
#include "platform/speech/voices.h"
#include "platform/widgets/placement.h"
#include "platform/widgets/textfit.h"
#include "sonrel/indexcheck.h"
#include "sonrel/ui/form3.h"
#include "voiceindex/voiceindex.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

namespace sonrel {

namespace {

// The height of a one-line control of Sonrel's windows.
constexpr int kRowHeight = 24;

// The largest RPath text the index lookup is asked to return.
constexpr int kRPathCapacity = 512;

// The add-voice dialog's own voice, a child of the dialog: made when the
// dialog is, with the user's defaults of that moment, and gone with it.
class DialogSpeech : public QObject {
  public:
    DialogSpeech(speech::UserDefaults defaults, std::unique_ptr<speech::SoundOutput> output)
        : voice_(std::move(defaults), std::move(output)), speaker_(voice_, this) {}
    speech::Speaker& speaker() { return speaker_; }

  private:
    speech::Voice voice_;
    speech::Speaker speaker_; // after the voice it speaks with
};

} // namespace

Form1::Form1(Prompts& prompts, Registry& registry, VoiceList voices, QWidget* parent)
    : QWidget(parent), prompts_(prompts), registry_(registry), voices_(std::move(voices)) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Sonrel语音　TTS和真人语音设置"));
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(420, 510);
    buildModeFrame();
    buildVoiceFrame();
    buildIndexFrame();
    Command3 = placement::button(this, QStringLiteral("确  定"), "Command3", 160, 468, 100, 32);

    // The file pickers are held as callables, so the rest of the window reaches QFileDialog only
    // through chooseIndex_ and chooseEncoder_.
    chooseIndex_ = [this] {
        // The idx filter is preselected even though "All Files" comes first in the filter list.
        QString selected = QStringLiteral("Word Index Files(*.idx)");
        return QFileDialog::getOpenFileName(
            this, QString(), Text1->text(),
            QStringLiteral("All Files (*);;Word Index Files(*.idx)"), &selected);
    };
    chooseEncoder_ = [this] {
        // The encoder is "lame" here; "lame.exe" names it on other systems.
        return QFileDialog::getOpenFileName(this, QStringLiteral("编码器选择"), Text4->text(),
                                            QStringLiteral("编码器(lame.exe lame)"));
    };
    loadValues();
    connectControls();
    // The start's selection is a selection: Voice and DefaultTokenId are stored.
    if (VoiceCB->currentIndex() >= 0) {
        storeChosenVoice();
    }
    textfit::fitTexts(this);
}

void Form1::buildModeFrame() {
    auto* frame =
        placement::frame(this, QStringLiteral("发音方式设置（点击后立即生效）"), 8, 8, 404, 92);
    Check2 = placement::check(frame, QStringLiteral("真人发音"), "Check2", 16, 24, 110, kRowHeight);
    Check1 = placement::check(frame, QStringLiteral("TTS发音"), "Check1", 136, 24, 110, kRowHeight);
    Label8 = placement::label(frame, QStringLiteral("朗读次数"), "Label8", 16, 58, 64, kRowHeight);
    Text3 = placement::line(frame, "Text3", 82, 56, 26, kRowHeight);
    // A single character; storesSpeakTimes then decides whether a typed value is stored.
    Text3->setMaxLength(1);
    Text3->setAlignment(Qt::AlignCenter);
    Command6 = placement::button(frame, QStringLiteral("+"), "Command6", 112, 56, 24, 24);
    Command7 = placement::button(frame, QStringLiteral("-"), "Command7", 138, 56, 24, 24);
    Command5 =
        placement::button(frame, QStringLiteral("对话语音设置"), "Command5", 252, 50, 140, 32);
}

void Form1::buildVoiceFrame() {
    auto* frame =
        placement::frame(this, QStringLiteral("TTS发音设置（点击后立即生效）"), 8, 108, 404, 116);
    placement::label(frame, QStringLiteral("声音选择"), "Label2", 16, 28, 70, kRowHeight);
    VoiceCB = placement::place(new QComboBox(frame), 88, 24, 302, 26);
    VoiceCB->setObjectName(QStringLiteral("VoiceCB"));
    placement::label(frame, QStringLiteral("语速设置"), "Label3", 16, 66, 70, kRowHeight);
    RateSldr = placement::place(new QSlider(Qt::Horizontal, frame), 88, 60, 302, 28);
    RateSldr->setObjectName(QStringLiteral("RateSldr"));
    RateSldr->setRange(-10, 10);
    RateSldr->setPageStep(1);
    RateSldr->setTickPosition(QSlider::TicksBelow);
    RateSldr->setTickInterval(1);
    RateSldr->setToolTip(QStringLiteral("设置语速"));
    placement::label(frame, QStringLiteral("慢"), "Label4", 88, 88, 30, kRowHeight);
    placement::label(frame, QStringLiteral("正常"), "Label5", 224, 88, 40, kRowHeight);
    placement::label(frame, QStringLiteral("快"), "Label6", 378, 88, 20, kRowHeight);
}

void Form1::buildIndexFrame() {
    auto* frame =
        placement::frame(this, QStringLiteral("真人语音库索引文件（点\"索引文件设置\"按钮后生效）"),
                         8, 232, 404, 224);
    Label1 = placement::label(frame, QStringLiteral("真人语音库素引文件："), "Label1", 16, 24, 300,
                              kRowHeight);
    Text1 = placement::line(frame, "Text1", 16, 46, 330, kRowHeight);
    Text1->setMaxLength(kMaxIndexPath);
    Command1 = placement::button(frame, QStringLiteral("....."), "Command1", 350, 46, 42, 24);
    Command2 =
        placement::button(frame, QStringLiteral("索引文件设置"), "Command2", 16, 80, 180, 32);
    Command4 =
        placement::button(frame, QStringLiteral("添加自定义语音"), "Command4", 212, 80, 180, 32);
    Check3 =
        placement::check(frame, QStringLiteral("相对路径目录"), "Check3", 16, 126, 118, kRowHeight);
    Text5 = placement::line(frame, "Text5", 136, 124, 256, kRowHeight);
    Label9 =
        placement::label(frame, QStringLiteral("Lame编码器(仅在将真人语音输出为wav文件时使用)"),
                         "Label9", 16, 162, 376, kRowHeight);
    Text4 = placement::line(frame, "Text4", 16, 186, 330, kRowHeight);
    Command8 = placement::button(frame, QStringLiteral("....."), "Command8", 350, 186, 42, 24);
}

void Form1::loadValues() {
    // A key that cannot be made leaves the defaults; the first write says why.
    (void)openEngineKey(registry_);
    const MainValues v = readMainValues(registry_);
    Check1->setChecked(v.TTS);
    Check2->setChecked(v.REAL);
    Text3->setText(v.SpeakTimes);
    Text1->setText(v.IDX);
    Text4->setText(v.LameDir);
    Text5->setText(v.RPath);
    Check3->setChecked(v.UseRPath);
    for (const speech::VoiceToken& voice : voices_) {
        VoiceCB->addItem(voice.name);
    }
    // startVoice gives -1 when no voice is installed, which leaves the box without a selection, so
    // the constructor then stores no voice.
    VoiceCB->setCurrentIndex(static_cast<int>(startVoice(voices_, v.Voice)));
    // The rate comes from the speech layer's per-user defaults, not from the engine key.
    RateSldr->setValue(speech::readUserDefaults(registry_).rate);
}

void Form1::connectControls() {
    connect(Check1, &QCheckBox::clicked, this, &Form1::storeTts);
    connect(Check2, &QCheckBox::clicked, this, &Form1::storeReal);
    connect(Text3, &QLineEdit::textChanged, this, &Form1::storeTypedSpeakTimes);
    connect(Command6, &QPushButton::clicked, this, &Form1::raiseSpeakTimes);
    connect(Command7, &QPushButton::clicked, this, &Form1::lowerSpeakTimes);
    connect(Command5, &QPushButton::clicked, this, &Form1::showDialogVoice);
    // activated fires only for a user's choice, not for the setCurrentIndex made while loading.
    connect(VoiceCB, &QComboBox::activated, this, &Form1::storeChosenVoice);
    // valueChanged fires at each step of a drag, and each step is written.
    connect(RateSldr, &QSlider::valueChanged, this, &Form1::storeRate);
    connect(Command1, &QPushButton::clicked, this, &Form1::browseIndex);
    connect(Command2, &QPushButton::clicked, this, &Form1::setUpIndex);
    connect(Command3, &QPushButton::clicked, this, &Form1::storeAndEnd);
    connect(Command4, &QPushButton::clicked, this, &Form1::addCustomVoice);
    connect(Command8, &QPushButton::clicked, this, &Form1::browseEncoder);
}

bool Form1::stored(const Status& status) {
    return reportStored(status, prompts_);
}

bool Form1::warnIfBothOff() {
    return sonrel::warnIfBothOff(Check1->isChecked(), Check2->isChecked(), prompts_);
}

void Form1::storeTts() {
    stored(writeValue(registry_, QStringLiteral("TTS"), flagText(Check1->isChecked())));
}

void Form1::storeReal() {
    stored(writeValue(registry_, QStringLiteral("REAL"), flagText(Check2->isChecked())));
}

void Form1::storeTypedSpeakTimes() {
    // Text that fails the check stays in the box, and the last stored value remains.
    if (storesSpeakTimes(Text3->text())) {
        stored(writeValue(registry_, QStringLiteral("SpeakTimes"), Text3->text()));
    }
}

void Form1::stepSpeakTimes(int step) {
    // Without the blocker, setText would emit textChanged, and storeTypedSpeakTimes would write
    // the same value a second time.
    const QSignalBlocker quiet(Text3); // stored once, below
    // Example: "3" with +1 becomes "4"; an empty box counts as 0, so "+" makes it "1".
    Text3->setText(QString::number(speakTimesValue(Text3->text()) + step));
    stored(writeValue(registry_, QStringLiteral("SpeakTimes"), Text3->text()));
}

// "+" stops at 5; "-" stops at 1 but also steps down from a typed 6 to 9,
// which the box shows without storing.
void Form1::raiseSpeakTimes() {
    // Example: "4" rises to "5", and "5" is left as it is.
    if (speakTimesValue(Text3->text()) < 5) {
        stepSpeakTimes(+1);
    }
}

void Form1::lowerSpeakTimes() {
    // Example: "3" lowers to "2" and is stored; "1" is left as it is.
    if (speakTimesValue(Text3->text()) > 1) {
        stepSpeakTimes(-1);
    }
}

void Form1::showDialogVoice() {
    // Made once, with this window as its parent. Later clicks show the same window again, and
    // closeEvent closes it.
    if (!form3_) {
        form3_ = new Form3(prompts_, registry_, voices_, this);
    }
    form3_->show();
    form3_->raise();
    form3_->activateWindow();
}

void Form1::storeChosenVoice() {
    stored(selectVoice(registry_, voices_, VoiceCB->currentText()));
}

void Form1::storeRate() {
    stored(writeRate(registry_, RateSldr->value()));
}

void Form1::browseIndex() {
    // A cancelled picker changes nothing. A chosen path goes straight to setUpIndex, so it is
    // stored and checked at once.
    const QString path = chooseIndex_();
    if (path.isEmpty()) {
        return;
    }
    Text1->setText(path);
    setUpIndex();
}

void Form1::browseEncoder() {
    const QString path = chooseEncoder_();
    if (!path.isEmpty()) {
        // The encoder path is only shown here; OK stores it as LameDir.
        Text4->setText(path);
    }
}

void Form1::setUpIndex() {
    // The both-off warning comes before the messages of the index check.
    warnIfBothOff();
    const voiceindex::ProfileText rpath = voiceindex::lookup(
        Text1->text(), QStringLiteral("RPath"), QStringLiteral("RPath"), kRPathCapacity);
    // An RPath found in the index file replaces the relative-path box; nothing found leaves the
    // box as it is.
    if (rpath.length > 0) {
        Text5->setText(rpath.text.trimmed());
    }
    // The index is checked only after IDX has been stored.
    if (stored(writeValue(registry_, QStringLiteral("IDX"), Text1->text()))) {
        isfileok(Text1->text(), prompts_);
    }
}

void Form1::storeAndEnd() {
    warnIfBothOff();
    // The writes run in this order, and a failed write stops the loop, so the values after it keep
    // their old stored text.
    const std::pair<const char*, QString> values[] = {
        {"IDX", Text1->text()},
        {"LameDir", Text4->text()},
        {"RPath", Text5->text()},
        {"UseRPath", flagText(Check3->isChecked())},
    };
    for (const auto& [name, text] : values) {
        // What is not stored stays in the window to be stored again.
        if (!stored(writeValue(registry_, QString::fromLatin1(name), text))) {
            return;
        }
    }
    // An index never set is no wrong index: only a path that was typed is
    // checked.
    if (!Text1->text().trimmed().isEmpty()) {
        isfileok(Text1->text(), prompts_);
    }
    // The warning is repeated after the index messages, so it is the last thing the user sees
    // before the window closes.
    warnIfBothOff();
    // Tells closeEvent that this close has already warned.
    ending_ = true;
    close();
}

void Form1::addCustomVoice() {
    // A refused index shows its reason, and the dialog is not opened.
    if (const std::optional<Refusal> refusal = addVoiceRefusal(Text1->text())) {
        prompts_.message(refusal->text, refusal->title, Prompts::Icon::Critical);
        return;
    }
    showAddVoice();
}

addvoice::AddVoiceDialog* Form1::addVoiceDialog() const {
    return addVoice_;
}

// Entries go to the section "WORD" of the index named in Text1 when "添　加"
// is clicked; this window hides while the dialog is shown.
void Form1::showAddVoice() {
    // Without a sound-output factory the button does nothing.
    if (!addVoiceNeeds_.soundOutput) {
        return;
    }
    if (!addVoice_) {
        // "T" speaks with the default voice and rate stored now, which this
        // window may have changed since the program started.
        auto* dialogSpeech =
            new DialogSpeech(speech::readUserDefaults(registry_), addVoiceNeeds_.soundOutput());
        addvoice::AddVoiceSetup setup;
        setup.host = addvoice::Host::Sonrel;
        setup.caption = QStringLiteral("Sonrel语音　添加语音库");
        setup.target = [this] { return addvoice::Target{Text1->text(), QStringLiteral("WORD")}; };
        setup.programFolder = addVoiceNeeds_.programFolder;
        addVoice_ = new addvoice::AddVoiceDialog(
            std::move(setup), prompts_, dialogSpeech->speaker(),
            addVoiceNeeds_.recorder ? addVoiceNeeds_.recorder() : nullptr, this);
        // Made before the dialog exists, then parented to it, so it is deleted with the dialog.
        dialogSpeech->setParent(addVoice_);
        // Either way of leaving the dialog brings this window back.
        connect(addVoice_, &addvoice::AddVoiceDialog::exited, this, &QWidget::show);
        connect(addVoice_, &addvoice::AddVoiceDialog::closed, this, &QWidget::show);
    }
    addVoice_->show();
    hide();
}

void Form1::bringToFront() {
    // Clears only the minimized bit and keeps the other state bits.
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
}

void Form1::closeEvent(QCloseEvent* event) {
    if (form3_) {
        form3_->close(); // closing stores nothing
    }
    // ending_ is set by storeAndEnd, which has already warned, so only other closes warn here.
    if (!ending_) {
        warnIfBothOff();
    }
    event->accept();
    // main connects finished to quit through a queued connection, so the program ends after this
    // close completes.
    emit finished();
}

} // namespace sonrel
