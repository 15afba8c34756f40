#pragma once

#include "cli/cli.h"

#include <QString>

namespace cli {

// A one-line progress bar on stderr, drawn only when stderr is a terminal.
class ProgressBar {
  public:
    ProgressBar(Io io, int total) : io_(io), total_(total) {}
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
    int done_ = 0;
    bool drawn_ = false;
};

} // namespace cli
