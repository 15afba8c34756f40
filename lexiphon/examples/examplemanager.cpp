/*
 * Launches the separate example manager program without waiting for it and checks whether a given
 * process id still runs. The candidate paths are tried in order; when none starts, the folders
 * looked in are shown to the user and 0 is returned.
 */
#include "lexiphon/examples/examplemanager.h"

#include "platform/prompts/prompts.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <cerrno>
#include <csignal>

namespace examples {

QStringList exampleManagerPaths(const QString& executableFolder, const QString& programFolder) {
    QStringList paths;
    for (const QString& folder : {executableFolder, programFolder}) {
        const QString path = QDir(folder).absoluteFilePath(kExampleManager);
        if (!paths.contains(path)) {
            paths << path;
        }
    }
    // The PATH lookup always comes last and is not deduplicated; it is empty when the program is
    // not on PATH.
    return paths << QStandardPaths::findExecutable(kExampleManager);
}

qint64 startExampleManager(const QStringList& arguments, const QString& executableFolder,
                           const QString& programFolder, Prompts& prompts) {
    const QStringList paths = exampleManagerPaths(executableFolder, programFolder);
    for (const QString& path : paths) {
        qint64 pid = 0;
        if (QFileInfo(path).isExecutable() && QProcess::startDetached(path, arguments, {}, &pid)) {
            return pid;
        }
    }
    // The last entry is the PATH result, which may be empty, so the message names "PATH" in its
    // place.
    QStringList looked = paths.mid(0, paths.size() - 1);
    looked << QStringLiteral("PATH");
    prompts.message(QStringLiteral("未找到例句管理程序：") + looked.join(QStringLiteral("、")) +
                        QStringLiteral("\n请手动运行例句库管理程序"),
                    QStringLiteral("问题"));
    return 0;
}

// Signal 0 only probes the process; EPERM means it exists but belongs to another user.
bool IsProcessIsRun(qint64 pid) {
    // A detached program is not our child: it leaves no zombie behind.
    return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}

} // namespace examples
