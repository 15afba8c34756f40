/*
 * Builds the FileDialogs pair from Qt's static file dialogs; both lambdas keep the parent pointer,
 * so the widget must outlive them.
 */
#include "platform/widgets/filedialogs.h"

namespace widgets {

FileDialogs nativeFileDialogs(QWidget* parent, DialogOptions options) {
    FileDialogs d;
    d.open = [parent, options](const QString& title, const QString& filter,
                               const QString& selected) {
        // The selected filter goes through a local copy, so the filter the user picks is not
        // handed back.
        QString shown = selected;
        return QFileDialog::getOpenFileName(parent, title, QString(), filter, &shown, options.open);
    };
    d.save = [parent, options](const QString& title, const QString& filter,
                               const QString& proposed) {
        return QFileDialog::getSaveFileName(parent, title, proposed, filter, nullptr, options.save);
    };
    return d;
}

} // namespace widgets
