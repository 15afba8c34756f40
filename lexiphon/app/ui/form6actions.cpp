// What the voice settings dialog's controls do besides holding a value.
#include "lexiphon/app/ui/form4.h"
#include "lexiphon/app/ui/form6.h"

#include "addvoice/ui/addvoicedialog.h"
#include "lexiphon/app/appcore.h"
#include "lexiphon/examples/examplemanager.h"
#include "lexiphon/settings/dialogvalues.h"
#include "lexiphon/settings/settingvalues.h"
#include "platform/media/recorder.h"
#include "platform/prompts/prompts.h"
#include "platform/speech/speaker.h"
#include "platform/speech/voice.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTextEdit>

namespace {

// Qt filter entries are separated by ";;". chooseIndex passes the .idx entry's text next to this
// list, so both entries are offered.
const QString kIndexFilter = QStringLiteral("All Files (*.*);;Word Index Files(*.idx)");

} // namespace

// Must run after the build functions have filled controls_ and options_, because it only wires
// what those hashes hold. Check boxes and sliders get two connections: follow updates the live
// setting, and storeAtOnce writes it to the store. Lists and line edits only follow, so their
// values reach the store through ok(). The root folder box was taken out of controls_ and gets no
// connection here.
void Form6::connectControls() {
    for (auto it = controls_.cbegin(); it != controls_.cend(); ++it) {
        // The key is copied into a QByteArray owned by each lambda, so the pointer from
        // constData() stays valid for as long as the connection lives.
        const QByteArray value = it.key().toLatin1();
        auto changed = [this, value] { follow(value.constData(), controlText(value)); };
        auto stored = [this, value] { storeAtOnce(value.constData(), controlText(value)); };
        // Qt calls slots in the order they were connected, so the live setting already holds the
        // new value when storeAtOnce runs.
        if (auto* c = qobject_cast<QCheckBox*>(it.value())) {
            connect(c, &QCheckBox::toggled, this, changed);
            connect(c, &QCheckBox::toggled, this, stored);
        } else if (auto* s = qobject_cast<QSlider*>(it.value())) {
            connect(s, &QSlider::valueChanged, this, changed);
            connect(s, &QSlider::valueChanged, this, stored);
        } else if (auto* l = qobject_cast<QComboBox*>(it.value())) {
            connect(l, &QComboBox::currentIndexChanged, this, changed);
        } else if (auto* e = qobject_cast<QLineEdit*>(it.value())) {
            connect(e, &QLineEdit::textChanged, this, changed);
        }
    }
    // A count box whose text correctedCount would change is rewritten at once. setText emits
    // textChanged again, so follow (connected earlier) first sees the raw text and then the
    // corrected one. The static_cast holds because these four keys are made by count() as
    // QLineEdits.
    for (const char* value : {"WordTimes", "LetterTimes", "SampleTimes", "MeanTimes"}) {
        auto* e = static_cast<QLineEdit*>(controls_.value(value));
        connect(e, &QLineEdit::textChanged, this, [e](const QString& text) {
            if (correctedCount(text) != text) {
                e->setText(correctedCount(text));
            }
        });
    }
    // Only the button that turns on reports, so switching from option 2 to 3 gives one follow with
    // "3". The ids are the ones given to option(): 1 to 5 for Sequence and 1 to 3 for WordSelect.
    for (auto it = options_.cbegin(); it != options_.cend(); ++it) {
        const QByteArray value = it.key().toLatin1();
        connect(it.value(), &QButtonGroup::idToggled, this, [this, value](int id, bool on) {
            if (on) {
                follow(value.constData(), QString::number(id));
            }
        });
    }
    // idClicked comes from clicks only, not from setChecked, so loading the store never emits
    // wordFilterChosen.
    connect(options_.value("WordSelect"), &QButtonGroup::idClicked, this, &Form6::wordFilterChosen);
    connect(words_, &QTextEdit::textChanged, this, [this] {
        // While the box is edited an entry needs two characters after its "=".
        core_.settings().SLCtext = words_->toPlainText();
        // The parsed table is rebuilt from the whole text on every keystroke, so it always matches
        // the box.
        core_.settings().SLCtable = parselist(words_->toPlainText(), ListKind::SLC, 2);
    });
    connect(wordClasses_, &QTextEdit::textChanged, this,
            [this] { core_.settings().WLCtext = wordClasses_->toPlainText(); });
}

