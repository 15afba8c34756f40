/*
 * Starts the windowed program. It answers --help and --version before Qt starts, then builds the
 * application, parses the remaining arguments, and connects the registry, message-box prompts,
 * core and main form. It then centres and shows the window and runs the event loop. A FILE
 * argument is offered for import only once the loop is running, and an environment switch installs
 * a filter that ends the loop after the first paint.
 */
#include "lexiphon/app/appcore.h"
#include "lexiphon/app/commandline.h"
#include "lexiphon/app/ui/form1.h"
#include "platform/denormals/denormals.h"
#include "platform/folders/folders.h"
#include "platform/media/deviceclipplayer.h"
#include "platform/media/deviceoutput.h"
#include "platform/prompts/ui/messageboxprompts.h"
#include "platform/prompts/ui/translations.h"
#include "platform/registry/registry.h"
#include "platform/version/version.h"
#include "platform/widgets/programicon.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QTimer>
#include <cstdio>
#include <cstring>

namespace {

// Its first line is also printed as the usage line after an argument error.
const char* const kHelp =
    "Usage: lexiphon [--help] [--version] [--] [FILE]\n"
    "Keeps a vocabulary list (word, Chinese meaning, example sentence, recordings)\n"
    "and turns it into MP3 files in which every word is spoken, spelled, repeated,\n"
    "explained in Chinese and illustrated by its example, with LRC lyric files.\n"
    "\n"
    "Options:\n"
    "  -h, --help     show this help and exit\n"
    "  --version      show the version and exit\n"
    "\n"
    "FILE, a word list (TXT, GDS, CSV, TSV or Anki notes as text, as the file\n"
    "manager hands it), is offered for import once the window is open. A FILE\n"
    "whose name starts with \"-\" is given after \"--\" (or as ./-list.txt).\n"
    "\n"
    "The window needs a display. lexiphon-cli does the same work without one.\n";

// With LEXIPHON_EXIT_AFTER_PAINT=1 the program quits once the window has
// painted for the first time (the startup benchmark times launch to exit).
class QuitAfterFirstPaint : public QObject {
  public:
    // Parented to the window, so the filter is deleted together with it.
    explicit QuitAfterFirstPaint(QWidget& window) : QObject(&window), window_(window) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const auto* widget = qobject_cast<QWidget*>(watched);
        // Only paints of widgets inside this window count; other top-level windows such as dialogs
        // are ignored.
        if (event->type() == QEvent::Paint && widget && widget->window() == &window_) {
            // Removed at the first matching paint, so later paints in the same pass queue no
            // further exits.
            qApp->removeEventFilter(this);
            // Queued: the rest of the window paints in the same pass first. The
            // loop ends without closing the window, so nothing is stored.
            QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        }
        // The paint is always passed on; the filter never consumes it.
        return QObject::eventFilter(watched, event);
    }

  private:
    QWidget& window_;
};

} // namespace

int main(int argc, char** argv) {
    denormals::flushToZero(); // before any thread starts: they inherit it
    // Runs before QApplication is built, so help and version answers need no window system.
    if (const auto code = version::answerCommandLine(argc, argv, "lexiphon", kHelp)) {
        return *code;
    }
    QApplication app(argc, argv);
    // Qt has taken its own options (-platform, -style, ...) out of the list.
    const WindowArguments arguments = parseWindowArguments(app.arguments().mid(1));
    if (!arguments.error.isEmpty()) {
        // Prints the error, then kHelp up to its first newline (strcspn gives that length to
        // %.*s), and exits with status 2.
        std::fprintf(stderr, "lexiphon: %s\n%.*s\nlexiphon --help describes it.\n",
                     qUtf8Printable(arguments.error), static_cast<int>(std::strcspn(kHelp, "\n")),
                     kHelp);
        return 2;
    }
    widgets::setProgramIcon(app, "lexiphon");
    QApplication::setApplicationName("lexiphon");
    installChineseQtTranslations(app);
    Registry registry;
    MessageBoxPrompts prompts;
    AppCore core(registry, prompts, folders::programFolder(), AppCore::Front::Window,
                 std::make_unique<media::DeviceSoundOutput>());
    Form1 form(core);
    form.setClipPlayer(std::make_unique<media::DeviceClipPlayer>());
    prompts.setParent(&form);
    // A failed startup exits with 1 before the window is ever shown.
    if (!form.startup()) {
        return 1;
    }
    // Places the form's centre on the centre of its screen's available area, which leaves out
    // areas such as taskbars.
    form.move(form.screen()->availableGeometry().center() - form.rect().center());
    if (qEnvironmentVariableIntValue("LEXIPHON_EXIT_AFTER_PAINT") == 1) {
        app.installEventFilter(new QuitAfterFirstPaint(form));
    }
    form.show();
    if (!arguments.file.isEmpty()) {
        // Queued with a zero delay, so the import offer runs inside the event loop after the
        // window is shown. The file name is captured by value.
        QTimer::singleShot(0, &form, [&form, file = arguments.file] { form.offerImport(file); });
    }
    return app.exec();
}
