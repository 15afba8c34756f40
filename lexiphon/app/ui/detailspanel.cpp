/*
 * Shows one word of the list in editable boxes and writes edits back. listClick loads the current
 * line's record. Edits set modified_ while tracking_ is on. askSaveQuestion, modify and saverecord
 * store the boxes through WordDb and update the list line. shownIndex_ records which list line the
 * boxes belong to, so a save asked for on a click still goes to the word that was shown. The panel
 * also carries out previews from previewOf through the clip player and the core's speaker, and
 * opens the voice-file dialog and the example choosers on double-clicks.
 */
#include "lexiphon/app/ui/detailspanel.h"

#include "lexiphon/app/addword.h"
#include "lexiphon/app/appcore.h"
#include "lexiphon/app/ui/controls.h"
#include "lexiphon/app/ui/settingboxes.h"
#include "lexiphon/app/ui/wordlistpanel.h"
#include "lexiphon/examplesearch/chooser.h"
#include "lexiphon/generation/speechrender.h"
#include "platform/media/clipplayer.h"
#include "platform/prompts/prompts.h"
#include "platform/speech/speaker.h"
#include "platform/speech/voice.h"

#include <QCheckBox>
#include <QEvent>
#include <QFileInfo>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QShortcut>
#include <QTextEdit>
#include <QTimer>

using namespace controls;

namespace {

const QString kVoiceTip = QStringLiteral("双击选择语音文件");

// Only the extension is checked, ignoring case: "a.Mp3" passes, "a.mp4" does not.
bool isVoiceFileName(const QString& path) {
    const QString upper = path.toUpper();
    return upper.endsWith(".WAV") || upper.endsWith(".MP3");
}

// A voice path is kept only for an existing .wav or .mp3 file.
QString keptVoicePath(const QString& path) {
    // Any other text, including a path whose file is gone, becomes empty, so saverecord clears
    // such a box instead of storing it.
    return isVoiceFileName(path) && QFileInfo(path).isFile() ? path : QString();
}

} // namespace

// buildControls must run first: connectControls wires the boxes it made and finds the preview
// buttons by their object names.
DetailsPanel::DetailsPanel(AppCore& core, WordListPanel& list, FileDialogs& dialogs,
                           QWidget* parent)
    : QWidget(parent), core_(core), list_(list), dialogs_(dialogs) {
    setObjectName("DetailsPanel");
    buildControls();
    connectControls();
}

