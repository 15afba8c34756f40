/*
 * Builds the four panels in the constructor and routes their signals here, so work that spans
 * panels (import, export, deleting a line, "Do!", example choosing) passes through this window.
 * startup fades the window in, offers to move an old word list, starts the core and the panels,
 * shows the first line, and only then turns on edit tracking. Long tasks go through setBusy, which
 * passes the busy state on to the panels; import and run also suspend the details panel's tracking
 * and resume it at their end. The settings and output dialogs are made on first use and made again
 * once the object is gone. Closing asks before stopping a run or a deck export, then runs shutdown
 * once.
 */
#include "lexiphon/app/ui/form1.h"

#include "lexiphon/app/ui/detailspanel.h"
#include "lexiphon/app/ui/form3.h"
#include "lexiphon/app/ui/form6.h"
#include "lexiphon/app/ui/generationpanel.h"
#include "lexiphon/app/ui/importpanel.h"
#include "lexiphon/app/ui/outputdialog.h"
#include "lexiphon/app/ui/wordlistpanel.h"
#include "lexiphon/wordstore/importlist.h"
#include "lexiphon/wordstore/listcommands.h"
#include "platform/folders/folders.h"
#include "platform/media/clipplayer.h"
#include "platform/prompts/prompts.h"
#include "platform/version/version.h"
#include "platform/widgets/textfit.h"

#include "lexiphon/generation/backgroundrun.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>

// The form is 10095 x 7080 twips with a fixed border.
Form1::Form1(AppCore& core, QWidget* parent)
    : QWidget(parent), core_(core), dialogs_(controls::nativeFileDialogs(this)) {
    setWindowTitle(QStringLiteral("Lexiphon  (ver %1)").arg(QLatin1String(version::number())));
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint |
                   Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    // The size is fixed before the panels are placed, because their geometry is computed from
    // width() and height().
    placement::fixSizeTwips(this, 10095, 7080);
    setMouseTracking(true);

    // Left column: the word list spans the full height; the details sit top right, 289 high, and
    // the generation panel fills the rest below them.
    wordList_ = controls::place(new WordListPanel(core_, this, this), 0, 0, 252, height());
    details_ = controls::place(new DetailsPanel(core_, *wordList_, dialogs_, this), 242, 0,
                               width() - 242, 289);
    generation_ =
        controls::place(new GenerationPanel(core_, this), 252, 289, width() - 252, height() - 289);
    importPanel_ = controls::place(new WordImportPanel(this), placement::px(120), 8,
                                   placement::px(10095) - 16, 380);
    // The import panel lies over the details area and starts hidden.
    importPanel_->hide();
    fadeIn_ = new QTimer(this);
    fadeIn_->setObjectName("Timer1");
    // Each 100 ms tick of the fade timer raises the opacity in fadeTick; startup starts it.
    fadeIn_->setInterval(100);
    connectPanels();
    textfit::fitTexts(this);
}

// The chooser is a window of its own (it stays usable while this one is
// disabled), so it is closed with this one.
Form1::~Form1() {
    // A QPointer that is already null makes this a delete of nullptr, which does nothing.
    delete chooser_;
}

