/*
 * Resolves the folders the program works in and offers two file helpers. Everything turns on the
 * program folder: programFolder picks $LEXIPHON_HOME or the data folder, and isDataFolder compares
 * a folder with dataFolder after both are cleaned to absolute form. That answer then chooses
 * between the cache and music locations and subfolders of the program folder. The letter lookup
 * builds its candidates from the program folder, the executable's folder and the installation's
 * share folder. moveFile and writeAll return a Status whose failure carries a readable reason.
 */
#include "platform/folders/folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace folders {

namespace {

// Without a QCoreApplication instance this is empty, and callers then skip every path based on the
// executable.
QString executableFolder() {
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
}

// The path is made absolute against the current folder, then ".", ".." and doubled slashes are
// folded, so "/u/share/./lexiphon/" and "/u/share/lexiphon" compare equal in isDataFolder.
QString cleaned(const QString& path) {
    return QDir::cleanPath(QDir(path).absolutePath());
}

} // namespace

QString dataFolder() {
    return cleaned(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                   QStringLiteral("/lexiphon"));
}

QString programFolder() {
    const QString env = qEnvironmentVariable("LEXIPHON_HOME");
    if (!env.isEmpty()) {
        return cleaned(env);
    }
    const QString data = dataFolder();
    // The result of mkpath is not checked: the folder is returned whether or not it could be made.
    QDir().mkpath(data);
    return data;
}

bool isDataFolder(const QString& programFolder) {
    // An empty folder never counts as the data folder.
    return !programFolder.isEmpty() && cleaned(programFolder) == dataFolder();
}

QString tempFolder(const QString& programFolder) {
    if (isDataFolder(programFolder)) {
        return cleaned(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                       QStringLiteral("/lexiphon"));
    }
    return joinPath(programFolder, QStringLiteral("tmp"));
}

QString defaultOutputFolder(const QString& programFolder) {
    if (isDataFolder(programFolder)) {
        QString music = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
        if (music.isEmpty()) {
            music = QDir::homePath() + QStringLiteral("/Music");
        }
        return joinPath(music, QStringLiteral("Lexiphon"));
    }
    return joinPath(programFolder, QStringLiteral("output"));
}

QString installedDataFolder() {
    const QString exe = executableFolder();
    return exe.isEmpty() ? QString() : cleaned(exe + QStringLiteral("/../share/lexiphon"));
}

QStringList letterFolders(const QString& programFolder) {
    // The program folder's own letter/ always comes first, so the list is never empty and
    // letterFolder falls back to it.
    QStringList found{joinPath(programFolder, QStringLiteral("letter"))};
    const QString exe = executableFolder();
    // A new portable folder reads them there too until it holds its own.
    if (!exe.isEmpty()) {
        found << cleaned(exe + QStringLiteral("/letter"))
              << joinPath(installedDataFolder(), QStringLiteral("letter"));
    }
    // Keeps the first of equal entries, as when the executable sits in the program folder.
    found.removeDuplicates();
    return found;
}

QString letterFolder(const QString& programFolder) {
    const QStringList candidates = letterFolders(programFolder);
    for (const QString& folder : candidates) {
        if (folderexists(folder)) {
            return folder;
        }
    }
    return candidates.first();
}

QString oldWordList(const QString& programFolder) {
    const QString exe = executableFolder();
    // Only in the data-folder layout, and not when the executable lives in the program folder
    // itself.
    if (exe.isEmpty() || !isDataFolder(programFolder) || cleaned(exe) == cleaned(programFolder)) {
        return {};
    }
    const QString old = joinPath(exe, QStringLiteral("word.db"));
    if (!QFileInfo(old).isFile() ||
        QFileInfo::exists(joinPath(programFolder, QStringLiteral("word.db")))) {
        return {};
    }
    return old;
}

Status moveFile(const QString& from, const QString& to) {
    if (QFileInfo::exists(to)) {
        return Failure{to + QStringLiteral(" already exists")};
    }
    // A rename fails across file systems; the copy and remove below cover that case.
    if (QFile::rename(from, to)) {
        return Status::success();
    }
    QFile source(from);
    if (!source.copy(to)) {
        // The destination did not exist above, so what is removed is what the failed copy left.
        QFile::remove(to);
        return Failure{
            QStringLiteral("cannot copy %1 to %2: %3").arg(from, to, source.errorString())};
    }
    if (!QFile::remove(from)) {
        return Failure{QStringLiteral("%1 was copied to %2 but cannot be removed").arg(from, to)};
    }
    return Status::success();
}

Status writeAll(QFileDevice& file, const QByteArray& bytes) {
    // Qt reports a write or flush that the system took only in part without
    // a reason; the next attempt on the rest fails with one.
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 written = file.write(bytes.constData() + done, bytes.size() - done);
        if (written <= 0) {
            return Failure{file.errorString()};
        }
        done += written;
    }
    // A second flush gets the system's reason after a partial one.
    if (!file.flush() && !file.flush()) {
        return Failure{file.errorString()};
    }
    return Status::success();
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