void DetailsPanel::buildControls() {
    QFont detailFont(QStringLiteral("Times New Roman"));
    detailFont.setPointSize(12);
    const QString sound = QStringLiteral("语音");
    // The seven captions are in row order. placeControls puts caption i on rows[i], and the last,
    // longer one is widened to 50.
    const QString captions[] = {QStringLiteral("单词"), sound, QStringLiteral("词意"),    sound,
                                QStringLiteral("例句"), sound, QStringLiteral("句意语音")};
    for (const QString& caption : captions) {
        captions_.append(label(this, caption, 0, 0, 36));
    }
    // Every control is made at 0,0; placeControls, called at the end, sets all positions from the
    // panel's size.
    word_ = line(this, "Text1", 0, 0, 0);
    wordSound_ = line(this, "Text4", 0, 0, 0, kVoiceTip);
    mean_ = box(this, "Text2", 0, 0, 0, 0);
    memAid_ = box(this, "Text13", 0, 0, 0, 0);
    showAid_ = check(this, QStringLiteral("助记"), "Check11", 0, 0, 52);
    showAid_->setChecked(true);
    showRoot_ = check(this, QStringLiteral("词根"), "Check12", 0, 0, 52);
    showRoot_->setChecked(true);
    meanSound_ = line(this, "Text5", 0, 0, 0, kVoiceTip);
    sample_ = box(this, "Text3", 0, 0, 0, 0, QStringLiteral("双击选择朗文例句"));
    matchDegree_ = place(new QLabel(this), 0, 0, 28, 20);
    matchDegree_->setObjectName("Label17");
    matchDegree_->setToolTip(QStringLiteral("例句匹配度"));
    matchDegree_->setAlignment(Qt::AlignCenter);
    matchDegree_->setStyleSheet("color: grey;");
    for (QWidget* detail : std::initializer_list<QWidget*>{word_, mean_, sample_}) {
        detail->setFont(detailFont);
    }
    sampleSound_ = line(this, "Text6", 0, 0, 0, kVoiceTip);
    startTime_ = line(this, "Text9", 0, 0, 46, QStringLiteral("例句时间：起始点"));
    endTime_ = line(this, "Text10", 0, 0, 46, QStringLiteral("例句时间：结束点"));
    sampleSoundCn_ = line(this, "Text12", 0, 0, 0, kVoiceTip);

    previews_ = {button(this, "T", "Command3", 0, 0, 24, 22, QStringLiteral("朗读单词")),
                 button(this, "T", "Command4", 0, 0, 24, 22, QStringLiteral("朗读词意")),
                 button(this, "T", "Command5", 0, 0, 24, 22, QStringLiteral("朗读例句")),
                 button(this, "T", "Command18", 0, 0, 24, 22, QStringLiteral("朗读例句句意"))};
    chooseExample_ = button(this, "...", "Command10", 0, 0, 30, 22, QStringLiteral("选择扩展例句"));
    manageExamples_ = button(this, "M", "Command19", 0, 0, 30, 22, QStringLiteral("例句管理"));
    // The example buttons start off; enableExamples turns them on once sample.db is ready.
    chooseExample_->setEnabled(false);
    manageExamples_->setEnabled(false);

    addNew_ = button(this, "Add New", "Command7", 0, 0, 80, 24);
    modify_ = button(this, "Modify", "Command8", 0, 0, 80, 24, "Ctrl+S");
    autoSearch_ = check(this, QStringLiteral("导入时自动查找例句"), "Check6", 0, 0, 150);
    autoSearch_->setChecked(true);
    loadAccurate_ = check(this, QStringLiteral("导入时精确匹配例句"), "Check7", 0, 0, 150);
    loadAccurate_->setChecked(true);
    readSampleCn_ = check(this, QStringLiteral("朗读中文句意"), "Check8", 0, 0, 94);
    fuzzySearch_ = check(this, QStringLiteral("模糊查找例句"), "Check5", 0, 0, 94);
    fuzzySearch_->setChecked(true);
    placeControls();
    // While a stop time is being watched, Timer1 calls watchStopTime every 100 ms.
    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setInterval(100);
}

// At 431 x 289 pixels the boxes are 300 wide and the meaning and the example
// 40 high; a larger panel gives its width to every box and its height to
// those two.
void DetailsPanel::placeControls() {
    const int lx = 10, x = 48;
    const int w = 300 + qMax(width() - 431, 0);
    const int taller = qMax(height() - 289, 0);
    // The extra height is split in two, with any odd pixel going to the example. Example: at 531 x
    // 350, w is 400 and taller is 61, so meanGain is 30 and sampleGain 31. The example row moves
    // to 190 and the sound row to 263.
    const int meanGain = taller / 2, sampleGain = taller - meanGain;
    const int aid = 98 + meanGain, example = 160 + meanGain;
    const int sound = 202 + meanGain + sampleGain;
    const int rows[] = {8, 32, 56, 136 + meanGain, example, sound, sound + 24};
    for (int i = 0; i < captions_.size(); ++i) {
        // The translation-sound caption starts 10 px further left, at x 0, and is resized to 50
        // wide for its four characters.
        captions_[i]->move(i == 6 ? lx - 10 : lx, rows[i]);
    }
    captions_[6]->resize(50, captions_[6]->height());
    word_->setGeometry(x, 8, w, word_->height());
    wordSound_->setGeometry(x, 32, w, wordSound_->height());
    mean_->setGeometry(x, 56, w, 40 + meanGain);
    memAid_->setGeometry(x, aid, w - 56, 36);
    showAid_->move(x + w - 52, aid);
    showRoot_->move(x + w - 52, aid + 18);
    meanSound_->setGeometry(x, 136 + meanGain, w, meanSound_->height());
    sample_->setGeometry(x, example, w - 30, 40 + sampleGain);
    matchDegree_->move(x + w - 28, example);
    sampleSound_->setGeometry(x, sound, w - 100, sampleSound_->height());
    startTime_->move(x + w - 96, sound);
    endTime_->move(x + w - 46, sound);
    sampleSoundCn_->setGeometry(x, sound + 24, w, sampleSoundCn_->height());
    // The preview buttons stand 6 px right of the boxes, in the rows of the word, the meaning, the
    // example and the translation sound. The example buttons are one column further right.
    const int ex = x + w + 6;
    const int previewRows[] = {8, 56, example, sound + 24};
    for (int i = 0; i < previews_.size(); ++i) {
        previews_[i]->move(ex, previewRows[i]);
    }
    chooseExample_->move(ex + 28, example);
    manageExamples_->move(ex + 28, example + 24);
    // The bottom controls move down by the whole extra height.
    const int bottom = 252 + taller;
    addNew_->move(10, bottom + 2);
    modify_->move(94, bottom + 2);
    autoSearch_->move(182, bottom);
    loadAccurate_->move(182, bottom + 18);
    readSampleCn_->move(336, bottom);
    fuzzySearch_->move(336, bottom + 18);
}

