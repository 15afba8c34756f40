#include "lexiphon/app/appcore.h"
#include "lexiphon/app/ui/form1.h"
#include "platform/folders/folders.h"
#include "platform/media/deviceclipplayer.h"
#include "platform/media/deviceoutput.h"
#include "platform/prompts/ui/messageboxprompts.h"
#include "platform/prompts/ui/translations.h"
#include "platform/registry/registry.h"
#include "platform/version/version.h"

#include <QApplication>
#include <QScreen>

int main(int argc, char** argv) {
    if (const auto code = version::answerVersion(argc, argv, "lexiphon")) {
        return *code;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName("lexiphon");
    installChineseQtTranslations(app);
    Registry registry;
    MessageBoxPrompts prompts;
    AppCore core(registry, prompts, folders::programFolder(), AppCore::Front::Window,
                 std::make_unique<media::DeviceSoundOutput>());
    Form1 form(core);
    form.setClipPlayer(std::make_unique<media::DeviceClipPlayer>());
    prompts.setParent(&form);
    if (!form.startup()) {
        return 1;
    }
    form.move(form.screen()->availableGeometry().center() - form.rect().center());
    form.show();
    return app.exec();
}
