/*
 * Builders that create a control under its parent and set its pixel geometry through place. Every
 * control except a group frame also gets its object name through named. Checks, line edits and
 * labels take the 24-pixel row height, while frames and buttons take their height from the caller.
 */
#include "sonrel/ui/placement.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace sonrel::ui {

namespace {

// The name is read as Latin-1 text.
template <typename W> W* named(W* w, const char* name) {
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

constexpr int kRowHeight = 24;

} // namespace

QGroupBox* frame(QWidget* parent, const QString& title, int x, int y, int w, int h) {
    return place(new QGroupBox(title, parent), x, y, w, h);
}

QPushButton* button(QWidget* parent, const QString& text, const char* name, int x, int y, int w,
                    int h) {
    return named(place(new QPushButton(text, parent), x, y, w, h), name);
}

QCheckBox* check(QWidget* parent, const QString& text, const char* name, int x, int y, int w) {
    return named(place(new QCheckBox(text, parent), x, y, w, kRowHeight), name);
}

QLineEdit* line(QWidget* parent, const char* name, int x, int y, int w) {
    return named(place(new QLineEdit(parent), x, y, w, kRowHeight), name);
}

QLabel* label(QWidget* parent, const QString& text, const char* name, int x, int y, int w) {
    return named(place(new QLabel(text, parent), x, y, w, kRowHeight), name);
}

} // namespace sonrel::ui
