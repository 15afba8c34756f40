#include "lexiphon/app/startup.h"

#include "platform/encoder/encoder.h"
#include "platform/folders/folders.h"
#include "platform/prompts/prompts.h"

#include <QDir>

namespace {

// The line under the message that says what is missing and where it was looked for.
QString missingLine(bool lettersThere, const QString& programFolder,
                    const QString& encoderSetting) {
    if (!lettersThere) {
        QString line = QStringLiteral("Missing: the letter recordings (looked in %1)")
                           .arg(folders::letterFolders(programFolder).join(QStringLiteral(", ")));
        if (folders::folderexists(folders::installedDataFolder())) {
            line += QStringLiteral("; the installation is damaged, reinstall the package");
        }
        return line;
    }
    const QString chosen = encoderSetting.trimmed();
    const QString looked =
        chosen == QLatin1String("lame")
            ? QStringLiteral("beside the program, in %1 and on PATH").arg(programFolder)
            : QStringLiteral("at ") + chosen;
    return QStringLiteral("Missing: the lame program that the Encoder setting chooses (looked %1)")
        .arg(looked);
}

} // namespace

bool checkPrerequisites(const QString& programFolder, const QString& encoderSetting,
                        Prompts& prompts) {
    const bool encoderThere = !encoder::choosesLameProgram(encoderSetting) ||
                              !encoder::lameProgramFor(encoderSetting, programFolder).isEmpty();
    const bool lettersThere = folders::folderexists(folders::letterFolder(programFolder));
    if (encoderThere && lettersThere) {
        return true;
    }
    // lame is named only when the Encoder setting chooses the program.
    const QString missing = !encoderThere && !lettersThere
                                ? QStringLiteral("lame or subdir /letter")
                            : encoderThere ? QStringLiteral("subdir /letter")
                                           : QStringLiteral("lame");
    prompts.message("Can't find " + missing + " in " + programFolder + "\n" +
                        missingLine(lettersThere, programFolder, encoderSetting),
                    "Error", Prompts::Icon::Critical);
    return false;
}

void makeWorkFolders(const QString& programFolder) {
    QDir().mkpath(folders::defaultOutputFolder(programFolder));
    QDir().mkpath(folders::tempFolder(programFolder));
}