void DetailsPanel::resizeEvent(QResizeEvent* event) {
    // Controls are placed again for every new size, after the base handler.
    QWidget::resizeEvent(event);
    placeControls();
}

void DetailsPanel::connectControls() {
    for (QLineEdit* box :
         {word_, wordSound_, meanSound_, sampleSound_, startTime_, endTime_, sampleSoundCn_}) {
        // An edit counts only while tracking_ is on. Once set, modified_ stays true until a save,
        // the question or a reset clears it. Text set by code with tracking off leaves it false.
        connect(box, &QLineEdit::textChanged, this, [this] { modified_ = modified_ || tracking_; });
    }
    for (QTextEdit* box : {mean_, sample_}) {
        connect(box, &QTextEdit::textChanged, this, [this] { modified_ = modified_ || tracking_; });
    }
    connect(modify_, &QPushButton::clicked, this, &DetailsPanel::modify);
    connect(addNew_, &QPushButton::clicked, this, &DetailsPanel::addNew);
    // The shortcut works anywhere in the window, not only in this panel, and saves like the Modify
    // button.
    auto* ctrlS = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), this);
    ctrlS->setContext(Qt::WindowShortcut);
    connect(ctrlS, &QShortcut::activated, this, &DetailsPanel::modify);
    connect(showAid_, &QCheckBox::clicked, this, &DetailsPanel::showMemAid);
    connect(showRoot_, &QCheckBox::clicked, this, &DetailsPanel::showMemAid);
    // Double-clicks on the four voice-path boxes, and on the example's viewport (where the text
    // edit receives its mouse events), are handled in eventFilter.
    for (QLineEdit* box : {wordSound_, meanSound_, sampleSoundCn_, sampleSound_}) {
        box->installEventFilter(this);
    }
    sample_->viewport()->installEventFilter(this);
    connect(chooseExample_, &QPushButton::clicked, this, &DetailsPanel::extendedRequested);
    connect(manageExamples_, &QPushButton::clicked, this, &DetailsPanel::manageClicked);
    // These names must match those given to the preview buttons in buildControls; findChild
    // returns null for a name that does not exist.
    const std::pair<const char*, PreviewPart> previewButtons[] = {
        {"Command3", PreviewPart::Word},
        {"Command4", PreviewPart::Meaning},
        {"Command5", PreviewPart::Example},
        {"Command18", PreviewPart::Translation}};
    for (const auto& [name, part] : previewButtons) {
        connect(findChild<QPushButton*>(QLatin1String(name)), &QPushButton::clicked, this,
                [this, part] { preview(part); });
    }
    connect(Timer1, &QTimer::timeout, this, &DetailsPanel::watchStopTime);
    mirrorSetting(showAid_, core_, &Settings::MemAid);
    mirrorSetting(showRoot_, core_, &Settings::MemRoot);
    mirrorSetting(fuzzySearch_, core_, &Settings::FuzzySearch, "FuzzySearch");
    mirrorSetting(loadAccurate_, core_, &Settings::LoadAccurate, "LoadAccurate");
    mirrorSetting(readSampleCn_, core_, &Settings::ReadSampleCN, "ReadSampleCN");
    mirrorSetting(autoSearch_, core_, &Settings::AutoSearch, "AutoSearch");
}