void Form1::connectPanels() {
    connect(fadeIn_, &QTimer::timeout, this, &Form1::fadeTick);
    connect(wordList_, &WordListPanel::lineChosen, details_, &DetailsPanel::listClick);
    // The pending edit of the word being left is offered for storing before the marks are stored.
    connect(wordList_, &WordListPanel::leaving, this, [this] {
        details_->askSaveQuestion();
        savecheck();
    });
    // Marks are stored while the line to be deleted still exists.
    connect(wordList_, &WordListPanel::deleteRequested, this, [this] {
        savecheck();
        delrecord();
    });
    connect(wordList_, &WordListPanel::loadClicked, this, &Form1::loadClicked);
    connect(wordList_, &WordListPanel::saveClicked, this, &Form1::exportList);
    connect(wordList_, &WordListPanel::delAllClicked, this, &Form1::delAll);
    connect(wordList_, &WordListPanel::searchClicked, this, &Form1::findExamples);
    connect(wordList_, &WordListPanel::exampleRequested, this,
            [this] { chooseExample(examples::ChooserMode::Extended); });
    connect(details_, &DetailsPanel::extendedRequested, this,
            [this] { chooseExample(examples::ChooserMode::Extended); });
    connect(details_, &DetailsPanel::longmanRequested, this,
            [this] { chooseExample(examples::ChooserMode::Longman); });
    connect(details_, &DetailsPanel::manageClicked, this, &Form1::manageExamples);
    connect(generation_, &GenerationPanel::doClicked, this, &Form1::doClicked);
    connect(generation_, &GenerationPanel::setupClicked, this, &Form1::showSettings);
    connect(generation_, &GenerationPanel::outputClicked, this, &Form1::showOutputSettings);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Esc is harmless outside a run, because cancelGeneration does nothing when no run is going.
    connect(escape, &QShortcut::activated, this, &Form1::cancelGeneration);
    connect(generation_, &GenerationPanel::exitClicked, this, &QWidget::close);
}

void Form1::fadeTick() {
    // From 150 the level goes 170, 190, 210, 230, 250, then 255 (250 > 235), where the timer
    // stops: six ticks, about 600 ms.
    alphalevel_ = alphalevel_ > 235 ? 255 : alphalevel_ + 20;
    setWindowOpacity(alphalevel_ / 255.0);
    if (alphalevel_ >= 255) {
        fadeIn_->stop();
    }
}

bool Form1::startup() {
    alphalevel_ = 150;
    setWindowOpacity(alphalevel_ / 255.0);
    fadeIn_->start();
    // The id counter is reset before the core and the list start.
    core_.words().setNextid(1);
    // The offer comes before core_.startup(), so a moved word.db is already in the data folder
    // when the core starts.
    offerOldWordList();
    if (!core_.startup()) {
        return false;
    }
    wordList_->setEmptyText(
        QStringLiteral("单词表保存在：\n%1\n\n用“Load”导入单词表，或在右边填写单词后按“Add New”。")
            .arg(core_.programFolder()));
    details_->startup();
    generation_->startup();
    {
        // The guard is scoped to the list's own filling, so line changes during startup do not
        // show records in the details.
        WordListPanel::Guard guard(*wordList_);
        wordList_->startup();
    }
    // Called for its side effect: the settings dialog and its connections exist from startup on.
    settingsDialog();
    if (wordList_->count() > 0) {
        wordList_->setCurrentRow(0);
        // The guard suppressed the usual line-chosen path, so the first record is shown
        // explicitly.
        details_->listClick();
    }
    // Tracking starts last, so the program's filling of the boxes above does not count as a user
    // edit.
    details_->resumeTracking();
    return true;
}

// A word list that an older version kept beside the program moves, when the
// user agrees, into the data folder, where it survives a new build or package.
void Form1::offerOldWordList() {
    const QString old = folders::oldWordList(core_.programFolder());
    // An empty path means no old list was found, and then nothing is asked.
    if (old.isEmpty() ||
        !core_.prompts().askYesNo(
            QStringLiteral("在 %1 找到以前版本的单词表。\n要把它移到 %2 继续使用吗？")
                .arg(old, core_.programFolder()),
            QStringLiteral("单词表"))) {
        return;
    }
    if (const Status moved = folders::moveFile(
            old, folders::joinPath(core_.programFolder(), QStringLiteral("word.db")));
        !moved) {
        // A failed move is reported, but startup goes on.
        core_.reportFailure(QStringLiteral("单词表未能移动："), moved);
    }
}

