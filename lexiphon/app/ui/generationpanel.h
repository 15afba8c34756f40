#pragma once

#include "lexiphon/app/ui/controls.h"
#include "lexiphon/generation/generationrun.h"

#include <QWidget>
#include <memory>
#include <optional>

class AppCore;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

// The run part of the main window: the frame "Setup" (what each word says
// and how many words go in one MP3), the frame "MP3 LRC 生成" with the run's
// progress, the output folder and "输出设置…", "Do!" and the exit button.
class GenerationPanel : public QWidget {
    Q_OBJECT

  public:
    GenerationPanel(AppCore& core, QWidget* parent);

    // At startup: the settings into the boxes, the default output folder.
    void startup();
    QString outputFolder() const;
    void setOutputFolder(const QString& folder);
    // Shows a run's progress in the frame "MP3 LRC 生成".
    std::unique_ptr<GenerationObserver> observer();
    void setBusy(controls::Busy task, bool busy);
    // A cancelled run finishing the word it is on.
    void setCancelling();
    // After a run: what it wrote, and the button that opens the output folder
    // in the desktop's file manager (when files were written).
    void showRunEnd(const GenerationSummary& summary, const QString& folder);
    // What a piece of work found or wrote, in the frame's last line (in place
    // of the overall bar until the next run): short, the whole text as tooltip.
    void showSummary(const QString& text, const QString& whole);
    // A passing note in that line (a preview being made); endNote() shows
    // again what the line showed before.
    void showNote(const QString& text);
    void endNote();

  signals:
    void doClicked();
    // "设置": the voice settings.
    void setupClicked();
    // "输出设置…" was clicked.
    void outputClicked();
    void exitClicked();

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void buildControls();
    void connectControls();
    void chooseOutputFolder();
    void openOutputFolder();
    void setLine(const QString& text, const QString& whole);
    // The line's text, cut to the line's width.
    void fitLine();

    AppCore& core_;
    QCheckBox* spell_ = nullptr;
    QCheckBox* sample_ = nullptr;
    QCheckBox* mean_ = nullptr;
    QCheckBox* wordClass_ = nullptr;
    QLineEdit* mergeNum_ = nullptr;
    QPushButton* setup_ = nullptr;
    QPushButton* outputSetup_ = nullptr;
    QGroupBox* runFrame_ = nullptr;
    QLabel* counter_ = nullptr;
    QLabel* status_ = nullptr;
    QProgressBar* wordProgress_ = nullptr;
    QProgressBar* overallProgress_ = nullptr;
    QLineEdit* output_ = nullptr;
    QPushButton* chooseOutput_ = nullptr;
    QPushButton* do_ = nullptr;
    QPushButton* exit_ = nullptr;
    QPushButton* openOutput_ = nullptr;
    QLabel* summary_ = nullptr;
    QString shownOutput_;
    QString summaryText_;
    // What the last line showed before a note: restored by endNote().
    struct LastLine {
        bool summary = false;
        QString text;
        QString whole;
    };
    std::optional<LastLine> beforeNote_;
};