// Copies the stored settings into the check boxes, then switches the example and memory-aid
// controls by what opened. Tracking stays off until the first listClick resumes it.
void DetailsPanel::startup() {
    const Settings& s = core_.settings();
    showAid_->setChecked(s.MemAid);
    showRoot_->setChecked(s.MemRoot);
    fuzzySearch_->setChecked(s.FuzzySearch);
    loadAccurate_->setChecked(s.LoadAccurate);
    readSampleCn_->setChecked(s.ReadSampleCN);
    autoSearch_->setChecked(s.AutoSearch);
    // Without the example database the example buttons stay off.
    enableExamples();
    // Without MemAid.db the two boxes keep their checked state from the settings but cannot be
    // changed.
    if (!core_.memAidReady()) {
        showAid_->setEnabled(false);
        showRoot_->setEnabled(false);
    }
    tracking_ = false;
    modified_ = false;
    shownIndex_ = 0;
}

void DetailsPanel::suspendTracking() {
    tracking_ = false;
    modified_ = false;
}

// Resuming also clears modified_, so text just set by code, such as by showRecord, is not counted
// as an edit.
void DetailsPanel::resumeTracking() {
    tracking_ = true;
    modified_ = false;
}

// When every word runs, listClick and showAdded keep the shown word's line marked and the previous
// one unmarked.
bool DetailsPanel::runsAllWords() const {
    return core_.settings().wordFilter() == WordFilter::All;
}

void DetailsPanel::enableExamples() {
    chooseExample_->setEnabled(core_.sampleDbReady());
    manageExamples_->setEnabled(core_.sampleDbReady());
}

// Add and Modify are off during every busy task. The example chooser is turned off only for an
// import, and afterwards comes back only when sample.db is ready.
void DetailsPanel::setBusy(Busy task, bool busy) {
    enableAll({addNew_, modify_}, !busy);
    if (task == Busy::Import) {
        chooseExample_->setEnabled(!busy && core_.sampleDbReady());
    }
}

void DetailsPanel::showMemAid() {
    memAid_->setPlainText(
        core_.memAids().memaidtext(word_->text(), showAid_->isChecked(), showRoot_->isChecked()));
}

// The question is asked once per edit: modified_ is cleared before asking, so answering no drops
// the edit. Yes saves the boxes to the word of shownIndex_ and keeps the list's current row.
void DetailsPanel::askSaveQuestion() {
    if (!modified_) {
        return;
    }
    modified_ = false;
    const QString line = list_.lineText(shownIndex_);
    if (core_.prompts().askYesNo("单词：" + line + " 已修改，是否保存修改？", "确认")) {
        // A line for which idAt gives no id saves nothing.
        if (const auto id = list_.idAt(shownIndex_)) {
            saverecord(*id, list_.currentRow());
        }
    }
}

void DetailsPanel::showRecord(const WordRecord& r) {
    word_->setText(r.word);
    mean_->setPlainText(r.mean);
    memAid_->clear();
    // The memory aid is looked up only when a box is checked and MemAid.db is open; otherwise its
    // box stays empty.
    if ((showAid_->isChecked() || showRoot_->isChecked()) && core_.memAidReady()) {
        showMemAid();
    }
    sample_->setPlainText(r.sample);
    wordSound_->setText(r.wordsound);
    meanSound_->setText(r.meansound);
    sampleSound_->setText(r.samplesound);
    sampleSoundCn_->setText(r.samplesoundcn);
    matchDegree_->setText(QString::number(r.matchclass));
    // Every digit a stored time has, and no exponent, so reading it back loses nothing.
    startTime_->setText(QString::number(r.starttime, 'f', QLocale::FloatingPointShortest));
    endTime_->setText(QString::number(r.endtime, 'f', QLocale::FloatingPointShortest));
}

