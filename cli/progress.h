#pragma once

#include "cli/cli.h"

#include <QString>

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

} // namespace cli
