#pragma once

#include <QRect>
#include <QString>
#include <Qt>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;
class QWidget;

// Builders for the fixed-position controls of every program's windows. A
// control gets its object name, by which the program and the tests know it;
// positions and sizes are pixels of the parent unless a name says twips.
namespace placement {

// The windows were laid out in twips, 15 to the pixel; a size in twips is cut
// to whole pixels, as the layouts were measured.
inline constexpr int kTwipsPerPixel = 15;
// What a window's height in twips counts for its title bar.
inline constexpr int kTitleBarPixels = 30;

constexpr int px(int twips) {
    return twips / kTwipsPerPixel;
}

constexpr QRect twipsRect(int left, int top, int width, int height) {
    return QRect(px(left), px(top), px(width), px(height));
}

template <typename W> W* place(W* w, int x, int y, int width, int height) {
    w->setGeometry(x, y, width, height);
    return w;
}

template <typename W> W* named(W* w, const char* name) {
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

template <typename W> W* place(W* w, const char* name, int x, int y, int width, int height) {
    return named(place(w, x, y, width, height), name);
}

template <typename W> W* placeTwips(W* w, int left, int top, int width, int height) {
    w->setGeometry(twipsRect(left, top, width, height));
    return w;
}

// A window's fixed size from its size in twips, title bar included.
void fixSizeTwips(QWidget* window, int widthTwips, int heightTwips);

// A window of its own that closing destroys: fixed border, no minimize or
// maximize button, its size given in twips (title bar included); Escape
// closes it as its close box does.
void closingWindow(QWidget* w, const char* name, const QString& title, int widthTwips,
                   int heightTwips);
// Escape anywhere in the window closes it, as its close box does.
void closeOnEscape(QWidget* window);

// focus: Qt::TabFocus for a button that leaves the focus where it was when
// clicked (the main window's, so that a box being edited keeps it).
QPushButton* button(QWidget* parent, const QString& text, const char* name, int x, int y, int w,
                    int h, const QString& tip = QString(), Qt::FocusPolicy focus = Qt::StrongFocus);
QCheckBox* check(QWidget* parent, const QString& text, const char* name, int x, int y, int w,
                 int h);
QLineEdit* line(QWidget* parent, const char* name, int x, int y, int w, int h,
                const QString& tip = QString());
// A plain-text box in which Tab moves on to the next control.
QTextEdit* box(QWidget* parent, const char* name, int x, int y, int w, int h,
               const QString& tip = QString());
// name may be null: a caption nothing needs to find keeps no name.
QLabel* label(QWidget* parent, const QString& text, const char* name, int x, int y, int w, int h);
QGroupBox* frame(QWidget* parent, const QString& title, int x, int y, int w, int h);

} // namespace placement