// Unmarks the previously shown line unless it is row itself, then marks row.
void DetailsPanel::selectOnly(int row) {
    if (shownIndex_ != row) {
        list_.setLineSelected(shownIndex_, false);
    }
    list_.setLineSelected(row, true);
}

void DetailsPanel::listClick() {
    if (list_.guarded()) {
        return;
    }
    list_.hideTips();
    // Kept before askSaveQuestion clears modified_; it records whether the question box was shown.
    const bool asking = modified_;
    askSaveQuestion();
    // Tracking stays off while the boxes are filled, so showRecord's text changes are not taken as
    // edits.
    tracking_ = false;
    const int current = list_.currentRow();
    if (const auto id = list_.idAt(current)) {
        // A failed read is reported and the boxes stay as they were; a row that is not stored
        // leaves them unchanged too.
        if (const Result<std::optional<WordRecord>> row = core_.words().record(*id); !row) {
            core_.reportReadFailure(row.error());
        } else if (row->has_value()) {
            showRecord(**row);
        }
        if (runsAllWords()) {
            selectOnly(current);
            if (asking) {
                // The question came with the press of a click: the list toggles the
                // pressed line after this, and the release that would select it
                // again went to the question's box.
                QTimer::singleShot(0, this, [this] {
                    if (runsAllWords() && list_.currentRow() == shownIndex_) {
                        selectOnly(shownIndex_);
                    }
                });
            }
        }
        // shownIndex_ moves only for a line with an id; otherwise the boxes still belong to the
        // earlier line.
        shownIndex_ = current;
    }
    resumeTracking();
}

WordRecord DetailsPanel::recordFromBoxes() const {
    WordRecord r;
    r.word = word_->text();
    r.mean = mean_->toPlainText();
    r.sample = sample_->toPlainText();
    r.wordsound = wordSound_->text();
    r.meansound = meanSound_->text();
    r.samplesound = sampleSound_->text();
    r.samplesoundcn = sampleSoundCn_->text();
    // The times are the leading numbers of their boxes. matchclass is not set here; saverecord
    // chooses it.
    r.starttime = leadingNumber(startTime_->text());
    r.endtime = leadingNumber(endTime_->text());
    return r;
}

void DetailsPanel::saverecord(int number, int newPosition) {
    suspendTracking();
    // An empty word or an empty list saves nothing, and tracking resumes with modified_ cleared.
    if (word_->text().trimmed().isEmpty() || list_.count() == 0) {
        return resumeTracking();
    }
    // The cleaned word is put back in the box first, so the saved record and the box agree.
    word_->setText(cleanword(word_->text()));
    const Result<std::optional<WordRecord>> read = core_.words().record(number);
    if (!read) {
        // Nothing is written over a row that could not be read; the boxes keep the edit.
        core_.reportReadFailure(read.error());
        return resumeTracking();
    }
    const std::optional<WordRecord>& stored = *read;
    if (!stored) {
        return resumeTracking();
    }
    // Voice boxes that do not name an existing .wav or .mp3 file are emptied before saving, and
    // the boxes show this.
    for (QLineEdit* box : {wordSound_, meanSound_, sampleSound_, sampleSoundCn_}) {
        box->setText(keptVoicePath(box->text()));
    }
    WordRecord r = recordFromBoxes();
    // A non-empty example is stored with match class 1000; an empty one keeps the stored class.
    // Example: a row stored with class 3 and no example stays 3.
    r.matchclass = r.sample.isEmpty() ? stored->matchclass : 1000;
    if (const Status saved = core_.words().saverecord(number, r); !saved) {
        // The boxes show the stored word again, so what is seen is what is kept.
        core_.reportFailure("无法保存单词 " + r.word + "：", saved);
        showRecord(*stored);
        return resumeTracking();
    }
    list_.updateLine(shownIndex_, r);
    // The position is clamped to the last line: 7 in a 5-line list becomes 4, and a negative one
    // (no current row) moves nothing. When the target is already current, listClick is called
    // directly so the boxes reload the saved row.
    const int target = qMin(newPosition, list_.count() - 1);
    if (target >= 0) {
        const bool same = list_.currentRow() == target;
        list_.setCurrentRow(target);
        if (same) {
            listClick();
        }
    }
    resumeTracking();
}

