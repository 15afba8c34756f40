#include "lexiphon/app/startup.h"

#include "platform/encoder/encoder.h"
#include "platform/folders/folders.h"
#include "platform/prompts/prompts.h"

#include <QDir>

bool checkPrerequisites(const QString& programFolder, const QString& encoderSetting,
                        Prompts& prompts) {
    const bool encoderThere = !encoder::choosesLameProgram(encoderSetting) ||
                              !encoder::lameProgramFor(encoderSetting, programFolder).isEmpty();
    if (encoderThere && folders::folderexists(folders::joinPath(programFolder, "letter"))) {
        return true;
    }
    prompts.message("Can't find lame or subdir /letter in " + programFolder, "Error",
                    Prompts::Icon::Critical);
    return false;
}

void makeWorkFolders(const QString& programFolder) {
    QDir().mkpath(folders::defaultOutputFolder(programFolder));
    QDir().mkpath(folders::tempFolder(programFolder));
}
