#pragma once

#include <QStringList>
#include <QTextStream>

// lexiphon-cli: the main job without windows. Every command calls the routine
// behind the matching window action; message boxes are printed on stderr.
namespace cli {

enum Exit { Success = 0, Failure = 1, Usage = 2 };

struct Io {
    QTextStream& out;
    QTextStream& err;
    bool errIsTerminal = false; // progress bars only on a terminal
};

// Runs one invocation; arguments without the program name.
int run(const QStringList& arguments, Io io);

} // namespace cli
