#include "platform/prompts/ui/messageboxprompts.h"
#include "platform/prompts/ui/translations.h"
#include "platform/registry/registry.h"
#include "platform/version/version.h"
#include "tabrix/ui/form1.h"

#include <QApplication>

int main(int argc, char** argv) {
    if (const auto code = version::answerVersion(argc, argv, "tabrix")) {
        return *code;
    }
    QApplication app(argc, argv);
    installChineseQtTranslations(app);
    Registry registry;
    MessageBoxPrompts prompts;
    tabrix::Form1 window(prompts, registry);
    prompts.setParent(&window);
    QObject::connect(&window, &tabrix::Form1::finished, &app, &QApplication::quit,
                     Qt::QueuedConnection);
    window.show();
    return app.exec();
}
