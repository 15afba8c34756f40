#pragma once

#include "platform/folders/outputfile.h" // how every output file is written
#include "platform/result/result.h"

#include <QByteArray>
#include <QFileDevice>
#include <QString>
#include <QStringList>

// The program folder holds one user's data: the databases, tmp/, the
// recorder's working file and, in the portable layout, letter/ and output/.
namespace folders {

// $LEXIPHON_HOME when set (the portable layout); else the user's data folder
// $XDG_DATA_HOME/lexiphon, created when missing. Each main() resolves it once
// and passes it down. Never the build tree or the installation.
QString programFolder();
// The user's data folder, whether or not it is the program folder.
QString dataFolder();
// True when the program folder is the user's data folder (no portable layout).
bool isDataFolder(const QString& programFolder);

// Where a run keeps its work files: $XDG_CACHE_HOME/lexiphon for the data
// folder (work files are no user data, and backups skip the cache), the
// program folder + "/tmp" in the portable layout.
QString tempFolder(const QString& programFolder);
// Where MP3 and LRC files go unless the user chose a folder: the music folder
// + "/Lexiphon" for the data folder, the program folder + "/output" otherwise.
QString defaultOutputFolder(const QString& programFolder);

// The folders looked in for the letter recordings, in order: the program
// folder's letter/, letter/ beside the executable (the build tree) and the
// installation's share/lexiphon/letter.
QStringList letterFolders(const QString& programFolder);
// The installation's shared data (<prefix>/share/lexiphon beside bin/).
QString installedDataFolder();
// The first of them that exists, else the program folder's letter/.
QString letterFolder(const QString& programFolder);

// A word list left beside the executable by an older version, when the data
// folder is the program folder and holds none yet; empty otherwise.
QString oldWordList(const QString& programFolder);

// Moves a file to a path where none is (also to another file system): the
// copy is complete before the original goes.
[[nodiscard]] Status moveFile(const QString& from, const QString& to);

// Writes every byte to the open file and flushes it to the system. A file
// system that takes only a part (a full disk) is offered the rest once more,
// so that the failure carries the system's reason ("No space left on
// device") instead of Qt's "Unknown error". The failure is that reason.
[[nodiscard]] Status writeAll(QFileDevice& file, const QByteArray& bytes);

// True when the path names an existing directory (false for a plain file).
bool folderexists(const QString& path);
// Joins with "/", ignoring a trailing separator of the first part.
QString joinPath(const QString& folder, const QString& name);

} // namespace folders
