/*
 * Picks the memory-aid database for a program folder, falling back to a demo copy.
 */
#include "platform/folders/shareddata.h"

#include "platform/folders/folders.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace folders {

QString memAidFile(const QString& programFolder) {
    const QString own = joinPath(programFolder, QStringLiteral("MemAid.db"));
    // Without an application object, applicationDirPath is not asked for; the program folder's
    // name comes back even when no file is there.
    if (QFileInfo(own).isFile() || !QCoreApplication::instance()) {
        return own;
    }
    const QString demo = QStringLiteral("demo/MemAid.db");
    for (const QString& candidate : {joinPath(QCoreApplication::applicationDirPath(), demo),
                                     joinPath(installedDataFolder(), demo)}) {
        if (QFileInfo(candidate).isFile()) {
            return candidate;
        }
    }
    return own;
}

} // namespace folders
