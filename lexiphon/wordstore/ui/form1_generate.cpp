// "Do!": the generation run with the window's labels, bars and controls.
#include "lexiphon/wordstore/ui/form1.h"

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
    // Forwards a run's progress to two labels and two bars; the labels repaint at once because the
    // run works on this thread and lets events through only when it calls processEvents.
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

// The speech voice object and the encoder the runs share, made once at startup.
void Form1::createGenerator() {
    // Installed voices are merged into settings_ first; the generator gets references to the
    // encoder and voice, which Form1 owns.
    settings_ = withInstalledVoices(settings_);
    lame_ = std::make_unique<encoder::Lame>();
    voice_ = std::make_unique<speech::Voice>(speech::readUserDefaults(registry_));
    generator_ = std::make_unique<Generator>(prompts_, *lame_, *voice_);
}

QList<QWidget*> Form1::runControls() const {
    return {Command6,  Command7,  Command8,  Command9, Command12, Command14,
            Command15, Command16, Command17, Text8,    List1};
}

void Form1::doClicked() {
    // A click with an empty list, no generator, or a run already going does nothing.
    if (List1->count() == 0 || !generator_ || generator_->running()) {
        return;
    }
    askSaveQuestion();
    modified = false;
    tracking = false;
    // The run is synchronous but processes events, so these controls are disabled to keep the list
    // and its settings from being changed while it works.
    for (QWidget* w : runControls()) {
        w->setEnabled(false);
    }
    Command1->setText("Working");
    Command1->setEnabled(false);
    Command2->setEnabled(false);

    WindowObserver observer(Label7, Label8, ProgressBar1, ProgressBar2);
    // The output folder is passed as a function, so the run reads the text box when it needs it;
    // the memory-aid database is passed only when ready, otherwise as null.
    GenerationRequest request{worddb_,       memaid_.memaidready() ? &memaid_ : nullptr,
                              settings_,     [this] { return Text7->text(); },
                              ListOrderMode, List1->count()};
    generator_->run(request, observer);

    Command1->setText("Do!");
    Command1->setEnabled(true);
    Command2->setEnabled(true);
    for (QWidget* w : runControls()) {
        w->setEnabled(true);
    }
    // Command17 was re-enabled with the other run controls, so it is set back to follow the
    // example database, as at startup.
    Command17->setEnabled(sampleDbReady);
    tracking = true;
    modified = false;
}
