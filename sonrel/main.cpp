/*
 * Starts Sonrel. It answers --help and --version without a window and makes sure only one copy
 * runs. It then builds the main window over the registry, the installed voices and message-box
 * prompts, and runs the event loop until the window signals that it has finished. The add-voice
 * dialog's sound output and recorder are handed over as factories, so the devices are made only
 * when the window creates that dialog.
 */
#include "platform/denormals/denormals.h"
#include "platform/folders/folders.h"
#include "platform/media/deviceoutput.h"
#include "platform/media/devicerecorder.h"
#include "platform/prompts/ui/messageboxprompts.h"
#include "platform/prompts/ui/translations.h"
#include "platform/registry/registry.h"
#include "platform/speech/voices.h"
#include "platform/version/version.h"
#include "platform/widgets/programicon.h"
#include "sonrel/ui/form1.h"
#include "sonrel/ui/singleinstance.h"

#include <QApplication>
#include <cstdio>

namespace {

const char* const kHelp =
    "Usage: sonrel [--help] [--version]\n"
    "The speech engine's settings: the default voice and rate, the voices of\n"
    "dialogs, the voice index files and their check and repair.\n"
    "\n"
    "Options:\n"
    "  -h, --help     show this help and exit\n"
    "  --version      show the version and exit\n"
    "\n"
    "Only one copy runs at a time; a second start brings the first one's window\n"
    "to the front. The window needs a display.\n";

} // namespace

int main(int argc, char** argv) {
    denormals::flushToZero(); // before any thread starts: they inherit it
    // A returned code means the command line has been handled, and the program ends with that code
    // before any window exists.
    if (const auto code = version::answerCommandLine(argc, argv, "sonrel", kHelp)) {
        return *code;
    }
    QApplication app(argc, argv);
    widgets::setProgramIcon(app, "sonrel");
    QApplication::setApplicationName(QStringLiteral("sonrel"));
    installChineseQtTranslations(app);

    // One copy at a time: a second start brings the first one's window forward.
    sonrel::SingleInstance instance;
    // When the claim fails, a copy that could be raised makes this start exit with 0; otherwise
    // the reason is printed and the exit code is 1.
    if (const Status claimed = instance.claim(); !claimed) {
        if (instance.raiseRunningCopy()) {
            std::fprintf(stderr, "sonrel: already running: its window was brought to the front\n");
            return 0;
        }
        std::fprintf(stderr, "sonrel: %s\n", qPrintable(claimed.error()));
        return 1;
    }

    Registry registry;
    MessageBoxPrompts prompts;
    sonrel::Form1 window(prompts, registry, speech::installedVoices());
    prompts.setParent(&window);
    window.setAddVoiceNeeds({[] { return std::make_unique<media::DeviceSoundOutput>(); },
                             folders::programFolder(),
                             [] { return std::make_unique<media::DeviceRecorder>(); }});
    // A second start reaches the running copy through raiseRequested, and the window restores
    // itself and comes to the front.
    QObject::connect(&instance, &sonrel::SingleInstance::raiseRequested, &window, [&window] {
        window.bringToFront();
        std::fprintf(stderr, "sonrel: brought to the front by a second start\n");
    });
    // Queued, so quit runs only after closeEvent has returned and the close has completed.
    QObject::connect(&window, &sonrel::Form1::finished, &app, &QApplication::quit,
                     Qt::QueuedConnection);
    window.show();
    return app.exec();
}
