/*
 * Thin wrappers that give the shared placement builders the main window's fixed row heights and
 * button focus policy. Also holds the helpers that warn about previews that cannot be heard or
 * spoken, switch groups of controls on or off, and make the window's file dialogs.
 */
#include "lexiphon/app/ui/controls.h"

#include "platform/prompts/prompts.h"

#include <QWidget>

namespace controls {

namespace {

constexpr int kCheckHeight = 18;
constexpr int kLineHeight = 21;
constexpr int kLabelHeight = 20;

} // namespace

QPushButton* button(QWidget* parent, const QString& text, const char* name, int x, int y, int w,
                    int h, const QString& tip) {
    // Qt::TabFocus lets the Tab key reach a button but not a click, so a click leaves focus where
    // it was.
    return placement::button(parent, text, name, x, y, w, h, tip, Qt::TabFocus);
}

QCheckBox* check(QWidget* parent, const QString& text, const char* name, int x, int y, int w) {
    return placement::check(parent, text, name, x, y, w, kCheckHeight);
}

QLineEdit* line(QWidget* parent, const char* name, int x, int y, int w, const QString& tip) {
    return placement::line(parent, name, x, y, w, kLineHeight, tip);
}

QLabel* label(QWidget* parent, const QString& text, int x, int y, int w) {
    return placement::label(parent, text, nullptr, x, y, w, kLabelHeight);
}

bool tellUnheard(Prompts& prompts, const QString& reason) {
    // An empty reason means the preview will be heard, so no box is shown and false is returned.
    if (reason.isEmpty()) {
        return false;
    }
    prompts.message(reason, QStringLiteral("试听"), Prompts::Icon::Warning);
    return true;
}

void tellUnspoken(Prompts& prompts, const Status& result) {
    // A successful Status shows nothing; a failure adds its error text after the prefix.
    if (!result) {
        prompts.message(QStringLiteral("无法朗读：") + result.error(), QStringLiteral("试听"),
                        Prompts::Icon::Warning);
    }
}

void enableAll(std::initializer_list<QWidget*> widgets, bool on) {
    for (QWidget* w : widgets) {
        w->setEnabled(on);
    }
}

FileDialogs nativeFileDialogs(QWidget* parent) {
    // Open dialogs are read-only, and save dialogs do not ask before replacing an existing file.
    return widgets::nativeFileDialogs(
        parent, {.open = QFileDialog::ReadOnly, .save = QFileDialog::DontConfirmOverwrite});
}

} // namespace controls
