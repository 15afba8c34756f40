// The main window's example buttons: "S" (examples for the words without
// one), "M" (the example manager) and the example chooser.
#include "lexiphon/app/ui/detailspanel.h"
#include "lexiphon/app/ui/form1.h"
#include "lexiphon/app/ui/form3.h"
#include "lexiphon/app/ui/form6.h"
#include "lexiphon/app/ui/generationpanel.h"
#include "lexiphon/app/ui/importpanel.h"
#include "lexiphon/app/ui/wordlistpanel.h"
#include "lexiphon/examples/examplemanager.h"
#include "lexiphon/examplesearch/examplesearch.h"
#include "platform/media/clipplayer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>

// Runs the example search for the words over the sample database while the import panel's third
// progress bar shows its percent. processEvents inside the callback lets the window repaint during
// the search. The bar is hidden before the result is checked. A failed save is reported, but the
// summary still goes back to the caller.
examples::FillSummary Form1::fillExamples(int skip, bool importExact) {
    QProgressBar* bar = importPanel_->ProgressBar3;
    bar->setValue(0);
    bar->show();
    const examples::FillSummary summary = examples::searchsamplea(
        core_.words(), core_.samples(), examples::fillOptions(core_.settings(), importExact), skip,
        [bar](int percent) {
            bar->setValue(percent);
            QCoreApplication::processEvents();
        });
    bar->hide();
    if (!summary.status) {
        core_.reportFailure(QStringLiteral("无法保存找到的例句："), summary.status);
    }
    return summary;
}

void Form1::findExamples() {
    if (!core_.sampleDbReady()) {
        return;
    }
    // The list is filled again from the database: an edit and the marks are settled first.
    details_->askSaveQuestion();
    savecheck();
    // Tracking, the list's load flag and the busy import state are held for the whole search. They
    // are released in reverse order only after the list has been refilled.
    details_->suspendTracking();
    wordList_->setLoadOpen(true);
    wordList_->hidePopup();
    setBusy(controls::Busy::Import, true);
    const ImportObserver panel = importPanel_->observer();
    panel.started();
    panel.status(QStringLiteral("为无例句单词查找例句，请稍候......"));
    const examples::FillSummary found = fillExamples(0, false);
    panel.finished();
    // Example: 40 words looked at, 25 found (20 exact, 5 fuzzy) gives the short text "例句：25/40
    // 词找到".
    generation_->showSummary(
        QStringLiteral("例句：%1/%2 词找到").arg(found.withExample).arg(found.looked),
        QStringLiteral("为 %1 个无例句单词中的 %2 个找到例句：%3 个精确匹配，%4 个模糊匹配")
            .arg(found.looked)
            .arg(found.withExample)
            .arg(found.exact)
            .arg(found.fuzzy));
    // The list is rebuilt from the MatchAsc rows in word order. The first row is then selected and
    // clicked so the details panel shows a word. With an empty list nothing is selected.
    wordList_->relist(ListQuery::MatchAsc, ListOrder::WordAscending,
                      core_.words().rows(ListQuery::MatchAsc));
    if (wordList_->count() > 0) {
        wordList_->setCurrentRow(0);
        details_->listClick();
    }
    setBusy(controls::Busy::Import, false);
    wordList_->setLoadOpen(false);
    details_->resumeTracking();
}

void Form1::manageExamples() {
    watchExampleManager(examples::startExampleManager({examples::kManageByExample},
                                                      QCoreApplication::applicationDirPath(),
                                                      core_.programFolder(), core_.prompts()));
}

// A pid of zero or less means no manager started and is ignored. One 500 ms timer is made on first
// use and shared by every manager started. Each tick drops the pids whose process no longer runs;
// when none remain, the timer stops and a new sample database is opened. A second manager adds its
// pid and restarts the timer.
void Form1::watchExampleManager(qint64 pid) {
    if (pid <= 0) {
        return;
    }
    if (!managerWatch_) {
        managerWatch_ = new QTimer(this);
        managerWatch_->setInterval(500);
        connect(managerWatch_, &QTimer::timeout, this, [this] {
            managers_.removeIf([](qint64 p) { return !examples::IsProcessIsRun(p); });
            if (managers_.isEmpty()) {
                managerWatch_->stop();
                openNewSampleDb();
            }
        });
    }
    managers_.append(pid);
    managerWatch_->start();
}

void Form1::openNewSampleDb() {
    // Nothing is reopened while the window is busy or generating, or when the core opens no new
    // database. Only on success are the example parts of the list, the details panel and the
    // settings dialog enabled.
    if (busy_ || generating() || !core_.openNewSampleDb()) {
        return;
    }
    wordList_->enableExamples();
    details_->enableExamples();
    if (settingsDialog_) {
        settingsDialog_->showExampleDatabase();
    }
}

void Form1::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Each time the main window becomes active again, another try is made to open a new sample
    // database.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        openNewSampleDb();
    }
}

void Form1::setClipPlayer(std::unique_ptr<media::ClipPlayer> player) {
    // The window owns the player; the details panel gets only the raw pointer.
    clipPlayer_ = std::move(player);
    details_->setClipPlayer(clipPlayer_.get());
}

Form3* Form1::chooser() const {
    return chooser_;
}

void Form1::chooseExample(examples::ChooserMode mode) {
    // No chooser opens without the sample database or while chooser_ still holds one.
    if (!core_.sampleDbReady() || chooser_) {
        return;
    }
    // The chooser shares the window's clip player. Its chosen line and its fuzzy toggle go to the
    // details panel.
    auto* chooser = new Form3(core_, this, clipPlayer_.get());
    connect(chooser, &Form3::chosen, details_, &DetailsPanel::takeExample);
    connect(chooser, &Form3::fuzzySearchToggled, details_, &DetailsPanel::setFuzzySearch);
    const QString word = details_->shownWord();
    const bool shown = mode == examples::ChooserMode::Longman ? chooser->showlongman(word)
                                                              : chooser->showextended(word);
    // A chooser whose show call failed was never shown, so it is deleted here. chooser_ is set
    // only for a shown chooser.
    if (!shown) {
        delete chooser;
        return;
    }
    chooser_ = chooser;
}
