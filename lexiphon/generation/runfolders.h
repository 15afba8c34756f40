#pragma once

#include <QChar>
#include <QString>

// Where a run finds and leaves its files: the letter recordings (see
// folders::letterFolder), the work files in the program folder's tmp/. Made
// from the program folder that main() resolved.
class RunFolders {
  public:
    explicit RunFolders(const QString& programFolder);

    // The same letters with the work files in another folder: each word
    // builder of a run has one of its own.
    RunFolders withTemp(const QString& temp) const;

    const QString& program() const { return program_; }
    const QString& temp() const { return temp_; }
    const QString& letters() const { return letters_; }
    // Temp folder + "/" + name.
    QString tempFile(const QString& name) const;
    // The letter folder + the lower-case letter + kind + ".wav": kind 1 spells a letter
    // inside the word, kind 2 its last letter.
    QString letter(QChar c, int kind) const;

  private:
    QString program_;
    QString temp_;
    QString letters_;
};
