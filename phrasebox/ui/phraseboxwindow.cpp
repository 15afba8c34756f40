/*
 * Builds the example manager's window and holds the machinery its pages share: the store, failure
 * messages, clip playback and long cancellable work. The constructor installs the Chinese
 * translator, builds both pages and the work bar, then connects the buttons by object name, which
 * needs the pages already built. Playback starts the player at a clip's start, and a 100 ms timer
 * stops it once the position reaches the clip's end. Long work runs through beginWork, stepWork
 * and endWork. stepWork processes events so that a click on "取消" sets cancelled_, which the work
 * sees on its return value.
 */
#include "phrasebox/ui/phraseboxwindow.h"

#include "platform/media/clipplayer.h"
#include "platform/prompts/prompts.h"
#include "platform/widgets/textfit.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace phrasebox {

PhraseBoxWindow::PhraseBoxWindow(QString programFolder, Prompts& prompts, media::ClipPlayer* player,
                                 QWidget* parent)
    : QWidget(parent), programFolder_(std::move(programFolder)), prompts_(prompts),
      player_(player) {
    // Installed for the window's lifetime and removed in the destructor, so messages from the
    // store and the layers below come out in Chinese while the window exists.
    QCoreApplication::installTranslator(&chinese_);
    setObjectName(QStringLiteral("PhraseBox"));
    setWindowTitle(QStringLiteral("例句管理"));
    resize(860, 560);
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("Views"));
    tabs_->addTab(buildLessonsPage(), QStringLiteral("按课文管理"));
    tabs_->addTab(buildSearchPage(), QStringLiteral("按例句管理"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    layout->addWidget(buildWorkBar());
    // Clips are ended by polling, so playback stops up to about 100 ms after its end time.
    endTimer_ = new QTimer(this);
    endTimer_->setInterval(100);
    connect(endTimer_, &QTimer::timeout, this, &PhraseBoxWindow::endTick);
    // Must follow the page builders, because buttons are looked up with findChild by the names
    // those builders give.
    connectActions();
    textfit::fitTexts(this);
}

// chinese_ is a member and is destroyed with the window, so it is taken off the application's
// translators first.
PhraseBoxWindow::~PhraseBoxWindow() {
    stopPlaying();
    QCoreApplication::removeTranslator(&chinese_);
}

// Opens the store file in the program folder. On failure it shows the store's reason and returns
// false, leaving the window empty; on success it shows the chosen tab, the root folder and the
// lessons with the first one selected.
bool PhraseBoxWindow::start(View view) {
    const QString path = SampleStore::pathIn(programFolder_);
    if (Status opened = store_.open(path); !opened) {
        prompts_.message(QStringLiteral("例句库不能使用：") + opened.error(),
                         QStringLiteral("例句管理"), Prompts::Icon::Critical);
        return false;
    }
    tabs_->setCurrentIndex(view == View::Sentences ? 1 : 0);
    showRoot();
    listLessons(0);
    return true;
}

QWidget* PhraseBoxWindow::buildWorkBar() {
    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    status_ = new QLabel(bar);
    status_->setObjectName(QStringLiteral("Status"));
    progress_ = new QProgressBar(bar);
    progress_->setObjectName(QStringLiteral("Progress"));
    progress_->setVisible(false);
    cancel_ = new QPushButton(QStringLiteral("取消"), bar);
    cancel_->setObjectName(QStringLiteral("Cancel"));
    cancel_->setEnabled(false);
    row->addWidget(status_, 1);
    row->addWidget(progress_, 1);
    row->addWidget(cancel_);
    return bar;
}

void PhraseBoxWindow::connectActions() {
    // Finds a button by its object name and connects it to either a lambda or a member function
    // pointer; each name must match one given in the page builders.
    const auto clicked = [this](const char* name, auto action) {
        auto* button = findChild<QPushButton*>(QLatin1String(name));
        connect(button, &QPushButton::clicked, this, action);
    };
    clicked("AddLesson", [this] {
        const QString audio = QFileDialog::getOpenFileName(this, QStringLiteral("选择课文录音"), {},
                                                           QStringLiteral("录音 (*.mp3 *.wav)"));
        if (audio.isEmpty()) {
            return;
        }
        // Proposes a lyric file beside the recording, e.g. "D:/nce/l1.mp3" gives "D:/nce/l1.lrc"
        // as the dialog's starting path.
        QString lrc = audio.left(audio.lastIndexOf(QLatin1Char('.'))) + QStringLiteral(".lrc");
        lrc = QFileDialog::getOpenFileName(this, QStringLiteral("选择歌词文件"), lrc,
                                           QStringLiteral("歌词 (*.lrc)"));
        if (!lrc.isEmpty()) {
            addLesson(audio, lrc);
        }
    });
    clicked("AddFolder", [this] {
        const QString dir =
            QFileDialog::getExistingDirectory(this, QStringLiteral("选择课文文件夹"));
        if (!dir.isEmpty()) {
            addLessonFolder(dir);
        }
    });
    clicked("ImportExamples", [this] {
        const QString file = QFileDialog::getOpenFileName(
            this, QStringLiteral("选择朗文例句文件"), {},
            QStringLiteral("例句表 (*.tsv *.csv *.txt);;所有文件 (*)"));
        if (!file.isEmpty()) {
            importExamples(file);
        }
    });
    clicked("ChooseRoot", [this] {
        const QString dir = QFileDialog::getExistingDirectory(
            this, QStringLiteral("选择例句语音根目录"), root_->text());
        if (!dir.isEmpty()) {
            setRootFolder(dir);
        }
    });
    clicked("DeleteLesson", &PhraseBoxWindow::deleteLesson);
    clicked("RenameLesson", [this] { renameLesson(); });
    clicked("DeleteSentence", &PhraseBoxWindow::deleteSentence);
    clicked("PlaySentence", &PhraseBoxWindow::playSentence);
    clicked("StopSentence", &PhraseBoxWindow::stopPlaying);
    clicked("Search", &PhraseBoxWindow::runSearch);
    clicked("PlayFound", &PhraseBoxWindow::playSentence);
    connect(cancel_, &QPushButton::clicked, this, &PhraseBoxWindow::cancelWork);
}

// Cancelling only raises the flag, which the running work reads at its next stepWork.
void PhraseBoxWindow::closeEvent(QCloseEvent* event) {
    // Work in progress stops at its next step; what it stored stays.
    cancelWork();
    stopPlaying();
    QWidget::closeEvent(event);
}

// Returns status.ok(), so callers can both report a failure and branch on it in one call.
bool PhraseBoxWindow::check(const Status& status, const QString& what) {
    if (!status) {
        prompts_.message(what + QStringLiteral("\n") + status.error(), QStringLiteral("例句管理"),
                         Prompts::Icon::Warning);
    }
    return status.ok();
}

// Any clip already playing is stopped first. With no player nothing plays; with an end of 0 or
// less no timer starts, so the clip plays to the end of the recording.
void PhraseBoxWindow::play(const QString& file, double start, double end) {
    stopPlaying();
    if (!player_) {
        return;
    }
    player_->play(file, start);
    if (end > 0) {
        clipEnd_ = end;
        endTimer_->start();
    }
}

void PhraseBoxWindow::stopPlaying() {
    endTimer_->stop();
    if (player_) {
        player_->stop();
    }
}

// Called on each timer tick; stops the clip once the player's position has reached clipEnd_.
void PhraseBoxWindow::endTick() {
    if (player_ && player_->position() >= clipEnd_) {
        stopPlaying();
    }
}

// cancelled_ is cleared here, so a cancellation from earlier work cannot stop the new one.
void PhraseBoxWindow::beginWork(const QString& what) {
    working_ = true;
    cancelled_ = false;
    for (QWidget* w : workStarters_) {
        w->setEnabled(false);
    }
    status_->setText(what);
    progress_->setValue(0);
    progress_->setVisible(true);
    cancel_->setEnabled(true);
}

// The maximum is at least 1, so a total of 0 still gives a valid range. For done 3 and total 10
// with the label "l1.mp3", the bar reads "l1.mp3  30%". A false result tells the caller to stop.
bool PhraseBoxWindow::stepWork(int done, int total, const QString& label) {
    progress_->setMaximum(qMax(total, 1));
    progress_->setValue(done);
    if (!label.isEmpty()) {
        progress_->setFormat(label + QStringLiteral("  %p%"));
    }
    // The window answers between two steps: "取消" is seen at the next one.
    QCoreApplication::processEvents();
    return !cancelled_;
}

// Puts back the plain percentage format that stepWork may have replaced with a label.
void PhraseBoxWindow::endWork() {
    working_ = false;
    progress_->setVisible(false);
    progress_->setFormat(QStringLiteral("%p%"));
    cancel_->setEnabled(false);
    status_->clear();
    for (QWidget* w : workStarters_) {
        w->setEnabled(true);
    }
}

// The flag is raised only while work runs, so a click with nothing running leaves it false.
void PhraseBoxWindow::cancelWork() {
    cancelled_ = working_;
}

} // namespace phrasebox
