#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

// Runs the built lexiphon-cli with the test's LEXIPHON_HOME and LEXIPHON_REGISTRY.
struct CliRun {
    int code = -1;
    QString out;
    QString err;
};
// In the child: files may grow to the limit only, and a write beyond it fails
// (EFBIG) instead of ending the process, as on a full file system.
std::function<void()> fileSizeLimit(qint64 bytes);

// In the child: the file modes hold also for root (the capabilities that
// override them are dropped from what the program gets), so that a file
// without write permission is read-only to it.
std::function<void()> fileModesHold();
// Whether fileModesHold() can make them hold: not root, or root allowed to
// drop capabilities.
bool fileModesCanHold();

// inChild, when given, runs in the child process before the program starts.
CliRun runCli(const QStringList& arguments, const std::function<void()>& inChild = {});
// The same for a copy of lexiphon-cli made elsewhere (the program's folder
// decides where it looks for the letters and memory aids of the build).
CliRun runCliAt(const QString& program, const QStringList& arguments,
                const std::function<void()>& inChild = {});
