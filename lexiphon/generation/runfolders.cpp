/*
 * Resolves the program, temp and letter folders once; the other methods only join names onto them.
 */
#include "lexiphon/generation/runfolders.h"

#include "platform/folders/folders.h"

RunFolders::RunFolders(const QString& programFolder)
    : program_(programFolder), temp_(folders::tempFolder(programFolder)),
      letters_(folders::letterFolder(programFolder)) {}

QString RunFolders::tempFile(const QString& name) const {
    return folders::joinPath(temp_, name);
}

QString RunFolders::letter(QChar c, int kind) const {
    // Both cases share a file: 'B' with kind 2 gives b2.wav.
    return folders::joinPath(letters_,
                             c.toLower() + QString::number(kind) + QStringLiteral(".wav"));
}

RunFolders RunFolders::withTemp(const QString& temp) const {
    RunFolders other = *this;
    other.temp_ = temp;
    return other;
}
