#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace addvoice {

// The dialog's file dialogs; each gives the chosen path, or empty text when
// cancelled. Tests put their own in.
struct FileDialogs {
    // (title, filter, filter shown first)
    std::function<QString(const QString& title, const QString& filter, const QString& selected)>
        open;
    // (title, filter, proposed file name); asks before replacing a file.
    std::function<QString(const QString& title, const QString& filter, const QString& proposed)>
        save;
};

FileDialogs nativeFileDialogs(QWidget* parent);

} // namespace addvoice
