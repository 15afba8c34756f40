/*
 * Checks that the letter recordings can be found, and that the lame encoder can be found when the
 * Encoder setting chooses that program. It also creates the work folders. checkPrerequisites works
 * out what is missing and shows a single critical message. Its first line, always in English,
 * names the missing items. The second line comes from missingLine and says where they were looked
 * for, in English or in Chinese.
 */
#include "lexiphon/app/startup.h"

#include "platform/encoder/encoder.h"
#include "platform/folders/folders.h"
#include "platform/prompts/prompts.h"

#include <QDir>

namespace {

// The line under the message that says what is missing and where it was
// looked for: English for lexiphon-cli, Chinese in the window.
QString missingLine(bool lettersThere, const QString& programFolder, const QString& encoderSetting,
                    bool chinese) {
    // Missing letters come first: the second line speaks only of them, even when lame is missing
    // too.
    if (!lettersThere) {
        const QString folders = folders::letterFolders(programFolder).join(QStringLiteral(", "));
        QString line =
            chinese ? QStringLiteral("缺少：字母录音（查找位置：%1）").arg(folders)
                    : QStringLiteral("Missing: the letter recordings (looked in %1)").arg(folders);
        // An existing installed data folder means the program runs from an installed package, so
        // missing letter recordings are reported as a damaged installation.
        if (folders::folderexists(folders::installedDataFolder())) {
            line += chinese
                        ? QStringLiteral("；安装已损坏，请重新安装软件包")
                        : QStringLiteral("; the installation is damaged, reinstall the package");
        }
        return line;
    }
    // Exactly "lame" is reported as searched beside the program, in the program folder and on
    // PATH. Any other value is reported as the path it names.
    const QString chosen = encoderSetting.trimmed();
    if (chinese) {
        const QString looked = chosen == QLatin1String("lame")
                                   ? QStringLiteral("程序旁边、%1 和 PATH 中").arg(programFolder)
                                   : chosen;
        return QStringLiteral("缺少：Encoder 设置所选的 lame 程序（查找位置：%1）").arg(looked);
    }
    const QString looked =
        chosen == QLatin1String("lame")
            ? QStringLiteral("beside the program, in %1 and on PATH").arg(programFolder)
            : QStringLiteral("at ") + chosen;
    return QStringLiteral("Missing: the lame program that the Encoder setting chooses (looked %1)")
        .arg(looked);
}

} // namespace

bool checkPrerequisites(const QString& programFolder, const QString& encoderSetting,
                        Prompts& prompts, bool chinese) {
    // lame counts as present when the setting does not choose the program, or when lameProgramFor
    // finds a non-empty path for it.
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
                        missingLine(lettersThere, programFolder, encoderSetting, chinese),
                    "Error", Prompts::Icon::Critical);
    return false;
}

void makeWorkFolders(const QString& programFolder) {
    // mkpath also creates missing parent folders and succeeds when the folder already exists. Its
    // result is not checked here.
    QDir().mkpath(folders::defaultOutputFolder(programFolder));
    QDir().mkpath(folders::tempFolder(programFolder));
}
