#pragma once

#include <QString>
#include <functional>

class Prompts;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;
class QWidget;

// Builders for the fixed-position controls of the main window's panels. Every
// control gets its object name, by which the rest of the program and the
// tests know it. Positions are in pixels of the parent.
namespace controls {

template <typename W> W* place(W* w, int x, int y, int width, int height);

QPushButton* button(QWidget* parent, const QString& text, const char* name, int x, int y, int w,
                    int h, const QString& tip = QString());
QCheckBox* check(QWidget* parent, const QString& text, const char* name, int x, int y, int w);
QLineEdit* line(QWidget* parent, const char* name, int x, int y, int w,
                const QString& tip = QString());
QTextEdit* box(QWidget* parent, const char* name, int x, int y, int w, int h,
               const QString& tip = QString());
QLabel* label(QWidget* parent, const QString& text, int x, int y, int w);

// A window of its own that closing destroys: fixed border, no minimize or
// maximize button, its size given in twips (15 per pixel, title bar included).
void closingWindow(QWidget* w, const char* name, const QString& title, int widthTwips,
                   int heightTwips);

// Says why a preview would not be heard (the reason of the sound output, empty
// when it would be) in a message box; true when it said so.
bool tellUnheard(Prompts& prompts, const QString& reason);

// Sets a list of controls enabled or disabled.
void enableAll(std::initializer_list<QWidget*> widgets, bool on);

// The work that turns parts of the window off while it runs.
enum class Busy { Import, Run, Save };

// The file dialogs of the window: (filter) -> the chosen path, or empty text.
// Tests put their own in.
struct FileDialogs {
    std::function<QString(const QString& filter)> open;
    std::function<QString(const QString& filter)> save;
};
FileDialogs nativeFileDialogs(QWidget* parent);

} // namespace controls

template <typename W> W* controls::place(W* w, int x, int y, int width, int height) {
    w->setGeometry(x, y, width, height);
    return w;
}
