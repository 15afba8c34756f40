#include "platform/speech/engine.h"

#include "platform/folders/folders.h"
#include "platform/speech/commandvoice.h"
#include "platform/speech/espeakengine.h"
#include "platform/speech/festivalengine.h"
#include "platform/speech/fliteengine.h"

#include <algorithm>
#include <cmath>

namespace speech {

double speedOfRate(int rate) {
    return std::pow(3.0, std::clamp(rate, -10, 10) / 10.0);
}

QStringList voiceFolders() {
    QStringList list;
    if (const QString home = qEnvironmentVariable("LEXIPHON_HOME"); !home.isEmpty()) {
        list << folders::joinPath(home, QStringLiteral("voices"));
    }
    list << folders::joinPath(folders::dataFolder(), QStringLiteral("voices"))
         << folders::joinPath(folders::installedDataFolder(), QStringLiteral("voices"));
    list.removeDuplicates();
    return list;
}

const QList<Engine*>& engines() {
    static const QList<Engine*> list = [] {
        const QStringList folders = voiceFolders();
        return QList<Engine*>{&espeakEngine(), &festivalEngine(), &fliteEngine(folders),
                              &commandEngine(folders)};
    }();
    return list;
}

} // namespace speech
