#pragma once

#include <QString>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// Builders for Sonrel's fixed-position controls. Every control gets its
// object name, by which the tests know it; positions are pixels of the parent.
namespace sonrel::ui {

template <typename W> W* place(W* w, int x, int y, int width, int height) {
    w->setGeometry(x, y, width, height);
    return w;
}

QGroupBox* frame(QWidget* parent, const QString& title, int x, int y, int w, int h);
QPushButton* button(QWidget* parent, const QString& text, const char* name, int x, int y, int w,
                    int h);
QCheckBox* check(QWidget* parent, const QString& text, const char* name, int x, int y, int w);
QLineEdit* line(QWidget* parent, const char* name, int x, int y, int w);
QLabel* label(QWidget* parent, const QString& text, const char* name, int x, int y, int w);

} // namespace sonrel::ui
