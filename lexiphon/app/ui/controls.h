#pragma once

#include "platform/result/result.h"
#include "platform/widgets/filedialogs.h"
#include "platform/widgets/placement.h"

#include <QString>

class Prompts;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// The main window's controls, built by the shared builders with the main
// window's row heights. Its buttons take no focus when clicked: the list or
// the box being edited keeps it.
namespace controls {

using placement::box;
using placement::closingWindow;
using placement::place;
using widgets::FileDialogs;

QPushButton* button(QWidget* parent, const QString& text, const char* name, int x, int y, int w,
                    int h, const QString& tip = QString());
QCheckBox* check(QWidget* parent, const QString& text, const char* name, int x, int y, int w);
QLineEdit* line(QWidget* parent, const char* name, int x, int y, int w,
                const QString& tip = QString());
QLabel* label(QWidget* parent, const QString& text, int x, int y, int w);

// Says why a preview would not be heard (the reason of the sound output, empty
// when it would be) in a message box; true when it said so.
bool tellUnheard(Prompts& prompts, const QString& reason);
// Says why the voice could not speak a preview (nothing when it did).
void tellUnspoken(Prompts& prompts, const Status& result);

// Sets a list of controls enabled or disabled.
void enableAll(std::initializer_list<QWidget*> widgets, bool on);

// The work that turns parts of the window off while it runs.
enum class Busy { Import, Run, Save };

// The main window's file dialogs.
FileDialogs nativeFileDialogs(QWidget* parent);

} // namespace controls