void DetailsPanel::addNew() {
    suspendTracking();
    modified_ = false;
    // The times are cleared before adding, so the new word's times come only from addWord's
    // result. A failure is reported and leaves the boxes as typed. A successful result with no
    // word adds nothing.
    startTime_->clear();
    endTime_->clear();
    word_->setText(word_->text().trimmed());
    const TypedWord typed{word_->text(), mean_->toPlainText(), sample_->toPlainText(),
                          sampleSoundCn_->text()};
    const auto added = addWord(core_.words(), core_.samples(), core_.settings(), typed);
    if (!added) {
        core_.reportFailure("无法添加单词 " + typed.word + "：", Status(Failure{added.error()}));
    } else if (*added) {
        showAdded(**added);
    }
    resumeTracking();
    modified_ = false;
}

// The boxes show what was stored; the new word is the current, marked last line.
void DetailsPanel::showAdded(const AddedWord& added) {
    const WordRecord& r = added.record;
    word_->setText(r.word);
    sample_->setPlainText(r.sample);
    wordSound_->setText(r.wordsound);
    meanSound_->setText(r.meansound);
    sampleSound_->setText(r.samplesound);
    sampleSoundCn_->setText(r.samplesoundcn);
    startTime_->setText(added.startText);
    endTime_->setText(added.endText);
    matchDegree_->setText(QString::number(r.matchclass));
    // The guard lasts to the end of this method, while the old mark is cleared and the new line is
    // appended, made current and marked.
    WordListPanel::Guard guard(list_);
    // When every word runs, the mark moves from the current line to the new one; otherwise earlier
    // marks stay.
    if (list_.count() > 0 && runsAllWords()) {
        list_.setLineSelected(list_.currentRow(), false);
    }
    list_.appendLine(r);
    const int last = list_.count() - 1;
    list_.setCurrentRow(last);
    shownIndex_ = last;
    list_.setLineSelected(last, true);
}

// Saves to the current line's word and keeps that line current. A line with no id saves nothing,
// but tracking is still resumed.
void DetailsPanel::modify() {
    const int current = list_.currentRow();
    if (const auto id = list_.idAt(current)) {
        saverecord(*id, current);
    }
    resumeTracking();
}

// Drops any unsaved edit without asking, and ties the boxes to the current line.
void DetailsPanel::forgetShownWord() {
    modified_ = false;
    shownIndex_ = list_.currentRow();
}

void DetailsPanel::pickVoiceFile(QLineEdit* box) {
    const QString path =
        dialogs_.open(QString(), QStringLiteral("Mp3 or WAV Files (*.mp3 *.wav);;*.mp3 *.wav"),
                      QStringLiteral("*.mp3 *.wav"));
    // A cancelled dialog returns an empty path and changes nothing.
    if (path.isEmpty()) {
        return;
    }
    if (isVoiceFileName(path)) {
        box->setText(path);
    }
    // For the example sound both times become 0, which previews as the whole recording because
    // exampleStopTime gives no stop for 0.
    if (box == sampleSound_) {
        startTime_->setText("0");
        endTime_->setText("0");
    }
}

QString DetailsPanel::shownWord() const {
    return word_->text().trimmed();
}

void DetailsPanel::takeExample(const examples::ChosenExample& example) {
    // Replaces the example, its sound and its times; with tracking on, these count as an edit.
    sample_->setPlainText(example.sentence);
    sampleSound_->setText(example.audio);
    startTime_->setText(example.start);
    endTime_->setText(example.end);
}

void DetailsPanel::setFuzzySearch(bool on) {
    fuzzySearch_->setChecked(on);
}

