#include "lexiphon/examples/examplemanager.h"
#include "phrasebox/ui/phraseboxwindow.h"
#include "platform/folders/folders.h"
#include "platform/media/deviceclipplayer.h"
#include "platform/prompts/ui/messageboxprompts.h"
#include "platform/prompts/ui/translations.h"
#include "platform/version/version.h"

#include <QApplication>

int main(int argc, char** argv) {
    if (const auto code = version::answerVersion(argc, argv, "phrasebox")) {
        return *code;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("phrasebox"));
    installChineseQtTranslations(app);
    MessageBoxPrompts prompts;
    media::DeviceClipPlayer player;
    phrasebox::PhraseBoxWindow window(folders::programFolder(), prompts, &player);
    prompts.setParent(&window);
    // Lexiphon's "M" button asks for the search by sentence.
    const bool bySentence = app.arguments().mid(1).contains(examples::kManageByExample);
    if (!window.start(bySentence ? phrasebox::PhraseBoxWindow::View::Sentences
                                 : phrasebox::PhraseBoxWindow::View::Lessons)) {
        return 1;
    }
    window.show();
    return app.exec();
}
