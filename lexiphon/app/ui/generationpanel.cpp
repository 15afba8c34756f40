/*
 * Builds the word-generation panel from three parts: a setup frame of four reading options and a
 * merge count, a run frame that shows progress and then a run summary, and a row holding the
 * output folder with the Do! and exit buttons. The check boxes mirror their settings fields, and
 * the merge count box writes MergeNum as it is edited. A run reports through the observer that
 * observer() returns, which writes straight into the labels and bars. setBusy, showRunEnd,
 * showNote and endNote switch between the second bar, the summary line and the open-folder button
 * in the same places. resizeEvent gives any width above 421 pixels to the run frame and the folder
 * box.
 */
#include "lexiphon/app/ui/generationpanel.h"

#include "lexiphon/app/appcore.h"
#include "lexiphon/app/ui/settingboxes.h"
#include "platform/prompts/prompts.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>

using namespace controls;

namespace {

// Forwards a run's progress into the panel's widgets. It holds plain pointers, so it must not be
// used after the panel is gone. repaint() draws the label at once instead of waiting for the event
// loop.
class WindowObserver : public GenerationObserver {
  public:
    WindowObserver(QLabel* counter, QLabel* status, QProgressBar* word, QProgressBar* overall)
        : counter_(counter), status_(status), word_(word), overall_(overall) {}
    void setCounter(const QString& text) override {
        counter_->setText(text);
        counter_->repaint();
    }
    void setStatus(const QString& text) override {
        status_->setText(text);
        status_->repaint();
    }
    void setWordProgress(int value) override { word_->setValue(value); }
    void setOverallProgress(int value) override { overall_->setValue(value); }

  private:
    QLabel* counter_;
    QLabel* status_;
    QProgressBar* word_;
    QProgressBar* overall_;
};

} // namespace

GenerationPanel::GenerationPanel(AppCore& core, QWidget* parent) : QWidget(parent), core_(core) {
    setObjectName("GenerationPanel");
    // The controls are built first, because connectControls uses their pointers.
    buildControls();
    connectControls();
}

void GenerationPanel::buildControls() {
    auto* setupFrame = place(new QGroupBox("Setup", this), 0, 1, 236, 80);
    setupFrame->setObjectName("Frame2");
    spell_ = check(setupFrame, QStringLiteral("字母拼读"), "Check1", 8, 16, 80);
    sample_ = check(setupFrame, QStringLiteral("例句朗读"), "Check2", 8, 36, 80);
    mean_ = check(setupFrame, QStringLiteral("词意朗读"), "Check3", 92, 16, 80);
    wordClass_ = check(setupFrame, QStringLiteral("词性朗读"), "Check4", 92, 36, 80);
    // All four options start checked, and the merge count starts at 25, until startup() loads the
    // settings.
    for (QCheckBox* c : {spell_, sample_, mean_, wordClass_}) {
        c->setChecked(true);
    }
    label(setupFrame, QStringLiteral("合并单词数"), 8, 56, 70);
    mergeNum_ = line(setupFrame, "Text8", 80, 56, 40);
    mergeNum_->setMaxLength(3);
    mergeNum_->setText("25");
    setup_ = button(setupFrame, QStringLiteral("设置"), "Command2", 176, 20, 52, 50);

    auto* runFrame = place(new QGroupBox(QStringLiteral("MP3 LRC 生成"), this), 242, 1, 172, 80);
    runFrame->setObjectName("Frame4");
    runFrame_ = runFrame;
    counter_ = label(runFrame, "0/0", 8, 16, 70);
    counter_->setObjectName("Label7");
    status_ = label(runFrame, "(Waiting)", 80, 16, 88);
    status_->setObjectName("Label8");
    wordProgress_ = place(new QProgressBar(runFrame), 8, 38, 156, 14);
    wordProgress_->setObjectName("ProgressBar1");
    overallProgress_ = place(new QProgressBar(runFrame), 8, 58, 156, 14);
    overallProgress_->setObjectName("ProgressBar2");
    for (QProgressBar* p : {wordProgress_, overallProgress_}) {
        p->setTextVisible(false);
        p->setValue(0);
    }
    // After a run it takes the place of the word's bar.
    openOutput_ = button(runFrame, QStringLiteral("打开输出目录"), "Command20", 8, 35, 156, 20);
    openOutput_->hide();
    summary_ = label(runFrame, QString(), 8, 56, 156);
    summary_->setObjectName("RunSummary");
    summary_->hide();

    // Below the Setup frame, above the output folder it sets.
    outputSetup_ = button(this, QStringLiteral("输出设置…"), "Command21", 0, 86, 96, 24);

    // The label and box sit at y 119, the "..." button at 118, and Do! and exit at 113, 34 pixels
    // high, so all are centred on one row.
    const int y = 115;
    label(this, QStringLiteral("输出路径"), 0, y + 4, 56);
    output_ = line(this, "Text7", 56, y + 4, 200);
    chooseOutput_ = button(this, "...", "Command11", 258, y + 3, 28, 24);
    do_ = button(this, "Do!", "Command1", 296, y - 2, 64, 34);
    QFont bold = do_->font();
    bold.setBold(true);
    do_->setFont(bold);
    exit_ = button(this, QString(), "Command13", 368, y - 2, 46, 34, QStringLiteral("退出"));
    exit_->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
}