Form6& Form1::settingsDialog() {
    // The QPointer turns null once the dialog is deleted, so a fresh one is built with its
    // connections.
    if (!settingsDialog_) {
        settingsDialog_ = new Form6(core_, this);
        connect(settingsDialog_, &Form6::wordFilterChosen, this, &Form1::wordFilterClicked);
        connect(settingsDialog_, &Form6::exampleManagerStarted, this, &Form1::watchExampleManager);
    }
    return *settingsDialog_;
}

namespace {

// Shows a dialog without blocking and brings it to the front.
void present(QWidget& dialog) {
    dialog.show();
    dialog.raise();
    dialog.activateWindow();
}

} // namespace

void Form1::showSettings() {
    present(settingsDialog());
}

OutputDialog& Form1::outputDialog() {
    if (!outputDialog_) {
        outputDialog_ = new OutputDialog(core_, this);
        connect(outputDialog_, &OutputDialog::outputFolderChanged, generation_,
                &GenerationPanel::setOutputFolder);
        // Before an export the dialog takes the list's order and lets the details store a pending
        // edit.
        outputDialog_->exportHooks() = {[this] { return wordList_->listOrder(); },
                                        [this] { details_->askSaveQuestion(); }};
    }
    return *outputDialog_;
}

void Form1::showOutputSettings() {
    OutputDialog& dialog = outputDialog();
    // The dialog reloads its values before each showing.
    dialog.load();
    present(dialog);
}

void Form1::wordFilterClicked(int WordSelect) {
    if (wordList_->guarded()) {
        return;
    }
    // Marked and unmarked filters just relist the words with their stored marks.
    if (WordSelect != static_cast<int>(WordFilter::All)) {
        wordList_->listword();
        return;
    }
    const bool clear =
        core_.prompts().askYesNo(QStringLiteral("是否清除所有选择标记？"), QStringLiteral("确认"));
    // Yes clears all stored marks; No stores the current line marks instead.
    const Status marks =
        clear ? core_.words().clearMarks() : core_.words().savecheck(wordList_->lineMarks());
    if (!marks) {
        core_.reportFailure(QStringLiteral("无法保存单词标记："), marks);
    }
    // Under the guard, changing the selection to the current row only shows no record.
    WordListPanel::Guard guard(*wordList_);
    const int current = wordList_->currentRow();
    for (int row = 0; row < wordList_->count(); ++row) {
        wordList_->setLineSelected(row, row == current);
    }
}

void Form1::savecheck() {
    // With no lines or with the All filter there are no marks to keep.
    if (wordList_->count() == 0 || core_.settings().wordFilter() == WordFilter::All) {
        return;
    }
    if (const Status stored = core_.words().savecheck(wordList_->lineMarks()); !stored) {
        core_.reportFailure(QStringLiteral("无法保存单词标记："), stored);
    }
}

void Form1::setBusy(controls::Busy task, bool busy) {
    // A single flag for every task: ending any task clears it.
    busy_ = busy;
    wordList_->setBusy(task, busy);
    details_->setBusy(task, busy);
    // Saving the list does not involve the generation panel.
    if (task != controls::Busy::Save) {
        generation_->setBusy(task, busy);
    }
    if (task == controls::Busy::Import) {
        // The import panel covers the details: nothing typed there may get lost.
        details_->setEnabled(!busy);
    }
}

void Form1::loadClicked() {
    // The load-open state covers only the dialog's lifetime, whether or not a file is chosen.
    wordList_->setLoadOpen(true);
    const QString path = dialogs_.open(QString(), kImportFileFilter, QString());
    if (!path.isEmpty()) {
        wordList_->hideTips();
        wordList_->hidePopup();
        importFile(path);
    }
    wordList_->setLoadOpen(false);
}

void Form1::offerImport(const QString& path) {
    if (!QFileInfo(path).isFile()) {
        core_.prompts().message(QStringLiteral("找不到单词文件：") + path, kImportTitle,
                                Prompts::Icon::Warning);
        return;
    }
    if (!core_.prompts().askYesNo(
            QStringLiteral("要把 %1 中的单词导入单词表吗？").arg(QDir::toNativeSeparators(path)),
            kImportTitle)) {
        return;
    }
    importFile(path);
}

