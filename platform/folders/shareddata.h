#pragma once

#include <QString>

// Files the build and the installation share with every program folder.
namespace folders {

// The memory aids read: the program folder's MemAid.db; when it holds none,
// the demo's beside the executable (the build tree's demo/) or in the
// installation (share/lexiphon/demo); else the program folder's name for it.
QString memAidFile(const QString& programFolder);

} // namespace folders
