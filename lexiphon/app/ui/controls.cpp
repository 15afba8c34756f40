#include "lexiphon/app/ui/controls.h"

#include "platform/prompts/prompts.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

namespace controls {

QPushButton* button(QWidget* parent, const QString& text, const char* name, int x, int y, int w,
                    int h, const QString& tip) {
    auto* b = place(new QPushButton(text, parent), x, y, w, h);
    b->setObjectName(name);
    b->setToolTip(tip);
    b->setFocusPolicy(Qt::TabFocus);
    return b;
}

QCheckBox* check(QWidget* parent, const QString& text, const char* name, int x, int y, int w) {
    auto* c = place(new QCheckBox(text, parent), x, y, w, 18);
    c->setObjectName(name);
    return c;
}

QLineEdit* line(QWidget* parent, const char* name, int x, int y, int w, const QString& tip) {
    auto* e = place(new QLineEdit(parent), x, y, w, 21);
    e->setObjectName(name);
    e->setToolTip(tip);
    return e;
}

QTextEdit* box(QWidget* parent, const char* name, int x, int y, int w, int h, const QString& tip) {
    auto* e = place(new QTextEdit(parent), x, y, w, h);
    e->setObjectName(name);
    e->setToolTip(tip);
    e->setAcceptRichText(false);
    // Tab moves on to the next control, as in every other box.
    e->setTabChangesFocus(true);
    return e;
}

QLabel* label(QWidget* parent, const QString& text, int x, int y, int w) {
    return place(new QLabel(text, parent), x, y, w, 20);
}

void closingWindow(QWidget* w, const char* name, const QString& title, int widthTwips,
                   int heightTwips) {
    w->setObjectName(name);
    w->setWindowTitle(title);
    w->setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint |
                      Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->setFixedSize(widthTwips / 15, heightTwips / 15 - 30);
}

bool tellUnheard(Prompts& prompts, const QString& reason) {
    if (reason.isEmpty()) {
        return false;
    }
    prompts.message(reason, QStringLiteral("试听"), Prompts::Icon::Warning);
    return true;
}

void enableAll(std::initializer_list<QWidget*> widgets, bool on) {
    for (QWidget* w : widgets) {
        w->setEnabled(on);
    }
}

FileDialogs nativeFileDialogs(QWidget* parent) {
    FileDialogs dialogs;
    dialogs.open = [parent](const QString& filter) {
        QString selected = filter.section(";;", 1, 1);
        return QFileDialog::getOpenFileName(parent, QString(), QString(), filter, &selected,
                                            QFileDialog::ReadOnly);
    };
    dialogs.save = [parent](const QString& filter) {
        return QFileDialog::getSaveFileName(parent, QString(), QString(), filter, nullptr,
                                            QFileDialog::DontConfirmOverwrite);
    };
    return dialogs;
}

} // namespace controls
