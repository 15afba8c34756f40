/*
 * Checks and prepares the program folder at startup. lame is looked for in the program folder
 * first, then on the search path, and it must be found together with the letter subfolder or an
 * error is shown. makeWorkFolders creates the output and tmp subfolders, and existing ones are
 * left as they are.
 */
#include "lexiphon/wordstore/startup.h"

#include "platform/folders/folders.h"
#include "platform/prompts/prompts.h"

#include <QDir>
#include <QStandardPaths>

QString findLame(const QString& programFolder) {
    const QString local = QStandardPaths::findExecutable("lame", {programFolder});
    return local.isEmpty() ? QStandardPaths::findExecutable("lame") : local;
}

bool checkPrerequisites(const QString& programFolder, Prompts& prompts) {
    if (!findLame(programFolder).isEmpty() &&
        folders::folderexists(folders::joinPath(programFolder, "letter"))) {
        return true;
    }
    prompts.message("Can't find lame or subdir /letter in " + programFolder, "Error",
                    Prompts::Icon::Critical);
    return false;
}

void makeWorkFolders(const QString& programFolder) {
    QDir().mkpath(folders::joinPath(programFolder, "output"));
    QDir().mkpath(folders::joinPath(programFolder, "tmp"));
}
