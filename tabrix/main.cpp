/*
 * Starts the index-maker window. Command-line options are answered before any Qt object exists.
 * Then the icon and Chinese translations are set, a Registry and message-box prompts are made and
 * shared with Form1, and the window is shown. The application quits once the window reports a
 * finished run.
 */
#include "platform/denormals/denormals.h"
#include "platform/prompts/ui/messageboxprompts.h"
#include "platform/prompts/ui/translations.h"
#include "platform/registry/registry.h"
#include "platform/version/version.h"
#include "platform/widgets/programicon.h"
#include "tabrix/ui/form1.h"

#include <QApplication>

namespace {

const char* const kHelp =
    "Usage: tabrix [--help] [--version]\n"
    "Builds a voice index file from a folder of recordings, so that Lexiphon\n"
    "speaks words with real voices.\n"
    "\n"
    "Options:\n"
    "  -h, --help     show this help and exit\n"
    "  --version      show the version and exit\n"
    "\n"
    "The window needs a display.\n";

} // namespace

int main(int argc, char** argv) {
    denormals::flushToZero(); // before any thread starts: they inherit it
    // A value means the command line was already answered (help or version), and that value is the
    // exit code. It is returned before QApplication is made, so these options need no display.
    if (const auto code = version::answerCommandLine(argc, argv, "tabrix", kHelp)) {
        return *code;
    }
    QApplication app(argc, argv);
    widgets::setProgramIcon(app, "tabrix");
    installChineseQtTranslations(app);
    Registry registry;
    MessageBoxPrompts prompts;
    tabrix::Form1 window(prompts, registry);
    prompts.setParent(&window);
    // Queued, so the quit runs only after Form1::makeIndex has returned from the click that
    // emitted finished.
    QObject::connect(&window, &tabrix::Form1::finished, &app, &QApplication::quit,
                     Qt::QueuedConnection);
    window.show();
    return app.exec();
}
