/*
 * Starts the example manager: answers the help and version options on the command line without a
 * window, otherwise builds the application, its message prompts and clip player, and opens the
 * window on the lessons view, or on the sentence view when an argument asks for it. Ends with 1
 * when the window cannot start, else with the event loop's exit code.
 */
#include "lexiphon/examples/examplemanager.h"
#include "phrasebox/ui/phraseboxwindow.h"
#include "platform/denormals/denormals.h"
#include "platform/folders/folders.h"
#include "platform/media/deviceclipplayer.h"
#include "platform/prompts/ui/messageboxprompts.h"
#include "platform/prompts/ui/translations.h"
#include "platform/version/version.h"
#include "platform/widgets/programicon.h"

#include <QApplication>

namespace {

const char* const kHelp = "Usage: phrasebox [--help] [--version]\n"
                          "The example manager: builds the example database sample.db from lesson\n"
                          "recordings with LRC files, and finds, edits and deletes its sentences.\n"
                          "\n"
                          "Options:\n"
                          "  -h, --help     show this help and exit\n"
                          "  --version      show the version and exit\n"
                          "\n"
                          "The window needs a display.\n";

} // namespace

int main(int argc, char** argv) {
    denormals::flushToZero(); // before any thread starts: they inherit it
    // A code means the option was answered, and the program ends before any QApplication exists.
    if (const auto code = version::answerCommandLine(argc, argv, "phrasebox", kHelp)) {
        return *code;
    }
    QApplication app(argc, argv);
    widgets::setProgramIcon(app, "phrasebox");
    QApplication::setApplicationName(QStringLiteral("phrasebox"));
    installChineseQtTranslations(app);
    MessageBoxPrompts prompts;
    // Declared before the window that gets it by pointer, so the window is destroyed first.
    media::DeviceClipPlayer player;
    phrasebox::PhraseBoxWindow window(folders::programFolder(), prompts, &player);
    prompts.setParent(&window);
    // Lexiphon's "M" button asks for the search by sentence.
    const bool bySentence = app.arguments().mid(1).contains(examples::kManageByExample);
    if (!window.start(bySentence ? phrasebox::PhraseBoxWindow::View::Sentences
                                 : phrasebox::PhraseBoxWindow::View::Lessons)) {
        // The window is never shown when its start fails.
        return 1;
    }
    window.show();
    return app.exec();
}
