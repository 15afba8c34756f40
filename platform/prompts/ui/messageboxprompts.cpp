/*
 * Shows modal Qt message boxes for the Prompts interface. Each call builds a QMessageBox on the
 * stack with parent_ as its parent and runs exec, which blocks until the box is closed. The button
 * that closed it becomes the result.
 */
#include "platform/prompts/ui/messageboxprompts.h"

#include <QMessageBox>

namespace {
// Prompts::Icon::None, and any value not listed, falls through to NoIcon.
QMessageBox::Icon toIcon(Prompts::Icon icon) {
    switch (icon) {
    case Prompts::Icon::Information:
        return QMessageBox::Information;
    case Prompts::Icon::Warning:
        return QMessageBox::Warning;
    case Prompts::Icon::Critical:
        return QMessageBox::Critical;
    case Prompts::Icon::Question:
        return QMessageBox::Question;
    case Prompts::Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}
} // namespace

void MessageBoxPrompts::message(const QString& text, const QString& title, Icon icon) {
    QMessageBox box(toIcon(icon), title, text, QMessageBox::Ok, parent_);
    box.exec();
}

bool MessageBoxPrompts::askYesNo(const QString& text, const QString& title) {
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No,
                    parent_);
    // Any result other than Yes gives false, including a box closed without pressing Yes.
    return box.exec() == QMessageBox::Yes;
}

bool MessageBoxPrompts::askOkCancel(const QString& text, const QString& title) {
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Ok | QMessageBox::Cancel,
                    parent_);
    return box.exec() == QMessageBox::Ok;
}
