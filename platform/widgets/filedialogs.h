#pragma once

#include <QFileDialog>
#include <QString>
#include <functional>

class QWidget;

namespace widgets {

// The file dialogs of a window; each gives the chosen path, or empty text
// when cancelled. Tests put their own in.
struct FileDialogs {
    // (title, filter, filter shown first)
    std::function<QString(const QString& title, const QString& filter, const QString& selected)>
        open;
    // (title, filter, proposed file name); the name is taken as it is, no
    // extension is added.
    std::function<QString(const QString& title, const QString& filter, const QString& proposed)>
        save;
};

// How one window's dialogs behave; the main window's open dialogs change no
// files, and its save dialog replaces a file without asking.
struct DialogOptions {
    QFileDialog::Options open;
    QFileDialog::Options save;
};

FileDialogs nativeFileDialogs(QWidget* parent, DialogOptions options = {});

} // namespace widgets
