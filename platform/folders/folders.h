#pragma once

#include <QString>

// The program folder holds one installation's data: the databases, letter/,
// tmp/, output/ and the recorder's working file.
namespace folders {

// $LEXIPHON_HOME when set; else the executable's folder when it holds letter/;
// else $XDG_DATA_HOME/lexiphon, seeded on first use from the installed share
// folder (<prefix>/share/lexiphon). Each main() resolves it once and passes
// it down.
QString programFolder();

QString tempFolder(const QString& programFolder);          // program folder + "/tmp"
QString defaultOutputFolder(const QString& programFolder); // program folder + "/output"

// True when the path names an existing directory (false for a plain file).
bool folderexists(const QString& path);
// Joins with "/", ignoring a trailing separator of the first part.
QString joinPath(const QString& folder, const QString& name);

} // namespace folders