void Form1::importFile(const QString& path) {
    ImportObserver observer = importPanel_->observer();
    const auto panelStarted = observer.started;
    // The panel's observer is wrapped: on start, tracking is suspended and the window made busy
    // before the panel's own start; on finish, the panel finishes first and the window is freed
    // after it.
    observer.started = [this, panelStarted] {
        details_->suspendTracking();
        setBusy(controls::Busy::Import, true);
        panelStarted();
    };
    const auto panelFinished = observer.finished;
    observer.finished = [this, panelFinished] {
        panelFinished();
        setBusy(controls::Busy::Import, false);
    };
    // Without a ready example database the search stays empty and importlist gets none.
    ExampleSearch search;
    if (core_.sampleDbReady()) {
        // Only rows after the first rowsBefore are searched, which are the new ones: with 40 rows
        // before and 10 imported, rows 41 to 50.
        search = [this](int rowsBefore) {
            fillExamples(rowsBefore, core_.settings().LoadAccurate);
        };
    }
    const ImportResult result =
        importlist(path, core_.words(), core_.settings(), core_.prompts(), observer, search);
    if (result.outcome == ImportResult::Outcome::ListUnread) {
        // A list that could not be read is reported, yet a relist requested by the result still
        // happens below.
        core_.reportReadFailure(result.error);
    }
    if (result.relist) {
        wordList_->relist(result.relistQuery, result.listOrder,
                          core_.words().rows(result.relistQuery));
    }
    // Refused warns; Done with a non-empty notice informs; any other outcome stays silent.
    if (result.outcome == ImportResult::Outcome::Refused) {
        core_.prompts().message(importRefusedText(path), kImportTitle, Prompts::Icon::Warning);
    } else if (const QString notice = importNoticeText(result);
               result.outcome == ImportResult::Outcome::Done && !notice.isEmpty()) {
        core_.prompts().message(notice, kImportTitle, Prompts::Icon::Information);
    }
    // Tracking resumes on every outcome, even when the import never started.
    details_->resumeTracking();
}

void Form1::exportList() {
    if (wordList_->count() == 0) {
        return;
    }
    // A pending edit is stored first, so the written file contains it.
    details_->askSaveQuestion();
    const QString path =
        dialogs_.save(QString(), QStringLiteral("TXT Files (*.txt);;*.txt"), QString());
    if (path.isEmpty()) {
        return;
    }
    setBusy(controls::Busy::Save, true);
    // The rows follow the list's current query.
    if (const Result<QList<WordRecord>> rows = core_.words().rows(wordList_->listQuery()); !rows) {
        core_.reportReadFailure(rows.error());
    } else {
        // A failure is shown by saveWordList itself.
        static_cast<void>(saveWordList(*rows, path, core_.prompts()));
    }
    setBusy(controls::Busy::Save, false);
}

void Form1::delAll() {
    // The lines are cleared only when the store reports that the words were deleted.
    if (deleteAllAsked(core_.words(), core_.prompts()) == DeleteAll::Deleted) {
        wordList_->clear();
    }
}

void Form1::delrecord() {
    // With no id on the current line nothing is deleted, but the details still forget the shown
    // word; a store failure returns and leaves both the line and the details untouched.
    if (const auto id = wordList_->idAt(wordList_->currentRow())) {
        if (const Status deleted = core_.words().delrecord(*id); !deleted) {
            core_.reportFailure(QStringLiteral("无法删除单词："), deleted);
            return;
        }
        wordList_->removeLine(wordList_->currentRow());
    }
    details_->forgetShownWord();
}

