#pragma once

#include "lexiphon/generation/generationrun.h"

#include <QObject>
#include <QThread>
#include <functional>
#include <memory>

// Passes what work on another thread shows to the observer, on the thread of
// the context object (which must outlive the work's last report).
class QueuedObserver : public GenerationObserver {
  public:
    QueuedObserver(QObject* context, GenerationObserver& target);
    void setCounter(const QString& text) override;
    void setStatus(const QString& text) override;
    void setWordProgress(int value) override;
    void setOverallProgress(int value) override;

  private:
    void post(std::function<void()> call);

    QObject* context_;
    GenerationObserver& target_;
};

// A "Do!" run on a worker thread, for a window that stays responsive while
// it works. The observer is used on the thread that made this object only;
// the generator's prompts must take calls from the worker (CrossThreadPrompts).
class BackgroundRun : public QObject {
    Q_OBJECT

  public:
    BackgroundRun(Generator& generator, GenerationObserver& observer, QObject* parent = nullptr);
    // A run still going is cancelled and waited for; a finished one is left
    // alone, so replacing it never touches the next run.
    ~BackgroundRun() override;

    // Starts the run (the words and settings are copied here). False when it
    // did not start; the reason has been shown.
    bool start(const GenerationRequest& request);
    bool running() const { return thread_ && !ended_; }
    // The run stops after the word it is on; finished() follows.
    void cancel();
    // Runs this thread's events until the run has ended.
    void waitForEnd();
    const GenerationSummary& summary() const { return summary_; }

  signals:
    // After the run's last progress report.
    void finished();

  private:
    Generator& generator_;
    std::unique_ptr<GenerationObserver> relay_;
    std::unique_ptr<QThread> thread_;
    std::shared_ptr<std::atomic<bool>> cancel_; // this run's
    GenerationSummary summary_;
    bool ended_ = false;
};
