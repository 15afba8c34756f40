#pragma once

#include "cli/cli.h"
#include "lexiphon/generation/generationrun.h"

#include <QString>
#include <atomic>
#include <csignal>

namespace cli {

// A one-line progress bar on stderr, drawn only when stderr is a terminal.
class ProgressBar {
  public:
    // A bar counts items ("3/33") or shows a share of the whole ("42%").
    enum class Shows { Count, Percent };
    ProgressBar(Io io, int total, Shows shows = Shows::Count)
        : io_(io), total_(total), shows_(shows) {}
    ~ProgressBar() { finish(); }
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    // One more item done; the label names it.
    void step(const QString& label);
    // Sets the count of done items directly.
    void show(int done, const QString& label);
    // Ends the bar's line.
    void finish();

  private:
    Io io_;
    int total_;
    Shows shows_;
    int done_ = 0;
    bool drawn_ = false;
};

// Prints a run's counter and status as a progress bar on a terminal.
class CliObserver : public GenerationObserver {
  public:
    explicit CliObserver(Io io) : bar_(io, kProgressMax, ProgressBar::Shows::Percent) {}
    void setCounter(const QString& text) override { counter_ = text, redraw(); }
    void setStatus(const QString& text) override { status_ = text, redraw(); }
    void setOverallProgress(int value) override { overall_ = value, redraw(); }
    void finish() { bar_.finish(); }

  private:
    void redraw() { bar_.show(overall_, counter_ + QLatin1Char(' ') + status_); }

    ProgressBar bar_;
    QString counter_;
    QString status_;
    int overall_ = 0;
};

// SIGINT and SIGTERM cancel long work (a generate, an export) while the
// object lives: the command then exits 128 + the signal.
class CancelOnSignals {
  public:
    explicit CancelOnSignals(std::atomic<bool>& cancel) {
        flag_ = &cancel;
        signal_ = 0;
        struct sigaction action {};
        action.sa_handler = [](int number) {
            signal_ = number;
            flag_->store(true);
        };
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, &oldInt_);
        sigaction(SIGTERM, &action, &oldTerm_);
    }
    ~CancelOnSignals() {
        sigaction(SIGINT, &oldInt_, nullptr);
        sigaction(SIGTERM, &oldTerm_, nullptr);
    }
    CancelOnSignals(const CancelOnSignals&) = delete;
    CancelOnSignals& operator=(const CancelOnSignals&) = delete;
    static int received() { return signal_; }

  private:
    static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");
    static inline std::atomic<bool>* flag_ = nullptr;
    static inline volatile std::sig_atomic_t signal_ = 0;
    struct sigaction oldInt_ {};
    struct sigaction oldTerm_ {};
};

} // namespace cli
