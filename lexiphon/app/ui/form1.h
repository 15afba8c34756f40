#pragma once

#include "lexiphon/app/appcore.h"

#include <QWidget>
#include <functional>
#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTextEdit;
class QTimer;
class WordImportPanel;

// The main window. Controls keep the names the rest of the program knows them
// by; the logic they start lives in the libraries next to this folder.
class Form1 : public QWidget {
    Q_OBJECT

  public:
    explicit Form1(AppCore& core, QWidget* parent = nullptr);
    ~Form1() override;

    // The startup sequence; false when the program must end at once.
    bool startup();
    // The exit sequence (window close and the exit button).
    void shutdown();

    AppCore& core() { return core_; }
    Settings& settings() { return core_.settings(); }
    WordDb& worddb() { return core_.words(); }
    int alphalevel() const { return alphalevel_; }

    // Run-time state of the word list and the detail view.
    ListQuery listQuery = ListQuery::Stored;
    bool listguard = false;
    bool tracking = false;
    bool modified = false;
    int fadelevel = 255;
    int ListOrderMode = 0;
    int popupindex = -1;
    int shownindex = 0;
    bool keepmarks = false;
    int hoverindex = -1;
    bool keyboardpopup = false;
    int fadeticks = 0;
    bool tipsshown = false;
    bool toppressed = false;
    bool bottompressed = false;
    bool loadopen = false;

    // Word list view
    void sortDown(Qt::KeyboardModifiers mods);
    void sortUp(Qt::KeyboardModifiers mods);
    void sortRight(Qt::KeyboardModifiers mods);
    void displayModeClicked();
    void listKeyReleased(int key);
    void listMouseMoved(const QPoint& pos);
    void showPopup(int line, bool fade);
    void hidePopup();
    // Word details and editing
    void listClick();
    void askSaveQuestion();
    void saverecord(int number, int newPosition);
    void modify();
    void delrecord();
    void delAll();
    void pickVoiceFile(QLineEdit* box);
    void exportList();
    void showMemAid();
    // "Load": imports a word-list file chosen in the file dialog.
    void loadClicked();
    void importFile(const QString& path);
    // The controls an import or a run disables, and enables again at its end.
    QList<QWidget*> busyControls() const;
    // "Do!": builds the MP3 and LRC files of the selected words.
    void doClicked();
    QList<QWidget*> runControls() const;

    // File dialogs, replaceable by tests: (caption filter) -> chosen path or "".
    std::function<QString(const QString&)> chooseOpenFile;
    std::function<QString(const QString&)> chooseSaveFile;

    // Fills List1 from the database in the current display mode.
    void listword();
    int dispMode() const;
    // (number, selected) of every list line, for storing the marks.
    QList<QPair<int, bool>> lineMarks() const;
    // Stores the marks of the list (not while the run takes all words).
    void savecheck();

    // left column
    QListWidget* List1 = nullptr;
    QGroupBox* Frame1 = nullptr;
    QRadioButton* Option1 = nullptr;
    QRadioButton* Option2 = nullptr;
    QRadioButton* Option3 = nullptr;
    QCheckBox* Check9 = nullptr;
    QCheckBox* Check10 = nullptr;
    // bottom row, left
    QPushButton* Command6 = nullptr;
    QPushButton* Command12 = nullptr;
    QPushButton* Command14 = nullptr;
    QPushButton* Command15 = nullptr;
    QPushButton* Command16 = nullptr;
    QPushButton* Command17 = nullptr;
    QPushButton* Command9 = nullptr;
    // right column
    QLineEdit* Text1 = nullptr;
    QLineEdit* Text4 = nullptr;
    QTextEdit* Text2 = nullptr;
    QTextEdit* Text13 = nullptr;
    QCheckBox* Check11 = nullptr;
    QCheckBox* Check12 = nullptr;
    QLineEdit* Text5 = nullptr;
    QTextEdit* Text3 = nullptr;
    QLabel* Label17 = nullptr;
    QLineEdit* Text6 = nullptr;
    QLineEdit* Text9 = nullptr;
    QLineEdit* Text10 = nullptr;
    QLineEdit* Text12 = nullptr;
    // right edge
    QPushButton* Command3 = nullptr;
    QPushButton* Command4 = nullptr;
    QPushButton* Command5 = nullptr;
    QPushButton* Command18 = nullptr;
    QPushButton* Command10 = nullptr;
    QPushButton* Command19 = nullptr;
    // middle
    QPushButton* Command7 = nullptr;
    QPushButton* Command8 = nullptr;
    QCheckBox* Check6 = nullptr;
    QCheckBox* Check7 = nullptr;
    QCheckBox* Check8 = nullptr;
    QCheckBox* Check5 = nullptr;
    // frame "Setup"
    QGroupBox* Frame2 = nullptr;
    QCheckBox* Check1 = nullptr;
    QCheckBox* Check2 = nullptr;
    QCheckBox* Check3 = nullptr;
    QCheckBox* Check4 = nullptr;
    QLineEdit* Text8 = nullptr;
    QPushButton* Command2 = nullptr;
    // frame "MP3 LRC 生成"
    QGroupBox* Frame4 = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label8 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QProgressBar* ProgressBar2 = nullptr;
    // bottom row, right
    QLineEdit* Text7 = nullptr;
    QPushButton* Command11 = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command13 = nullptr;
    // hidden
    WordImportPanel* ImportPanel = nullptr;
    QLabel* Frame3 = nullptr;  // tips panel
    QWidget* Frame8 = nullptr; // meaning pop-up
    QLabel* Label11 = nullptr;
    QListWidget* List2 = nullptr;
    QTimer* Timer1 = nullptr; // fade-in
    QTimer* Timer2 = nullptr; // tips hide
    QTimer* Timer3 = nullptr; // pop-up fade
    QTimer* Timer4 = nullptr; // pop-up hide
    QTimer* Timer5 = nullptr; // example playback stop

  signals:
    void exitRequested();

  protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

  private:
    void buildControls();
    void buildLeftColumn();
    void buildRightColumn();
    void buildMiddle();
    void buildBottomRow();
    void buildHidden();
    void connectSettingBoxes();
    void loadSettingsIntoControls();
    void fadeTick();
    void chooseOutputFolder();
    void storeFlag(const char* name, bool on);
    void connectListView();
    void connectDetails();
    void sortButton(char button, Qt::KeyboardModifiers mods);
    void sortView(const SortAction& action);
    void fillList(const QList<WordRecord>& rows);
    void popupFadeTick();
    void popupHideTick();
    void keyboardPopup(int key);
    void showRecord(const WordRecord& r);
    WordRecord recordFromBoxes() const;
    bool runsAllWords() const { return core_.settings().WordSelect == 1; }
    void selectOnly(int row);

    AppCore& core_;
    int alphalevel_ = 255;
    bool shutDown_ = false;
};
