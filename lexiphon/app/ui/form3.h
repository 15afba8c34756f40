#pragma once

#include "lexiphon/examplesearch/chooser.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class AppCore;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTimer;
namespace media {
class ClipPlayer;
}

// The example chooser: lists the Longman examples of a headword, or the
// extended sentences that fit the word or a typed phrase, plays a line's
// audio ("T") and gives the chosen line to the word ("选择" or a double-click).
// While it is shown the main window is disabled; closing it, by any way,
// enables the main window again and destroys the chooser.
class Form3 : public QWidget {
    Q_OBJECT

  public:
    // mainWindow: disabled while the chooser is shown. player: "T" (null: silent).
    Form3(AppCore& core, QWidget* mainWindow, media::ClipPlayer* player);
    ~Form3() override;

    // Lists every Longman example of the word and shows the chooser; false,
    // and nothing shown, without the example database or without an example
    // (the user is told).
    bool showlongman(const QString& word);
    // Lists the extended sentences that fit the word and shows the chooser,
    // also with an empty list; false, and nothing shown, without the example
    // database or when the lessons searched hold no sentence (the user is told).
    bool showextended(const QString& word);

    examples::ChooserMode mode() const { return mode_; }
    const QList<examples::FoundExample>& lines() const { return lines_; }

  public slots:
    // "NewSearch" and Enter in the search box: lists again for the trimmed
    // search text, with "KeyWord Match" applied.
    void newSearch();
    // "Set": the lesson filter, without blocking.
    void setLessons();
    // "T": plays the audio of the selected line (a clip in extended mode).
    void play();
    // Timer1: stops a clip at its end.
    void endTick();
    // "选择": gives the selected line to the word and closes.
    void choose();

  signals:
    void chosen(const examples::ChosenExample& example);
    // "Fuzzy Search" was clicked: the main window's box follows it.
    void fuzzySearchToggled(bool on);

  protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void buildControls();
    void connectControls();
    void placeControls();
    bool listExtended(const QString& text, bool chooserShown);
    void fill(const QList<examples::FoundExample>& lines);
    void present(const QString& caption);
    int selectedRow() const;
    const examples::FoundExample* selectedLine() const;
    void lineSelected();

    AppCore& core_;
    QPointer<QWidget> mainWindow_;
    media::ClipPlayer* player_ = nullptr;
    examples::ChooserMode mode_ = examples::ChooserMode::Extended;
    // One entry per line of List1: audio, start, end and degree.
    QList<examples::FoundExample> lines_;
    double clipEnd_ = 0;

    QLineEdit* Text2 = nullptr;
    QPushButton* Command3 = nullptr;
    QPushButton* Command4 = nullptr;
    QCheckBox* Check1 = nullptr;
    QCheckBox* Check2 = nullptr;
    QCheckBox* Check3 = nullptr;
    QListWidget* List1 = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* Text1 = nullptr;
    QPushButton* Command2 = nullptr;
    QPushButton* Command1 = nullptr;
    QTimer* Timer1 = nullptr;
};
