#pragma once

#include "lexiphon/app/appcore.h"
#include "lexiphon/app/ui/chinesemessages.h"
#include "lexiphon/app/ui/controls.h"
#include "lexiphon/examplesearch/chooser.h"
#include "lexiphon/examplesearch/examplesearch.h"

#include <QPointer>
#include <QWidget>
#include <memory>

class BackgroundRun;
class DetailsPanel;
class Form3;
class Form6;
class OutputDialog;
class GenerationObserver;
class GenerationPanel;
class QTimer;
class WordImportPanel;
class WordListPanel;
namespace media {
class ClipPlayer;
}

// The main window: the shell over the application core that holds the panels
// (word list, details, generation, import) and the work that spans them:
// startup and exit, Load, Save, Del All, deleting a line and "Do!".
class Form1 : public QWidget {
    Q_OBJECT

  public:
    explicit Form1(AppCore& core, QWidget* parent = nullptr);
    ~Form1() override;

    // The startup sequence; false when the program must end at once.
    bool startup();
    // The exit sequence (window close and the exit button).
    void shutdown();

    WordListPanel& wordList() { return *wordList_; }
    DetailsPanel& details() { return *details_; }
    GenerationPanel& generation() { return *generation_; }
    WordImportPanel& importPanel() { return *importPanel_; }
    controls::FileDialogs& fileDialogs() { return dialogs_; }
    int alphalevel() const { return alphalevel_; }

    // "Load": imports a word-list file chosen in the file dialog.
    void loadClicked();
    void importFile(const QString& path);
    // A word-list file handed to the program (opened from the file manager):
    // asks whether to import it, then imports it as "Load" does.
    void offerImport(const QString& path);
    // "Save": appends the list to a text file chosen in the file dialog.
    void exportList();
    // "Del All", after asking.
    void delAll();
    // Deletes the word of the current line.
    void delrecord();
    // "Do!": builds the MP3 and LRC files of the selected words on a worker
    // thread; the window stays usable. During a run the button (and Esc)
    // cancels it.
    void doClicked();
    bool generating() const;
    // Stops a run after the word it is on; generationFinished() follows.
    void cancelGeneration();
    // Stores the marks of the list (not while the run takes all words).
    void savecheck();
    // "S": finds examples for the words without one, then lists the words by
    // match degree with the first line current.
    void findExamples();
    // "M": starts the example manager.
    void manageExamples();
    // The example chooser for the shown word (only with the example database).
    void chooseExample(examples::ChooserMode mode);
    // The open example chooser, null while none is open.
    Form3* chooser() const;
    // The voice settings dialog, made anew from the store when it was closed.
    Form6& settingsDialog();
    OutputDialog& outputDialog();
    // "设置": shows the voice settings dialog without blocking this window.
    void showSettings();
    void showOutputSettings();
    // A word-filter option of the settings dialog: the marked or unmarked
    // words relist the words with their stored marks; all words asks whether
    // to clear the marks (else they are stored) and keeps only the current
    // line selected.
    void wordFilterClicked(int WordSelect);
    // Opens a sample.db that appeared since startup and turns the example
    // controls on (not while the window works: then at the next chance).
    // Called when the main window is activated and when an example manager
    // started from here ends.
    void openNewSampleDb();
    // What the chooser's "T" plays on; without one it is silent.
    void setClipPlayer(std::unique_ptr<media::ClipPlayer> player);

  signals:
    void exitRequested();
    // A run started by "Do!" has ended and the controls are back.
    void generationFinished();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void offerOldWordList();
    void connectPanels();
    void placePanels();
    void fadeTick();
    void setBusy(controls::Busy task, bool busy);
    void runEnded();
    // False (and said) when the chosen word filter leaves no word to run.
    bool wordsToRun();
    // The example search over the rows after the first `skip`, its progress on the import panel.
    examples::FillSummary fillExamples(int skip, bool importExact);
    // Watches an example manager started from here until it ends.
    void watchExampleManager(qint64 pid);

    AppCore& core_;
    // Why a sample.db cannot be used, said in Chinese while the window lives.
    ExampleDbMessages chinese_;
    controls::FileDialogs dialogs_;
    WordListPanel* wordList_ = nullptr;
    DetailsPanel* details_ = nullptr;
    GenerationPanel* generation_ = nullptr;
    WordImportPanel* importPanel_ = nullptr;
    QTimer* fadeIn_ = nullptr;
    int alphalevel_ = 255;
    bool shutDown_ = false;
    std::unique_ptr<GenerationObserver> runObserver_;
    std::unique_ptr<BackgroundRun> run_;
    std::unique_ptr<media::ClipPlayer> clipPlayer_;
    QPointer<Form3> chooser_;
    QPointer<Form6> settingsDialog_;
    QPointer<OutputDialog> outputDialog_;
    QTimer* managerWatch_ = nullptr;
    QList<qint64> managers_;
    bool busy_ = false;
};