bool DetailsPanel::eventFilter(QObject* watched, QEvent* event) {
    // Double-clicking the example text asks for a Longman example, and double-clicking a voice box
    // opens the file dialog. Both events are consumed, and every other event goes to the base
    // handler.
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == sample_->viewport()) {
            emit longmanRequested();
            return true;
        }
        for (QLineEdit* box : {wordSound_, meanSound_, sampleSoundCn_, sampleSound_}) {
            if (watched == box) {
                pickVoiceFile(box);
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

PreviewBoxes DetailsPanel::previewBoxes() const {
    // The order must follow the fields of PreviewBoxes: word, meaning, example, the three sound
    // paths, start, end, then the translation sound.
    return {word_->text(),      mean_->toPlainText(), sample_->toPlainText(),
            wordSound_->text(), meanSound_->text(),   sampleSound_->text(),
            startTime_->text(), endTime_->text(),     sampleSoundCn_->text()};
}

void DetailsPanel::preview(PreviewPart part) {
    const Preview p = previewOf(part, previewBoxes(), core_.settings(), core_.memAids());
    // Recordings other than the word's carry 0 here and leave the format as it was.
    if (p.formatLanguage != 0) {
        // Only the preview output changes; a run names its formats itself.
        setaudioformat1(core_.voice(), core_.settings(), p.formatLanguage);
    }
    if (p.action == Preview::Action::Play) {
        // With no player the check is skipped, and playRecording then does nothing.
        if (player_ && unheard(player_->unavailable())) {
            return;
        }
        playRecording(p);
    } else if (p.action == Preview::Action::Speak) {
        if (unheard(core_.voice().outputUnavailable())) {
            return;
        }
        // A run renders with the same engine: speech would wait for its part.
        speak(p.markup);
    }
}

bool DetailsPanel::unheard(const QString& reason) {
    if (reason.isEmpty()) {
        return false;
    }
    // Only the first preview that cannot be heard shows a message box. Later ones put only the
    // reason's first line on the status line.
    if (std::exchange(toldUnheard_, true)) {
        emit note(QStringLiteral("试听：") + reason.section(QLatin1Char('\n'), 0, 0));
    } else {
        controls::tellUnheard(core_.prompts(), reason);
    }
    return true;
}

// Rendered off the window's thread (the default voice takes a second or two
// to start): the status line says so until the sound starts or fails.
void DetailsPanel::speak(const QString& markup) {
    emit previewSpoken(markup);
    // The voice is made at its first use, not at startup.
    static_cast<void>(connect(&core_.speaker(), &speech::Speaker::spoken, this,
                              &DetailsPanel::previewEnded, Qt::UniqueConnection));
    // The status note waits only for real speech. Empty markup, or a run in progress, clears the
    // note instead, and previewEnded then ignores the result.
    awaitingSpeech_ = !markup.isEmpty() && !core_.runInProgress();
    if (awaitingSpeech_) {
        emit note(QStringLiteral("试听：正在合成语音……"));
    } else {
        emit noteEnded();
    }
    core_.speaker().say(markup);
}

// Connected once through UniqueConnection. It acts only while this panel is awaiting speech, and
// exchange clears the flag, so a second spoken signal does nothing.
void DetailsPanel::previewEnded(const Status& result) {
    if (!std::exchange(awaitingSpeech_, false)) {
        return;
    }
    emit noteEnded();
    controls::tellUnspoken(core_.prompts(), result);
}

void DetailsPanel::playRecording(const Preview& recording) {
    if (!player_) {
        return;
    }
    player_->play(recording.recording, recording.start);
    // Example: an end box of 3.6 starts Timer1 with a stop time of 4. With no stop time, a timer
    // left running by an earlier preview keeps watching its own stop time.
    if (recording.stopTime) {
        stopTime_ = *recording.stopTime;
        Timer1->start();
    }
}

void DetailsPanel::watchStopTime() {
    // On the first 100 ms tick at which the player's position reaches stopTime, both the player
    // and the timer stop, so the stop can come up to one tick late.
    if (player_ && stopTime_ <= player_->position()) {
        player_->stop();
        Timer1->stop();
    }
}