// Buttons are looked up by the object names given in the build functions, so renaming a button
// there breaks its action here. The record buttons map Command4 to target 0, Command5 to 1 and
// Command7 to 2, which matches their captions.
void Form6::connectActions() {
    auto clicked = [this](const char* name, auto&& action) {
        connect(findChild<QPushButton*>(QLatin1String(name)), &QPushButton::clicked, this, action);
    };
    auto box = [this](const char* value) { return static_cast<QLineEdit*>(controls_[value]); };
    clicked("Command1", [this] { ok(); });
    clicked("Command11", [this] { testEnglish(); });
    clicked("Command12", [this] { testChinese(); });
    clicked("Command2", [this, box] { chooseIndex(box("IDX")); });
    clicked("Command3", [this, box] { chooseIndex(box("IDXCN")); });
    clicked("Command6", [this, box] { chooseIndex(box("IDXSample")); });
    // The root folder "..." asks folderBrowser_ instead of opening a file, because maindir is a
    // folder.
    clicked("Command8", [this] { chooseRootFolder(); });
    clicked("Command4", [this] { record(0); });
    clicked("Command5", [this] { record(1); });
    clicked("Command7", [this] { record(2); });
    clicked("Command10", [this] { openLessonFilter(core_.samples(), core_.prompts()); });
    clicked("Command9", [this] {
        // A pid of zero counts as not started, and no signal is sent then.
        if (const qint64 pid =
                examples::startExampleManager({}, QCoreApplication::applicationDirPath(),
                                              core_.programFolder(), core_.prompts())) {
            emit exampleManagerStarted(pid);
        }
    });
    // Connected in addition to the follow and store connections that connectControls already gave
    // this box.
    connect(static_cast<QCheckBox*>(controls_.value("SplitSampleRapid")), &QCheckBox::toggled, this,
            &Form6::fastClipping);
    // The hidden fast-clipping box, its caption label and the frame around them are watched, so
    // the pointer's position decides whether the warning shows.
    for (const char* hover : {"Check8", "Label21", "Frame5"}) {
        findChild<QWidget*>(QLatin1String(hover))->installEventFilter(this);
    }
}

bool Form6::eventFilter(QObject* watched, QEvent* event) {
    // The box and its label sit inside Frame5. Entering either of them shows the warning; entering
    // the bare frame around them hides it again. The event is always passed on and never
    // swallowed.
    if (event->type() == QEvent::Enter || event->type() == QEvent::MouseMove) {
        // Over the fast-clipping box the note shows; over the frame it goes.
        warning_->setVisible(watched->objectName() != QLatin1String("Frame5"));
    }
    return QWidget::eventFilter(watched, event);
}

void Form6::setaudioformat(int lang) {
    const QComboBox* list = lang == 1 ? englishFormat_ : chineseFormat_;
    // In an editable list, typed text that differs from the selected item's text (for example
    // "abc" over a chosen item) leaves the voice's format unchanged. An index below 0 (an empty
    // list) does the same. Any lang other than 1 reads the Chinese list.
    if (list->currentIndex() < 0 || list->currentText() != list->itemText(list->currentIndex())) {
        return;
    }
    core_.voice().setOutputFormatType(list->currentData().toInt());
}

void Form6::testEnglish() {
    // The format is applied before the check, so a test always uses what the list shows. The test
    // stops when tellUnheard returns true.
    setaudioformat(1);
    if (controls::tellUnheard(core_.prompts(), core_.voice().outputUnavailable())) {
        return;
    }
    sayTest(formatTestMarkup(english_->currentText(),
                             QStringLiteral("This is a message for audio format test.")));
}

// A test sentence that the voice cannot speak is said, as a preview's is.
void Form6::sayTest(const QString& markup) {
    // UniqueConnection keeps repeated tests from connecting testEnded more than once; the returned
    // connection is discarded.
    static_cast<void>(connect(&core_.speaker(), &speech::Speaker::spoken, this, &Form6::testEnded,
                              Qt::UniqueConnection));
    // Set before say(). During a run the flag stays false, so a test that fails is not reported.
    awaitingTest_ = !core_.runInProgress();
    core_.speaker().say(markup);
}

void Form6::testEnded(const Status& result) {
    // std::exchange clears the flag, so only the first spoken signal after a test reports. Other
    // spoken signals from the same speaker find it false and are ignored.
    if (std::exchange(awaitingTest_, false)) {
        controls::tellUnspoken(core_.prompts(), result);
    }
}

