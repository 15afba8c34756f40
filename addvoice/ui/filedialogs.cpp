#include "addvoice/ui/filedialogs.h"

#include <QFileDialog>

namespace addvoice {

FileDialogs nativeFileDialogs(QWidget* parent) {
    FileDialogs d;
    d.open = [parent](const QString& title, const QString& filter, const QString& selected) {
        QString shown = selected;
        return QFileDialog::getOpenFileName(parent, title, QString(), filter, &shown);
    };
    // The proposed name is taken as it is: no extension is added.
    d.save = [parent](const QString& title, const QString& filter, const QString& proposed) {
        return QFileDialog::getSaveFileName(parent, title, proposed, filter);
    };
    return d;
}

} // namespace addvoice