void Form1::doClicked() {
    // During a run the same button cancels it.
    if (generating()) {
        cancelGeneration();
        return;
    }
    if (wordList_->count() == 0) {
        return;
    }
    // The deck export builds its sounds on the run's builders, so the two cannot overlap.
    if (core_.runInProgress()) {
        // The deck export builds its sounds on the run's builders.
        core_.prompts().message(QStringLiteral("Anki 卡组正在导出，请等导出结束后再生成。"),
                                QStringLiteral("Do!"), Prompts::Icon::Warning);
        return;
    }
    // The pending edit is stored so the run includes it; a failure to keep the output folder is
    // reported but does not stop the run.
    details_->askSaveQuestion();
    if (const Status kept = core_.keepOutputFolder(generation_->outputFolder()); !kept) {
        core_.reportFailure(QStringLiteral("无法保存输出路径："), kept);
    }
    details_->suspendTracking();
    setBusy(controls::Busy::Run, true);
    // The observer is kept in a member, so it lives as long as the run that refers to it.
    runObserver_ = generation_->observer();
    run_ = std::make_unique<BackgroundRun>(core_.generator(), *runObserver_);
    connect(run_.get(), &BackgroundRun::finished, this, &Form1::runEnded);
    // When the run cannot start, runEnded restores the controls at once.
    if (!run_->start(core_.runRequest(wordList_->listOrder(), generation_->outputFolder(),
                                      wordList_->count()))) {
        runEnded();
    }
}

bool Form1::generating() const {
    // run_ is kept after its end so runEnded can read its summary.
    return run_ && run_->running();
}

void Form1::cancelGeneration() {
    if (generating()) {
        run_->cancel();
        generation_->setCancelling();
    }
}

void Form1::runEnded() {
    setBusy(controls::Busy::Run, false);
    if (run_) {
        generation_->showRunEnd(run_->summary(), generation_->outputFolder());
    }
    details_->resumeTracking();
    emit generationFinished();
}

void Form1::shutdown() {
    // Both closing the window and the exit path lead here; the flag keeps the work to a single
    // pass.
    if (shutDown_) {
        return;
    }
    shutDown_ = true;
    core_.settings().DispMode = static_cast<int>(wordList_->dispMode());
    // Marks are handed to the core only when the list has lines and the filter is not All;
    // otherwise an empty list goes.
    const bool keepsMarks =
        wordList_->count() > 0 && core_.settings().wordFilter() != WordFilter::All;
    if (const Status done =
            core_.shutdown(keepsMarks ? wordList_->lineMarks() : QList<QPair<int, bool>>());
        !done) {
        core_.reportFailure(QStringLiteral("无法保存单词标记："), done);
    }
}

// Closing during a run asks first: Yes stops the run (the group in progress
// is dropped) and then exits; No keeps the run and the window.
void Form1::closeEvent(QCloseEvent* event) {
    if (generating()) {
        if (!core_.prompts().askYesNo(
                QStringLiteral("MP3 正在生成。要停止生成并退出吗？\n"
                               "已完成的文件会保留，正在生成的这一组不会保存。"),
                QStringLiteral("退出"))) {
            event->ignore();
            return;
        }
        run_->cancel();
        generation_->setCancelling();
        // The close waits for the worker to end before shutdown stores anything.
        run_->waitForEnd();
    }
    if (outputDialog_ && outputDialog_->exporting()) {
        if (!core_.prompts().askYesNo(
                QStringLiteral("Anki 卡组正在导出。要停止导出并退出吗？\n停止后不会写入卡组。"),
                QStringLiteral("退出"))) {
            event->ignore();
            return;
        }
        // The export is stopped, and nothing is written to the deck.
        outputDialog_->stopExport();
    }
    shutdown();
    event->accept();
    // exitRequested is emitted only after the close was accepted.
    emit exitRequested();
}

void Form1::mouseMoveEvent(QMouseEvent* event) {
    // Mouse moves over the window are passed to the word list before the base handling.
    wordList_->windowMouseMoved();
    QWidget::mouseMoveEvent(event);
}
