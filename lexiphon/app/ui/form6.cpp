/*
 * Voice settings dialog. Its controls are tied to setting names through controls_ (widgets) and
 * options_ (radio groups). controlText and showValue translate between a control's state and a
 * setting's text. load6 fills the controls from the store with loading_ set, so the change
 * handlers write nothing back. After that, follow copies each edit into the live settings and
 * storeAtOnce writes some values straight to the store. ok stores every dialog value and hides the
 * dialog; closing reloads from the store, which drops unstored edits.
 */
#include "lexiphon/app/ui/form6.h"

#include "lexiphon/app/appcore.h"
#include "lexiphon/settings/dialogvalues.h"
#include "lexiphon/settings/settingsstore.h"
#include "lexiphon/settings/settingvalues.h"
#include "lexiphon/settings/voices.h"
#include "platform/media/devicerecorder.h"
#include "platform/speech/voices.h"
#include "platform/widgets/textfit.h"

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QScreen>
#include <QSlider>
#include <QStyle>
#include <QTextEdit>

namespace {

// Turns each installed speech voice into a name and language pair for resolveVoices.
QList<VoiceInfo> installedVoiceInfos() {
    QList<VoiceInfo> installed;
    for (const speech::VoiceToken& v : speech::installedVoices()) {
        installed.append({v.name, v.language});
    }
    return installed;
}

// What an entry of an open list takes besides its text.
constexpr int kListItemMargins = 12;

void fillFormats(QComboBox* list) {
    // NoInsert: text typed in the editable box adds no entry. Each entry carries
    // audioFormatType(i) as its data.
    list->setInsertPolicy(QComboBox::NoInsert);
    const QStringList& formats = AudioFormatList();
    for (int i = 0; i < formats.size(); ++i) {
        list->addItem(formats.at(i), audioFormatType(i));
    }
}

// The prompt an index box shows while no index file is stored.
QString indexPrompt(const QString& value) {
    // "IDX" and "IDXCN" have their own prompts; any other name gets the sample prompt.
    if (value == QLatin1String("IDX")) {
        return QString::fromUtf8(kPromptIDX);
    }
    return QString::fromUtf8(value == QLatin1String("IDXCN") ? kPromptIDXCN : kPromptIDXSample);
}

} // namespace

