/*
 * Runs the command line: every argument after the program name goes to cli::run with both streams
 * and whether stderr is a terminal, and run's code becomes the exit status.
 */
#include "cli/cli.h"
#include "platform/denormals/denormals.h"

#include <QCoreApplication>
#include <cstdio>
#include <unistd.h>

int main(int argc, char* argv[]) {
    denormals::flushToZero(); // before any thread starts: they inherit it
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("lexiphon-cli"));
    QTextStream out(stdout);
    QTextStream err(stderr);
    const int code = cli::run(app.arguments().mid(1), {out, err, isatty(STDERR_FILENO) == 1});
    out.flush();
    err.flush();
    return code;
}
