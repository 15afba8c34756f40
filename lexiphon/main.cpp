#include "lexiphon/wordstore/ui/form1.h"
#include "platform/prompts/ui/messageboxprompts.h"
#include "platform/registry/registry.h"

#include <QApplication>
#include <QScreen>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("lexiphon");
    Registry registry;
    MessageBoxPrompts prompts;
    Form1 form(registry, prompts);
    prompts.setParent(&form);
    if (!form.startup()) {
        return 1;
    }
    form.move(form.screen()->availableGeometry().center() - form.rect().center());
    form.show();
    return app.exec();
}