Form6::Form6(AppCore& core, QWidget* parent)
    : QWidget(parent), core_(core), dialogs_(controls::nativeFileDialogs(this)) {
    controls::closingWindow(this, "Form6", QStringLiteral("语音设置"), 9975, 6945);
    // The folder browser opens at the folder in the root box.
    folderBrowser_ = [this] {
        return QFileDialog::getExistingDirectory(this, QString(), rootFolder_->text());
    };
    recorderMaker_ = [] { return std::make_unique<media::DeviceRecorder>(); };
    buildVoiceFrames();
    buildLibraryFrames();
    buildExampleFrames();
    buildReadingFrames();
    fillFormats(englishFormat_);
    fillFormats(chineseFormat_);
    connectControls();
    connectActions();
    // load6 runs after the signals are connected. Its loading_ flag makes the handlers triggered
    // by filling the controls return at once.
    load6();
    textfit::fitTexts(this);
    if (const QScreen* screen = this->screen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
}

void Form6::load6() {
    loading_ = true;
    const Settings s = core_.store().load();
    for (auto it = controls_.cbegin(); it != controls_.cend(); ++it) {
        // A value with no effective text shows as an empty string.
        showValue(it.key(), effectiveText(s, it.key()).value_or(QString()));
    }
    for (auto it = options_.cbegin(); it != options_.cend(); ++it) {
        showValue(it.key(), effectiveText(s, it.key()).value_or(QString()));
    }
    for (const QString index : {"IDX", "IDXCN", "IDXSample"}) {
        // An index box with no text and no stored value shows its prompt instead.
        if (controlText(index).isEmpty() && !core_.store().readreg(index)) {
            showValue(index, indexPrompt(index));
        }
    }
    const VoiceChoice voices =
        resolveVoices(installedVoiceInfos(), s.VOICE1, s.VOICEC, installedVoiceRanking());
    english_->clear();
    english_->addItems(voices.english);
    english_->setCurrentIndex(voices.englishIndex);
    chinese_->clear();
    chinese_->addItems(voices.chinese);
    chinese_->setCurrentIndex(voices.chineseIndex);
    for (QComboBox* list : {english_, chinese_}) {
        // The closed list shows a long name cut (whole in its tip); the open
        // list shows every name whole.
        QAbstractItemView* view = list->view();
        int widest = 0;
        for (int i = 0; i < list->count(); ++i) {
            widest = qMax(widest, view->fontMetrics().horizontalAdvance(list->itemText(i)));
        }
        // Example: widest name 300 px, frame 1, scroll bar 16 gives a popup at least 300 + 2 + 12
        // + 16 = 330 px wide.
        view->setMinimumWidth(widest + 2 * view->frameWidth() + kListItemMargins +
                              view->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    }
    for (QComboBox* formats : {englishFormat_, chineseFormat_}) {
        // home(false) moves the cursor to the start without selecting, so the start of the format
        // name shows.
        formats->lineEdit()->home(false);
    }
    words_->setPlainText(s.SLCtext);
    wordClasses_->setPlainText(s.WLCtext);
    showExampleDatabase();
    loading_ = false;
    // The live settings are what the dialog shows.
    for (const QString& value : controls_.keys() + options_.keys()) {
        follow(value.toLatin1().constData(), controlText(value));
    }
    core_.settings().SLCtable = parselist(s.SLCtext, ListKind::SLC);
}

// The close box drops the unstored edits. A run reads the live settings,
// which follow the controls: they go back to what the store holds, as the
// next opening would show them.
void Form6::closeEvent(QCloseEvent* event) {
    load6();
    QWidget::closeEvent(event);
}

void Form6::showExampleDatabase() {
    rootFolder_->setText(core_.settings().maindir);
    const bool examples = core_.sampleDbReady();
    rootFolder_->setEnabled(examples);
    findChild<QWidget*>(QStringLiteral("Command8"))->setEnabled(examples);
}

QString Form6::controlText(const QString& value) const {
    // A radio group gives its checked id, which is -1 when none is checked. Checkboxes give "1" or
    // "0", sliders their value, voice lists their trimmed name and other lists their index. Any
    // other name is read from the word text box for SLCtext and from the word class box otherwise.
    if (QButtonGroup* group = options_.value(value)) {
        return QString::number(group->checkedId());
    }
    QWidget* control = controls_.value(value);
    if (auto* c = qobject_cast<QCheckBox*>(control)) {
        return c->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    }
    if (auto* s = qobject_cast<QSlider*>(control)) {
        return QString::number(s->value());
    }
    if (auto* l = qobject_cast<QComboBox*>(control)) {
        const bool voice = l == english_ || l == chinese_;
        return voice ? l->currentText().trimmed() : QString::number(l->currentIndex());
    }
    if (auto* e = qobject_cast<QLineEdit*>(control)) {
        return e->text();
    }
    return (value == QLatin1String("SLCtext") ? words_ : wordClasses_)->toPlainText();
}

void Form6::showValue(const QString& value, const QString& text) {
    // A number with no button leaves the group unchanged. Voice lists are skipped here because
    // load6 fills them separately.
    if (QButtonGroup* group = options_.value(value)) {
        if (QAbstractButton* b = group->button(text.toInt())) {
            b->setChecked(true);
        }
        return;
    }
    QWidget* control = controls_.value(value);
    if (auto* c = qobject_cast<QCheckBox*>(control)) {
        c->setChecked(text == QLatin1String("1"));
    } else if (auto* s = qobject_cast<QSlider*>(control)) {
        s->setValue(text.toInt());
    } else if (auto* l = qobject_cast<QComboBox*>(control)) {
        if (l != english_ && l != chinese_) {
            l->setCurrentIndex(text.toInt());
        }
    } else if (auto* e = qobject_cast<QLineEdit*>(control)) {
        e->setText(text);
    }
}

void Form6::follow(const char* value, const QString& text) {
    if (loading_) {
        return;
    }
    // Names that findSettingValue does not know leave the live settings unchanged.
    if (const ValueDescriptor* v = findSettingValue(QLatin1String(value))) {
        applyStoredText(*v, text, core_.settings());
    }
}

void Form6::storeAtOnce(const char* value, const QString& text) {
    if (loading_) {
        return;
    }
    const StoreResult stored = storeAsControl(core_.store(), QLatin1String(value), text);
    // A failed store is reported with its error, and the dialog stays as it is.
    if (!stored.ok) {
        core_.reportFailure(QStringLiteral("设置未能保存："), Failure{stored.error});
    }
}

void Form6::ok() {
    auto* delay = static_cast<QLineEdit*>(controls_.value("Delaytime"));
    // A delay whose leading number is below 1 is set to "1" before storing.
    if (leadingNumber(delay->text()) <= 0) {
        delay->setText(QStringLiteral("1"));
    }
    Settings& s = core_.settings();
    const Status stored = storeDialogValues(
        core_.store(), s, [this](const QString& value) { return controlText(value); });
    if (!stored) {
        core_.reportFailure(QStringLiteral("设置未能保存："), stored);
    }
    // The text boxes show the settings' texts again as they stand after storing.
    wordClasses_->setPlainText(s.WLCtext);
    words_->setPlainText(s.SLCtext);
    // The root folder is applied only with the example database. maindir then takes whatever
    // folder the samples hold.
    if (core_.sampleDbReady()) {
        core_.samples().setRootFolder(rootFolder_->text());
        s.maindir = core_.samples().maindir();
    }
    // hide, not close, so closeEvent's reload does not run and the stored values stay shown.
    hide();
}
