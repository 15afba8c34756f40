#pragma once

#include <QString>

// The program folder holds one installation's data: the databases, letter/,
// tmp/, output/ and the recorder's working file.
namespace folders {

// $LEXIPHON_HOME when set; else the executable's folder when it holds letter/;
// else $XDG_DATA_HOME/lexiphon, seeded on first use from the installed share
// folder (<prefix>/share/lexiphon).
QString programFolder();
// Overrides the program folder for this process (the command line's --home).
void setProgramFolder(const QString& path);

QString tempFolder();          // program folder + "/tmp"
QString defaultOutputFolder(); // program folder + "/output"
QString inProgramFolder(const QString& name);

// True when the path names an existing directory (false for a plain file).
bool folderexists(const QString& path);
// Joins with "/", ignoring a trailing separator of the first part.
QString joinPath(const QString& folder, const QString& name);

} // namespace folders
