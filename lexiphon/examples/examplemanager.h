#pragma once

#include <QString>
#include <QStringList>

class Prompts;

namespace examples {

// The example manager, a separate program that maintains sample.db.
inline const QString kExampleManager = QStringLiteral("phrasebox");
// Its argument from the main window's "M" button.
inline const QString kManageByExample = QStringLiteral("按例句管理");

// Where the example manager is looked for, in order: beside the running
// program, in the program folder, then on PATH ("" when not there).
QStringList exampleManagerPaths(const QString& executableFolder, const QString& programFolder);

// Starts the first example manager found with the arguments and does not
// wait for it: its process id. When none can be started, says so (title
// "问题"), naming the places looked in, and returns 0.
qint64 startExampleManager(const QStringList& arguments, const QString& executableFolder,
                           const QString& programFolder, Prompts& prompts);

// Whether the process still runs.
bool IsProcessIsRun(qint64 pid);

} // namespace examples
