#include "platform/folders/folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace folders {

namespace {

void copyTree(const QString& from, const QString& to) {
    QDir().mkpath(to);
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(it.filePath());
        if (it.fileInfo().isDir()) {
            QDir().mkpath(target);
        } else if (!QFileInfo::exists(target)) {
            QFile::copy(it.filePath(), target);
        }
    }
}

QString seededDataFolder() {
    const QString data =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/lexiphon";
    if (!folderexists(data + "/letter")) {
        const QString share = QCoreApplication::applicationDirPath() + "/../share/lexiphon";
        if (folderexists(share)) {
            copyTree(share, data);
        } else {
            QDir().mkpath(data);
        }
    }
    return data;
}

} // namespace

QString programFolder() {
    const QString env = qEnvironmentVariable("LEXIPHON_HOME");
    if (!env.isEmpty()) {
        return QDir::cleanPath(QDir(env).absolutePath());
    }
    if (QCoreApplication::instance()) {
        const QString exeDir = QCoreApplication::applicationDirPath();
        if (folderexists(exeDir + "/letter")) {
            return exeDir;
        }
    }
    return seededDataFolder();
}

QString tempFolder(const QString& programFolder) {
    return joinPath(programFolder, QStringLiteral("tmp"));
}

QString defaultOutputFolder(const QString& programFolder) {
    return joinPath(programFolder, QStringLiteral("output"));
}

bool folderexists(const QString& path) {
    if (path.isEmpty()) {
        return false;
    }
    return QFileInfo(path).isDir();
}

QString joinPath(const QString& folder, const QString& name) {
    if (folder.isEmpty()) {
        return name;
    }
    if (folder.endsWith(QLatin1Char('/'))) {
        return folder + name;
    }
    return folder + QLatin1Char('/') + name;
}

} // namespace folders
