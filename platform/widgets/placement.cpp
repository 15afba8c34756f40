/*
 * Builds fixed-size windows and fixed-position controls. Each control builder creates the control
 * under its parent, sets its geometry and object name through place(), then sets a tooltip, focus
 * policy or text-box behaviour. closingWindow turns a widget into a fixed-size top-level window
 * that is destroyed on close. It sizes the window from twips and routes Escape to the close
 * through an event filter that closeOnEscape installs.
 */
#include "platform/widgets/placement.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

namespace placement {

void fixSizeTwips(QWidget* window, int widthTwips, int heightTwips) {
    // px() truncates, and the height loses kTitleBarPixels because the twips height counts the
    // title bar: 4500 by 3600 twips gives 300 by 240 pixels, and so a 300 by 210 window.
    window->setFixedSize(px(widthTwips), px(heightTwips) - kTitleBarPixels);
}

void closingWindow(QWidget* w, const char* name, const QString& title, int widthTwips,
                   int heightTwips) {
    w->setObjectName(QString::fromLatin1(name));
    w->setWindowTitle(title);
    // With CustomizeWindowHint only the listed hints apply, so the window gets a title and a close
    // box but no minimize or maximize button.
    w->setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint |
                      Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    // Closing deletes the widget, so no pointer to it may be used after it is closed.
    w->setAttribute(Qt::WA_DeleteOnClose);
    fixSizeTwips(w, widthTwips, heightTwips);
    closeOnEscape(w);
}

namespace {

// Escape that no control of the window took (an open list takes its own)
// reaches the window, which closes.
class EscapeCloses : public QObject {
  public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The filter is created with the window as its parent, so parent() is the window; key
        // presses aimed at its controls are left to them.
        if (event->type() == QEvent::KeyPress && watched == parent()) {
            const auto* key = static_cast<QKeyEvent*>(event);
            // Escape with Shift, Ctrl or any other modifier held is passed on untouched.
            if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
                static_cast<QWidget*>(watched)->close();
                // Returning true consumes the key press, so nothing else handles it after the
                // close.
                return true;
            }
        }
        return false;
    }
};

} // namespace

void closeOnEscape(QWidget* window) {
    // The filter is owned by the window and is destroyed with it.
    window->installEventFilter(new EscapeCloses(window));
}

QPushButton* button(QWidget* parent, const QString& text, const char* name, int x, int y, int w,
                    int h, const QString& tip, Qt::FocusPolicy focus) {
    auto* b = place(new QPushButton(text, parent), name, x, y, w, h);
    b->setToolTip(tip);
    b->setFocusPolicy(focus);
    return b;
}

QCheckBox* check(QWidget* parent, const QString& text, const char* name, int x, int y, int w,
                 int h) {
    return place(new QCheckBox(text, parent), name, x, y, w, h);
}

QLineEdit* line(QWidget* parent, const char* name, int x, int y, int w, int h, const QString& tip) {
    auto* e = place(new QLineEdit(parent), name, x, y, w, h);
    e->setToolTip(tip);
    return e;
}

QTextEdit* box(QWidget* parent, const char* name, int x, int y, int w, int h, const QString& tip) {
    auto* e = place(new QTextEdit(parent), name, x, y, w, h);
    e->setToolTip(tip);
    // Pasted or set text stays plain, and Tab leaves the box instead of inserting a tab.
    e->setAcceptRichText(false);
    e->setTabChangesFocus(true);
    return e;
}

QLabel* label(QWidget* parent, const QString& text, const char* name, int x, int y, int w, int h) {
    // The unnamed place() overload is used so that a null name never reaches fromLatin1; the name
    // is set only when one is given.
    auto* l = place(new QLabel(text, parent), x, y, w, h);
    if (name) {
        l->setObjectName(QString::fromLatin1(name));
    }
    return l;
}

QGroupBox* frame(QWidget* parent, const QString& title, int x, int y, int w, int h) {
    return place(new QGroupBox(title, parent), x, y, w, h);
}

} // namespace placement
