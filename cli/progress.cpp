/*
 * Draws a one-line bar on stderr, and each call rewrites it in place after a carriage return. show
 * records the count even when stderr is not a terminal, and finish ends the line only after
 * something was drawn.
 */
#include "cli/progress.h"

namespace cli {

namespace {
constexpr int kWidth = 30;
constexpr int kLabelWidth = 24;
} // namespace

void ProgressBar::step(const QString& label) {
    show(done_ + 1, label);
}

void ProgressBar::show(int done, const QString& label) {
    done_ = done;
    if (!io_.errIsTerminal) {
        return;
    }
    // Total rises to done when done passes it, and a total of 0 draws a full bar at 100%, so
    // filled stays within 0..30; e.g. total 33, done 3 gives 2 cells and "  9%".
    const int total = qMax(total_, done_);
    const int filled = total > 0 ? done_ * kWidth / total : kWidth;
    const QString amount = shows_ == Shows::Percent
                               ? QStringLiteral("%1%").arg(total > 0 ? done_ * 100 / total : 100, 3)
                               : QStringLiteral("%1/%2").arg(done_).arg(total);
    io_.err << "\r[" << QString(filled, QLatin1Char('#'))
            << QString(kWidth - filled, QLatin1Char(' ')) << "] " << amount << ' '
            << label.left(kLabelWidth).leftJustified(kLabelWidth);
    io_.err.flush();
    drawn_ = true;
}

void ProgressBar::finish() {
    if (drawn_) {
        io_.err << Qt::endl;
        drawn_ = false;
    }
}

} // namespace cli
