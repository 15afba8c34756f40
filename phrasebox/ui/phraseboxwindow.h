#pragma once

#include "phrasebox/samplestore.h"
#include "phrasebox/ui/chinesemessages.h"

#include <QWidget>

class Prompts;
class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTimer;
namespace media {
class ClipPlayer;
}

namespace phrasebox {

// The window of the example manager. Its first page lists the lessons of
// sample.db (number, name: edited in place, sentence count, search switch) and
// the sentences of the chosen one (start, end, text: edited in place); its
// second finds the sentences of every lesson that fit some words, with their
// match degree.
// Adding lessons and importing dictionary examples show their progress at the
// bottom and can be cancelled; the window stays usable meanwhile.
class PhraseBoxWindow : public QWidget {
    Q_OBJECT

  public:
    enum class View { Lessons, Sentences };

    // player: where "播放" plays; null plays nothing.
    PhraseBoxWindow(QString programFolder, Prompts& prompts, media::ClipPlayer* player,
                    QWidget* parent = nullptr);
    ~PhraseBoxWindow() override;

    // Opens sample.db of the program folder (created when missing) and shows
    // the view; false, said why, when the file cannot be opened.
    bool start(View view);

    // The actions behind the buttons, after their file dialogs.
    void addLesson(const QString& audio, const QString& lrc);
    void addLessonFolder(const QString& folder);
    void importExamples(const QString& file);
    void setRootFolder(const QString& folder);
    void deleteLesson();
    // Starts editing the name of the chosen lesson; the name is stored when
    // the edit ends.
    void renameLesson();
    void deleteSentence();
    void playSentence();
    void stopPlaying();
    void runSearch();
    void cancelWork();

    // The number of the chosen lesson, 0 for none.
    int currentLesson() const;
    void selectLesson(int id);
    bool working() const { return working_; }

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    QWidget* buildLessonsPage();
    QWidget* buildSearchPage();
    QWidget* buildWorkBar();
    // A table of whole rows, one chosen at a time.
    static QTableWidget* table(QWidget* parent, const char* name, const QStringList& headings);
    void connectActions();

    void listLessons(int keepId);
    void listSentences();
    void sentenceEdited(int row, int column);
    void lessonRenamed(int row);
    void searchSwitched(int row);
    void showRoot();
    void play(const QString& file, double start, double end);
    void endTick();

    // Long work: the controls that start other work are off, the bar shows
    // the progress and "取消" asks the work to stop at its next step.
    void beginWork(const QString& what);
    bool stepWork(int done, int total, const QString& label);
    void endWork();
    // Shows a failed write: what was not done, then why. False for a failure.
    bool check(const Status& status, const QString& what);
    void reportLesson(const LessonDraft& draft, int id);

    // Messages from below in Chinese while the window lives.
    ChineseMessages chinese_;
    QString programFolder_;
    Prompts& prompts_;
    media::ClipPlayer* player_;
    SampleStore store_;
    QTabWidget* tabs_ = nullptr;
    QTableWidget* lessons_ = nullptr;
    QTableWidget* sentences_ = nullptr;
    QLineEdit* root_ = nullptr;
    QCheckBox* checkFiles_ = nullptr;
    QLineEdit* searchText_ = nullptr;
    QCheckBox* fuzzy_ = nullptr;
    QTableWidget* found_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* status_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QList<QWidget*> workStarters_;
    QTimer* endTimer_ = nullptr;
    double clipEnd_ = 0;
    bool filling_ = false; // the tables are being filled: no edit to store
    bool working_ = false;
    bool cancelled_ = false;
};

} // namespace phrasebox
