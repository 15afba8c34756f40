#pragma once

#include "lexiphon/generation/generator.h"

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

// Work on a worker thread, for a window that stays responsive while it
// works: a "Do!" run or a deck export. What the work shows reaches the
// observer on the thread that made this object; its prompts must take calls
// from the worker (CrossThreadPrompts).
class BackgroundWork : public QObject {
    Q_OBJECT

  public:
    BackgroundWork(GenerationObserver& observer, QObject* parent = nullptr);
    // Work still going is cancelled and waited for; work that has finished is
    // left alone, so replacing it never touches the next one.
    ~BackgroundWork() override;

    bool running() const { return thread_ && !ended_; }
    // The work stops after the word it is on; finished() follows.
    void cancel();
    // Runs this thread's events until the work has ended.
    void waitForEnd();

  signals:
    // After the work's last progress report.
    void finished();

  protected:
    // Starts work on the worker thread, given the observer to report to;
    // cancel is the work's own stop flag.
    void launch(std::shared_ptr<std::atomic<bool>> cancel,
                std::function<void(GenerationObserver&)> work);
    // Cancels work still going and waits for its thread: called by the
    // destructor of a subclass whose members the work writes.
    void stop();

  private:
    std::unique_ptr<GenerationObserver> relay_;
    std::unique_ptr<QThread> thread_;
    std::shared_ptr<std::atomic<bool>> cancel_; // this work's
    bool ended_ = false;
};

// A "Do!" run on a worker thread.
class BackgroundRun : public BackgroundWork {
    Q_OBJECT

  public:
    BackgroundRun(Generator& generator, GenerationObserver& observer, QObject* parent = nullptr);
    ~BackgroundRun() override;

    // Starts the run (the words and settings are copied here). False when it
    // did not start; the reason has been shown.
    bool start(const GenerationRequest& request);
    const GenerationSummary& summary() const { return summary_; }

  private:
    Generator& generator_;
    GenerationSummary summary_;
};