void Form6::testChinese() {
    setaudioformat(2);
    // The kNoChineseVoice entry stands for no Chinese voice, so there is nothing to test.
    if (chinese_->currentText() == QLatin1String(kNoChineseVoice) ||
        controls::tellUnheard(core_.prompts(), core_.voice().outputUnavailable())) {
        return;
    }
    sayTest(formatTestMarkup(chinese_->currentText(), QStringLiteral("语音音频格式测试。")));
}

void Form6::chooseIndex(QLineEdit* box) {
    const QString path =
        dialogs_.open(QString(), kIndexFilter, QStringLiteral("Word Index Files(*.idx)"));
    // A cancelled dialog gives an empty path and the box is left as it was. A chosen path goes
    // through setText, which triggers follow.
    if (!path.isEmpty()) {
        box->setText(path);
    }
}

void Form6::chooseRootFolder() {
    const QString folder = folderBrowser_();
    if (!folder.isEmpty()) {
        // The folder is cut to its first 260 characters before it is shown.
        rootFolder_->setText(folder.left(260));
    }
}

// The add-voice dialog opens once the index file is there.
void Form6::record(int RecordTarget) {
    // Expects RecordTarget to be 0, 1 or 2, as the buttons pass it; it indexes the row table
    // directly.
    const RecordTargetRow& row = recordTargetRows()[static_cast<size_t>(RecordTarget)];
    auto* box = static_cast<QLineEdit*>(controls_.value(QLatin1String(row.indexValue)));
    // A missing path, or one naming a folder, stops here. The box is selected and focused so the
    // user can fix it, and this dialog stays open.
    if (!QFileInfo(box->text()).isFile()) {
        core_.prompts().message(QString::fromUtf8(row.missing), QStringLiteral("文件错误"));
        box->selectAll();
        box->setFocus();
        return;
    }
    // Saved before the add-voice dialog is fetched, because a reused dialog's target and speech
    // callbacks read recordTarget_ each time they are called.
    recordTarget_ = RecordTarget;
    addvoice::AddVoiceDialog& dialog = addVoiceDialog();
    dialog.show();
    // The title is set on every opening because one dialog serves all three targets.
    dialog.setWindowTitle(QString::fromUtf8(row.caption));
    // This dialog is shown again by the exited and closed connections made in addVoiceDialog.
    hide();
}

// The index box, the section and the voice are read when "添　加" or "T" is
// clicked: what this dialog shows then.
addvoice::AddVoiceDialog& Form6::addVoiceDialog() {
    // The QPointer becomes null once the add-voice dialog is deleted, and the next call then makes
    // a new one. The new dialog gets a fresh recorder from recorderMaker_ and has this dialog as
    // its parent.
    if (!addVoice_) {
        addvoice::AddVoiceSetup setup;
        setup.host = addvoice::Host::Lexiphon;
        setup.caption = QStringLiteral("添加真人语音");
        setup.target = [this] {
            const RecordTargetRow& row = recordTargetRows()[static_cast<size_t>(recordTarget_)];
            const auto* box =
                static_cast<QLineEdit*>(controls_.value(QLatin1String(row.indexValue)));
            // The index box text is read at call time, so an edit made after the dialog opened is
            // used.
            return addvoice::Target{box->text(), QLatin1String(row.section)};
        };
        setup.speech = [this](const QString& text) {
            // During a run the voice only cuts what it says: nothing to wait for.
            return core_.runInProgress() ? QString()
                                         : recordMarkup(core_.settings(), recordTarget_, text);
        };
        setup.programFolder = core_.programFolder();
        addVoice_ = new addvoice::AddVoiceDialog(std::move(setup), core_.prompts(), core_.speaker(),
                                                 recorderMaker_(), this);
        connect(addVoice_, &addvoice::AddVoiceDialog::exited, this, &QWidget::show);
        connect(addVoice_, &addvoice::AddVoiceDialog::closed, this, &QWidget::show);
    }
    return *addVoice_;
}

void Form6::fastClipping(bool on) {
    // Ignored while the controls are being loaded from the store.
    if (loading_) {
        return;
    }
    // Turning fast clipping on hides the warning while the dialog is visible. Turning it off calls
    // forgetExampleCopies.
    if (on) {
        if (isVisible()) {
            warning_->hide();
        }
        return;
    }
    core_.forgetExampleCopies();
}