// Wider than its 421 pixels, the run's frame and the output folder box take
// the room; the buttons after the box move right.
void GenerationPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Nothing shrinks below 421 pixels. For example, at a width of 521 the extra is 100: the run
    // frame becomes 272 wide, the bars 256 and the folder box 300, while "...", Do! and exit move
    // to 358, 396 and 468. fitLine runs after the summary width changes, so the elision uses the
    // new width.
    const int wider = qMax(width() - 421, 0);
    runFrame_->resize(172 + wider, runFrame_->height());
    status_->resize(88 + wider, status_->height());
    for (QWidget* line :
         std::initializer_list<QWidget*>{wordProgress_, overallProgress_, openOutput_, summary_}) {
        line->resize(156 + wider, line->height());
    }
    fitLine();
    output_->resize(200 + wider, output_->height());
    chooseOutput_->move(258 + wider, chooseOutput_->y());
    do_->move(296 + wider, do_->y());
    exit_->move(368 + wider, exit_->y());
}

void GenerationPanel::connectControls() {
    connect(chooseOutput_, &QPushButton::clicked, this, &GenerationPanel::chooseOutputFolder);
    connect(do_, &QPushButton::clicked, this, &GenerationPanel::doClicked);
    connect(setup_, &QPushButton::clicked, this, &GenerationPanel::setupClicked);
    connect(outputSetup_, &QPushButton::clicked, this, &GenerationPanel::outputClicked);
    connect(openOutput_, &QPushButton::clicked, this, &GenerationPanel::openOutputFolder);
    connect(exit_, &QPushButton::clicked, this, &GenerationPanel::exitClicked);
    connect(mergeNum_, &QLineEdit::textChanged, this, [this](const QString& text) {
        // A count below 1 is corrected as soon as the box changes.
        if (leadingInteger(text) < 1 && text != QLatin1String("1")) {
            mergeNum_->setText(QStringLiteral("1"));
            return;
        }
        core_.settings().MergeNum = leadingInteger(text);
    });
    // Each box writes its settings field when toggled.
    mirrorSetting(spell_, core_, &Settings::Spell);
    mirrorSetting(sample_, core_, &Settings::Sample);
    mirrorSetting(mean_, core_, &Settings::Mean);
    mirrorSetting(wordClass_, core_, &Settings::WLC);
}

void GenerationPanel::startup() {
    // The checks and the merge count come from the settings, and setting them triggers the mirror
    // and MergeNum writes with the same values. The output folder comes from core's default, not
    // from the settings.
    const Settings& s = core_.settings();
    spell_->setChecked(s.Spell);
    sample_->setChecked(s.Sample);
    mean_->setChecked(s.Mean);
    wordClass_->setChecked(s.WLC);
    mergeNum_->setText(QString::number(s.MergeNum));
    output_->setText(core_.defaultOutputFolder());
}

QString GenerationPanel::outputFolder() const {
    return output_->text();
}

void GenerationPanel::setOutputFolder(const QString& folder) {
    output_->setText(folder);
}

std::unique_ptr<GenerationObserver> GenerationPanel::observer() {
    // A new observer is made on each call and the caller owns it. It points at this panel's
    // widgets.
    return std::make_unique<WindowObserver>(counter_, status_, wordProgress_, overallProgress_);
}

void GenerationPanel::setBusy(Busy task, bool busy) {
    // The three buttons are disabled while any task is busy. For a run, Do! stays enabled as the
    // stop button and the merge count is locked. Starting a run drops a saved note, hides the
    // summary and open button, and shows both bars. Ending a run restores none of this; showRunEnd
    // does.
    enableAll({do_, setup_, outputSetup_}, !busy);
    if (task == Busy::Run) {
        // During a run the button stops it.
        mergeNum_->setEnabled(!busy);
        do_->setEnabled(true);
        do_->setText(busy ? QStringLiteral("停止") : QStringLiteral("Do!"));
        do_->setToolTip(busy ? QStringLiteral("停止生成 (Esc)") : QString());
        if (busy) {
            beforeNote_.reset();
            openOutput_->hide();
            summary_->hide();
            wordProgress_->show();
            overallProgress_->show();
            status_->setToolTip(QString());
        }
    }
}

