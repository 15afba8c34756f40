#include "addvoice/ui/addvoicedialog.h"

#include "addvoice/ui/recorderpanel.h"
#include "addvoice/ui/textgrabber.h"
#include "platform/media/recorder.h"
#include "platform/prompts/prompts.h"
#include "platform/speech/speaker.h"
#include "platform/widgets/placement.h"
#include "platform/widgets/textfit.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>

namespace addvoice {

using placement::button;
using placement::place;

namespace {

const QString kVoiceFileFilter = QStringLiteral("All Files (*.*);;Voice file(*.mp3 *.wav *.wma)");

// The voice-file frame and the recorder panel lie at the same place.
const QRect kFileFrame(8, 114, 404, 92);

} // namespace

AddVoiceDialog::AddVoiceDialog(AddVoiceSetup setup, Prompts& prompts, speech::Speaker& speaker,
                               std::unique_ptr<media::Recorder> recorder, QWidget* parent)
    : QWidget(parent), setup_(std::move(setup)), prompts_(prompts), speaker_(speaker),
      recorder_(std::move(recorder)), dialogs_(widgets::nativeFileDialogs(this)) {
    // The host picks the object name and whether a minimize box is shown.
    const bool lexiphon = setup_.host == Host::Lexiphon;
    setObjectName(lexiphon ? QStringLiteral("ForM2") : QStringLiteral("Form2"));
    Qt::WindowFlags flags =
        Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
    if (!lexiphon) {
        flags |= Qt::WindowMinimizeButtonHint;
    }
    setWindowFlags(flags);
    setAttribute(Qt::WA_DeleteOnClose);
    placement::closeOnEscape(this);
    setWindowTitle(setup_.caption);
    setFixedSize(420, 258);
    buildWordFrame();
    buildFileFrame();
    connect(button(this, QStringLiteral("添　加"), "Command2", 96, 218, 96, 30),
            &QPushButton::clicked, this, &AddVoiceDialog::add);
    connect(button(this, QStringLiteral("退　出"), "Command3", 228, 218, 96, 30),
            &QPushButton::clicked, this, &AddVoiceDialog::leave);
    // The speaker is shared, so spoken arrives for every utterance; awaitingSpeech_ filters out
    // those not started here.
    connect(&speaker_, &speech::Speaker::spoken, this, &AddVoiceDialog::spoken);
    // Runs after every child exists, so all of their texts are fitted.
    textfit::fitTexts(this);
}

AddVoiceDialog::~AddVoiceDialog() = default;

void AddVoiceDialog::buildWordFrame() {
    auto* frame =
        place(new QGroupBox(QStringLiteral("单词或句子"), this), "Frame1", 8, 6, 404, 104);
    word_ = place(new QPlainTextEdit(frame), "Text1", 10, 20, 332, 76);
    // Lexiphon's word box takes text dropped from other programs.
    word_->setAcceptDrops(setup_.host == Host::Lexiphon);
    // Tab moves on to the next control rather than typing into the word.
    word_->setTabChangesFocus(true);
    auto* grabber = place(new TextGrabber(frame), "Image1", 350, 20, 44, 36);
    connect(grabber, &TextGrabber::grabbed, word_, &QPlainTextEdit::setPlainText);
    connect(button(frame, QStringLiteral("T"), "Command6", 350, 62, 44, 30), &QPushButton::clicked,
            this, &AddVoiceDialog::speak);
}

void AddVoiceDialog::buildFileFrame() {
    auto* frame = new QGroupBox(QStringLiteral("语音文件"), this);
    place(frame, "Frame2", kFileFrame.x(), kFileFrame.y(), kFileFrame.width(), kFileFrame.height());
    file_ = place(new QLineEdit(frame), "Text2", 10, 30, 290, 26);
    connect(button(frame, QStringLiteral("..."), "Command1", 304, 30, 30, 26),
            &QPushButton::clicked, this, &AddVoiceDialog::chooseFile);
    RecorderPanel::Setup panel;
    panel.lexiphon = setup_.host == Host::Lexiphon;
    panel.workingFile = workingFile(setup_.programFolder);
    // Read at each "保存", so the proposed file name is whatever the word box holds at that moment.
    panel.word = [this] { return word_->toPlainText(); };
    // dialogs_ is passed by reference, so file dialogs a test installs through fileDialogs() reach
    // the panel too.
    panel_ = new RecorderPanel(std::move(panel), recorder_.get(), prompts_, dialogs_, this);
    panel_->setGeometry(kFileFrame);
    connect(panel_, &RecorderPanel::chosen, file_, &QLineEdit::setText);
    connect(button(frame, QStringLiteral("录音 ●"), "Command10", 338, 30, 58, 26),
            &QPushButton::clicked, this, [this] {
                // openRecorder can refuse and leave the panel hidden. raise keeps a shown panel
                // above the file frame.
                panel_->openRecorder();
                panel_->raise();
            });
}

void AddVoiceDialog::speak() {
    const QString text = word_->toPlainText();
    // Empty markup only cuts what is being said.
    const QString markup =
        text.isEmpty() ? QString() : (setup_.speech ? setup_.speech(text) : text);
    awaitingSpeech_ = !markup.isEmpty();
    speaker_.say(markup);
}

void AddVoiceDialog::spoken(const Status& result) {
    // std::exchange clears the flag on every spoken signal, so only the first result after this
    // dialog's "T" can produce a warning.
    if (std::exchange(awaitingSpeech_, false) && !result) {
        prompts_.message(QStringLiteral("无法朗读：") + result.error(), QStringLiteral("朗读"),
                         Prompts::Icon::Warning);
    }
}

void AddVoiceDialog::chooseFile() {
    const QString path =
        dialogs_.open(QString(), kVoiceFileFilter, QStringLiteral("Voice file(*.mp3 *.wav *.wma)"));
    if (!path.isEmpty()) {
        file_->setText(path);
    }
}

void AddVoiceDialog::add() {
    // The messages tell the user how it went; the dialog stays for the next entry.
    [[maybe_unused]] const Status added =
        addEntry(setup_.target(), word_->toPlainText(), file_->text(), prompts_);
}

void AddVoiceDialog::leave() {
    hide();
    panel_->closeDevice();
    // An empty text stops any speech still in progress.
    speaker_.say(QString());
    emit exited();
}

void AddVoiceDialog::closeEvent(QCloseEvent* event) {
    panel_->closeDevice();
    speaker_.say(QString());
    emit closed();
    // Accepting lets WA_DeleteOnClose delete the widget after closed is emitted.
    event->accept();
}

void AddVoiceDialog::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (placed_) {
        return;
    }
    placed_ = true;
    // Lexiphon's dialog starts in the middle of the screen, Sonrel's over its owner.
    const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
    if (setup_.host == Host::Sonrel && owner && owner->isVisible()) {
        // The 420×258 rect centres at (209,128). With an owner centred at (500,400), the window
        // moves to (291,272).
        move(owner->geometry().center() - rect().center());
    } else if (const QScreen* s = screen()) {
        // screen() can be null, and then the window stays where it is.
        move(s->availableGeometry().center() - rect().center());
    }
}

} // namespace addvoice
