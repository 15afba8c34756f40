// "Do!": the generation run with the window's labels, bars and controls.
#include "lexiphon/app/ui/form1.h"

#include "lexiphon/generation/generationrun.h"
#include "platform/encoder/encoder.h"
#include "platform/speech/voice.h"
#include "platform/speech/voices.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>

namespace {

// Shows a run's progress in the window's frame "MP3 LRC 生成".
class WindowObserver : public GenerationObserver {
  public:
    // Forwards generator callbacks to the counter label, the status label and the two bars in the
    // "MP3 LRC 生成" frame. repaint draws a label at once instead of waiting for the event loop, and
    // processEvents lets the window handle events between steps of the run.
    WindowObserver(QLabel* counter, QLabel* status, QProgressBar* word, QProgressBar* overall)
        : counter_(counter), status_(status), word_(word), overall_(overall) {}
    void setCounter(const QString& text) override {
        counter_->setText(text);
        counter_->repaint();
    }
    void setStatus(const QString& text) override {
        status_->setText(text);
        status_->repaint();
    }
    void setWordProgress(int value) override { word_->setValue(value); }
    void setOverallProgress(int value) override { overall_->setValue(value); }
    void processEvents() override { QCoreApplication::processEvents(); }

  private:
    QLabel* counter_;
    QLabel* status_;
    QProgressBar* word_;
    QProgressBar* overall_;
};

} // namespace

// These controls are disabled during a generation run and enabled again afterwards.
QList<QWidget*> Form1::runControls() const {
    return {Command6,  Command7,  Command8,  Command9, Command12, Command14,
            Command15, Command16, Command17, Text8,    List1};
}

// Returns at once on an empty list or while the generator reports a run in progress.
void Form1::doClicked() {
    if (List1->count() == 0 || core_.generator().running()) {
        return;
    }
    // Edits are offered for saving first. Tracking then stays off for the whole run, so no box
    // change counts as an edit.
    askSaveQuestion();
    modified = false;
    tracking = false;
    for (QWidget* w : runControls()) {
        w->setEnabled(false);
    }
    Command1->setText("Working");
    Command1->setEnabled(false);
    Command2->setEnabled(false);

    // The observer lives on the stack, which works because run returns only when the generation is
    // done. The controls are then enabled again below.
    WindowObserver observer(Label7, Label8, ProgressBar1, ProgressBar2);
    // The output path in Text7 is read through a lambda each time the request asks for it, instead
    // of being copied once here.
    core_.generator().run(
        core_.runRequest(ListOrderMode, [this] { return Text7->text(); }, List1->count()),
        observer);

    Command1->setText("Do!");
    Command1->setEnabled(true);
    Command2->setEnabled(true);
    for (QWidget* w : runControls()) {
        w->setEnabled(true);
    }
    // Command17 is not simply enabled again: it follows whether the example database is ready.
    Command17->setEnabled(core_.sampleDbReady());
    tracking = true;
    modified = false;
}
