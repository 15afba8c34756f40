#pragma once

#include "lexiphon/app/preview.h"
#include "lexiphon/app/ui/controls.h"
#include "lexiphon/wordstore/wordrecord.h"

#include <QList>
#include <QWidget>

class AppCore;
struct AddedWord;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;
class QTimer;
class WordListPanel;
namespace examples {
struct ChosenExample;
}
namespace media {
class ClipPlayer;
}

// The detail boxes of the word on the current line: showing it, tracking
// edits, storing them (Modify, Ctrl+S, or the question asked before the line
// changes), picking voice files, the memory aid and the example options.
class DetailsPanel : public QWidget {
    Q_OBJECT

  public:
    DetailsPanel(AppCore& core, WordListPanel& list, controls::FileDialogs& dialogs,
                 QWidget* parent);

    // At startup: the settings into the boxes; the example and memory-aid
    // controls by their databases.
    void startup();
    // Shows the record of the current line (not while the list is guarded).
    void listClick();
    // When the shown word was edited: asks whether to store the edit.
    void askSaveQuestion();
    // Stores the boxes as the record with the given number; the list then
    // shows it and moves to newPosition.
    void saverecord(int number, int newPosition);
    void modify();
    // "Add New": stores the boxes as a new word at the end of the list,
    // completed from the voice indexes and the example database.
    void addNew();
    void pickVoiceFile(QLineEdit* box);
    void showMemAid();
    // The shown word was deleted: an edit in the boxes belongs to no row now.
    void forgetShownWord();

    // Edits made while tracking is off (the program filling the boxes, a
    // run, an import) do not count as the user's.
    void suspendTracking();
    void resumeTracking();
    bool modified() const { return modified_; }
    bool tracking() const { return tracking_; }

    void setBusy(controls::Busy task, bool busy);
    // The example buttons ("..." and "M") by the example database.
    void enableExamples();

    // The word the boxes show, for the example chooser.
    QString shownWord() const;
    // The chooser's choice into the example boxes, as the user's edit.
    void takeExample(const examples::ChosenExample& example);
    // "模糊查找例句" set from the chooser (stored as a click on it).
    void setFuzzySearch(bool on);

    // What the "T" buttons play recordings on; without one they are silent.
    void setClipPlayer(media::ClipPlayer* player) { player_ = player; }
    // A "T" button: the recording of the part, or its speech through the
    // voice, cutting off the speech in progress. Speech waits for no run:
    // while a run renders, only recordings play.
    void preview(PreviewPart part);
    // Timer1: stops the example recording once the player reaches the stop time.
    void watchStopTime();

  signals:
    // A double-click on the example box: the Longman examples of the word.
    void longmanRequested();
    // "...": the extended examples of the word.
    void extendedRequested();
    // "M": the example manager.
    void manageClicked();
    // A preview's markup went to the voice (empty: the speech was only cut off).
    void previewSpoken(const QString& markup);
    // A note for the window's status line (a preview being made, or why one
    // is not heard); noteEnded: the line shows again what it showed before.
    void note(const QString& text);
    void noteEnded();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void buildControls();
    void placeControls();
    void connectControls();
    void showRecord(const WordRecord& r);
    void showAdded(const AddedWord& added);
    WordRecord recordFromBoxes() const;
    void selectOnly(int row);
    bool runsAllWords() const;
    PreviewBoxes previewBoxes() const;
    void playRecording(const Preview& recording);
    void speak(const QString& markup);
    // True (and said) when a preview would not be heard for the reason.
    bool unheard(const QString& reason);
    void previewEnded(const Status& result);

    AppCore& core_;
    WordListPanel& list_;
    controls::FileDialogs& dialogs_;
    QList<QLabel*> captions_;
    QList<QPushButton*> previews_;
    QLineEdit* word_ = nullptr;
    QLineEdit* wordSound_ = nullptr;
    QTextEdit* mean_ = nullptr;
    QTextEdit* memAid_ = nullptr;
    QCheckBox* showAid_ = nullptr;
    QCheckBox* showRoot_ = nullptr;
    QLineEdit* meanSound_ = nullptr;
    QTextEdit* sample_ = nullptr;
    QLabel* matchDegree_ = nullptr;
    QLineEdit* sampleSound_ = nullptr;
    QLineEdit* startTime_ = nullptr;
    QLineEdit* endTime_ = nullptr;
    QLineEdit* sampleSoundCn_ = nullptr;
    QPushButton* chooseExample_ = nullptr;
    QPushButton* manageExamples_ = nullptr;
    QPushButton* addNew_ = nullptr;
    QPushButton* modify_ = nullptr;
    QCheckBox* autoSearch_ = nullptr;
    QCheckBox* loadAccurate_ = nullptr;
    QCheckBox* readSampleCn_ = nullptr;
    QCheckBox* fuzzySearch_ = nullptr;

    media::ClipPlayer* player_ = nullptr;
    QTimer* Timer1 = nullptr;
    int stopTime_ = 0;
    // A preview of this panel is being rendered; its end is said.
    bool awaitingSpeech_ = false;
    // The missing sound device was said in a box once; later in the status line.
    bool toldUnheard_ = false;

    bool tracking_ = false;
    bool modified_ = false;
    int shownIndex_ = 0;
};
