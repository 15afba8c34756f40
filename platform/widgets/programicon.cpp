/*
 * Gathers whichever of the four sizes of the named icon exist in the resources into one QIcon. It
 * sets that icon for the application only when at least one size was found.
 */
#include "platform/widgets/programicon.h"

#include <QApplication>
#include <QFile>
#include <QIcon>

namespace widgets {

void setProgramIcon(QApplication& app, const char* name) {
    QIcon icon;
    for (const int size : {16, 32, 48, 256}) {
        const QString file =
            QStringLiteral(":/icon/%1x%1/%2.png").arg(size).arg(QLatin1String(name));
        if (QFile::exists(file)) {
            icon.addFile(file, QSize(size, size));
        }
    }
    if (!icon.isNull()) {
        app.setWindowIcon(icon);
    }
}

} // namespace widgets