void GenerationPanel::showRunEnd(const GenerationSummary& summary, const QString& folder) {
    // The tooltip text gives seconds to one decimal and the short line rounds them to whole
    // seconds. For example, 3 files, 120 words and 95.46 s give "写入 3 个文件，120 个单词，95.5 秒音频" and "3
    // 个文件，120 词，95 秒". The failure and warning parts are added only when their counts are above 0.
    QString text = QStringLiteral("写入 %1 个文件，%2 个单词，%3 秒音频")
                       .arg(summary.files.size())
                       .arg(summary.words)
                       .arg(summary.seconds, 0, 'f', 1);
    QString brief = QStringLiteral("%1 个文件，%2 词，%3 秒")
                        .arg(summary.files.size())
                        .arg(summary.words)
                        .arg(summary.seconds, 0, 'f', 0);
    if (summary.failedWords > 0) {
        text += QStringLiteral("，%1 个单词失败").arg(summary.failedWords);
        brief += QStringLiteral("，%1 词失败").arg(summary.failedWords);
    }
    if (summary.warnedWords > 0) {
        text += QStringLiteral("，%1 个单词有警告").arg(summary.warnedWords);
        brief += QStringLiteral("，%1 词有警告").arg(summary.warnedWords);
    }
    status_->setToolTip(text);
    showSummary(brief, text + QStringLiteral("\n") + folder);
    shownOutput_ = folder;
    openOutput_->setToolTip(text + QStringLiteral("\n") + folder);
    // With files written, the open button replaces the word bar; with none, the word bar stays.
    openOutput_->setVisible(!summary.files.isEmpty());
    wordProgress_->setVisible(summary.files.isEmpty());
}

void GenerationPanel::showNote(const QString& text) {
    // The line is saved only before the first of several notes, so endNote goes back to what was
    // shown before any of them.
    if (!beforeNote_) {
        beforeNote_ = LastLine{!summary_->isHidden(), summaryText_, summary_->toolTip()};
    }
    setLine(text, text);
}

void GenerationPanel::endNote() {
    // Without a saved line there is nothing to restore. Otherwise the text, tooltip and visibility
    // come back, and the overall bar shows only when no summary was showing.
    if (!beforeNote_) {
        return;
    }
    const LastLine before = *std::exchange(beforeNote_, std::nullopt);
    setLine(before.text, before.whole);
    summary_->setVisible(before.summary);
    overallProgress_->setVisible(!before.summary);
}

void GenerationPanel::showSummary(const QString& text, const QString& whole) {
    // The saved line is dropped so that a later endNote cannot cover this summary with an older
    // line.
    beforeNote_.reset();
    setLine(text, whole);
}

void GenerationPanel::setLine(const QString& text, const QString& whole) {
    // summaryText_ keeps the full short text for fitLine to shorten again on resize; the tooltip
    // holds the whole text.
    summaryText_ = text;
    summary_->setToolTip(whole);
    overallProgress_->hide();
    summary_->show();
    fitLine();
}

void GenerationPanel::fitLine() {
    // The text is cut at the right with an ellipsis to the label's current content width.
    summary_->setText(summary_->fontMetrics().elidedText(summaryText_, Qt::ElideRight,
                                                         summary_->contentsRect().width()));
}

// A folder that has gone, or a desktop without a file manager to open it
// (xdg-open missing or ending with a failure), is told rather than ignored.
// The opener is no child of the window: where xdg-open waits for the file
// manager it keeps, the file manager outlives the program.
void GenerationPanel::openOutputFolder() {
    // Opens the folder recorded by the last showRunEnd, not what the output box holds now.
    const QString folder = shownOutput_;
    if (!QFileInfo(folder).isDir()) {
        core_.prompts().message(QStringLiteral("输出目录不存在：") + folder,
                                QStringLiteral("打开输出目录"), Prompts::Icon::Warning);
        return;
    }
    auto* opener = new QProcess;
    opener->setStandardOutputFile(QProcess::nullDevice());
    opener->setStandardErrorFile(QProcess::nullDevice());
    // The QPointer lets the failure message be skipped if the panel is deleted before xdg-open
    // ends. The opener always deletes itself through deleteLater.
    const QPointer<GenerationPanel> panel(this);
    const auto failed = [panel, opener, folder] {
        opener->deleteLater();
        if (panel) {
            panel->core_.prompts().message(
                QStringLiteral("无法打开输出目录（没有可以打开文件夹的程序）。输出目录在：\n") +
                    folder,
                QStringLiteral("打开输出目录"), Prompts::Icon::Information);
        }
    };
    connect(opener, &QProcess::finished, opener,
            [opener, failed](int code, QProcess::ExitStatus status) {
                // A crash or a non-zero exit counts as failure.
                if (status != QProcess::NormalExit || code != 0) {
                    return failed();
                }
                opener->deleteLater();
            });
    connect(opener, &QProcess::errorOccurred, opener, [failed](QProcess::ProcessError error) {
        // A process that fails to start never emits finished, so that case is handled here; other
        // errors are left to finished.
        if (error == QProcess::FailedToStart) {
            failed();
        }
    });
    opener->start(QStringLiteral("xdg-open"), {folder});
}

void GenerationPanel::setCancelling() {
    // Do! stays disabled until setBusy enables it again at the end of the run.
    do_->setEnabled(false);
    status_->setText(QStringLiteral("(Stopping)"));
}

void GenerationPanel::chooseOutputFolder() {
    // The dialog starts at the box's current folder. Cancelling returns an empty string and leaves
    // the box as it was.
    const QString dir = QFileDialog::getExistingDirectory(this, QString(), output_->text());
    if (!dir.isEmpty()) {
        output_->setText(dir);
    }
}
