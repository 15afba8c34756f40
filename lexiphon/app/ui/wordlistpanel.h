#pragma once

#include "lexiphon/app/ui/controls.h"
#include "lexiphon/wordstore/worddb.h"

#include <QList>
#include <QPair>
#include <QWidget>
#include <optional>

class AppCore;
class QCheckBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTimer;
struct SortAction;

// The word list of the main window: the list, its display modes, the sort
// buttons, the marks, the keys and the meaning pop-up, with the list buttons
// below it (Load, Save, Del All) whose work the window does. Every line keeps
// its word's number as item data.
class WordListPanel : public QWidget {
    Q_OBJECT

  public:
    // overlay: the window, which holds the tips and the pop-up above every panel.
    WordListPanel(AppCore& core, QWidget* overlay, QWidget* parent);

    // Fills the list from the database in stored order, renumbering it.
    void listword();
    // Shows the rows of a query in a run order; the current line stays at its
    // position when it can. Rows that could not be read are reported and the
    // list keeps what it shows.
    void relist(ListQuery query, ListOrder order, const Result<QList<WordRecord>>& rows);

    int count() const;
    int currentRow() const;
    void setCurrentRow(int row);
    // The number of the word on a line; nullopt for no such line.
    std::optional<int> idAt(int row) const;
    QString lineText(int row) const;
    // Shows a stored record on its line again; the line keeps its number.
    void updateLine(int row, const WordRecord& r);
    // A new last line for the row.
    void appendLine(const WordRecord& r);
    void setLineSelected(int row, bool selected);
    void removeLine(int row);
    void clear();
    // (number, selected) of every line, for storing the marks.
    QList<QPair<int, bool>> lineMarks() const;

    ListQuery listQuery() const { return listQuery_; }
    ListOrder listOrder() const { return listOrder_; }
    DisplayMode dispMode() const;
    void setDispMode(DisplayMode mode);

    // While guarded, line changes made by the program are not taken as the
    // user choosing a line.
    bool guarded() const { return guard_; }
    class Guard {
      public:
        explicit Guard(WordListPanel& panel) : panel_(panel), was_(panel.guard_) {
            panel.guard_ = true;
        }
        ~Guard() { panel_.guard_ = was_; }
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;

      private:
        WordListPanel& panel_;
        bool was_;
    };

    // At startup: the settings into the controls, the search button by the
    // example database, the list filled.
    void startup();
    // What the empty list shows in its middle (where the words are kept, how to
    // add some); it goes as soon as the list has a line.
    void setEmptyText(const QString& text);
    // Controls off while the window works (the search button comes back only
    // with the example database).
    void setBusy(controls::Busy task, bool busy);
    // The search button by the example database.
    void enableExamples();
    // While the Load dialog is open the list shows no tips.
    void setLoadOpen(bool open) { loadOpen_ = open; }
    // A line was chosen: the tips go and stay away until the mouse leaves.
    void hideTips();

    void sortDown(Qt::KeyboardModifiers mods);
    void sortUp(Qt::KeyboardModifiers mods);
    void sortRight(Qt::KeyboardModifiers mods);
    void displayModeClicked();
    void listKeyReleased(int key);
    void listMouseMoved(const QPoint& pos);
    void showPopup(int line, bool fade);
    void hidePopup();
    int popupindex() const { return popupIndex_; }
    // The mouse moved over the window outside the list.
    void windowMouseMoved();

  signals:
    // The user chose a line (or the program moved to one after a change).
    void lineChosen();
    // The list is about to be filled again: edits are settled, marks stored.
    void leaving();
    void deleteRequested();
    void loadClicked();
    void saveClicked();
    void delAllClicked();
    // "S": find examples for the words without one.
    void searchClicked();
    // Double-click or Enter on a line: choose an example for its word.
    void exampleRequested();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void buildControls(QWidget* overlay);
    void connectControls();
    void fill(const QList<WordRecord>& rows);
    Result<QList<WordRecord>> listed(ListQuery query);
    void sortButton(char button, Qt::KeyboardModifiers mods);
    void sortView(const SortAction& action);
    // Before the list is filled again: the pop-up hidden, edits and marks
    // settled. False when there is nothing to refill or no current line.
    bool settleBeforeRelist();
    void keyboardPopup(int key);
    void popupFadeTick();
    void popupHideTick();
    bool runsAllWords() const;

    AppCore& core_;
    QListWidget* list_ = nullptr;
    QGroupBox* modeFrame_ = nullptr;
    QRadioButton* wordMode_ = nullptr;
    QRadioButton* meanMode_ = nullptr;
    QRadioButton* bothMode_ = nullptr;
    QCheckBox* showMeaning_ = nullptr;
    QCheckBox* fadeMeaning_ = nullptr;
    QPushButton* load_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* down_ = nullptr;
    QPushButton* up_ = nullptr;
    QPushButton* right_ = nullptr;
    QPushButton* search_ = nullptr;
    QPushButton* delAll_ = nullptr;
    QLabel* tips_ = nullptr;
    QLabel* emptyText_ = nullptr;
    QWidget* popup_ = nullptr;
    QLabel* popupText_ = nullptr;
    QTimer* tipsTimer_ = nullptr;
    QTimer* fadeTimer_ = nullptr;
    QTimer* hideTimer_ = nullptr;

    ListQuery listQuery_ = ListQuery::Stored;
    ListOrder listOrder_ = ListOrder::Stored;
    bool guard_ = false;
    bool loadOpen_ = false;
    bool tipsShown_ = false;
    bool keyboardPopup_ = false;
    bool topPressed_ = false;
    bool bottomPressed_ = false;
    int popupIndex_ = -1;
    int hoverIndex_ = -1;
    int fadeLevel_ = 255;
    int fadeTicks_ = 0;
};
