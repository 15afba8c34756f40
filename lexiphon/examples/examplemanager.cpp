#include "lexiphon/examples/examplemanager.h"

#include "platform/prompts/prompts.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace examples {

QStringList exampleManagerPaths(const QString& executableFolder, const QString& programFolder) {
    QStringList paths;
    for (const QString& folder : {executableFolder, programFolder}) {
        const QString path = QDir(folder).absoluteFilePath(kExampleManager);
        if (!paths.contains(path)) {
            paths << path;
        }
    }
    return paths << QStandardPaths::findExecutable(kExampleManager);
}

bool startExampleManager(const QStringList& arguments, const QString& executableFolder,
                         const QString& programFolder, Prompts& prompts) {
    const QStringList paths = exampleManagerPaths(executableFolder, programFolder);
    for (const QString& path : paths) {
        if (QFileInfo(path).isExecutable() && QProcess::startDetached(path, arguments)) {
            return true;
        }
    }
    QStringList looked = paths.mid(0, paths.size() - 1);
    looked << QStringLiteral("PATH");
    prompts.message(QStringLiteral("未找到例句管理程序：") + looked.join(QStringLiteral("、")) +
                        QStringLiteral("\n请手动运行例句库管理程序"),
                    QStringLiteral("问题"));
    return false;
}

} // namespace examples
