// Lexiphon's main window on an X server when the word list stops being
// readable under it (another program dropped its table): "Load" says why in
// a message box, stores nothing and keeps the list it shows.
#include "lexiphon/app/appcore.h"
#include "lexiphon/app/ui/form1.h"
#include "platform/prompts/ui/messageboxprompts.h"
#include "platform/registry/registry.h"
#include "platform/sqlite/sqlite.h"
#include "platform/textcodec/textcodec.h"
#include "tests/e2e/e2e_support.h"
#include "tests/support/testenv.h"

#include <QApplication>
#include <QListWidget>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace {

QStringList lines(QListWidget* list) {
    QStringList out;
    for (int row = 0; row < list->count(); ++row) {
        out << list->item(row)->text();
    }
    return out;
}

} // namespace

TEST(LexiphonUnreadableE2E, ALoadOnAListThatCannotBeReadSaysWhyAndKeepsTheList) {
    TestHome home;
    home.addLetters();
    Registry registry(home.registryPath());
    const QString words = home.file("words.txt");
    ASSERT_TRUE(
        textcodec::writeTextFile(words, QString::fromUtf8("apple=n. 苹果\r\nsun=n. 太阳\r\n")));
    MessageBoxPrompts prompts;
    AppCore core(registry, prompts, home.path(), AppCore::Front::Window);
    Form1 form(core);
    prompts.setParent(&form);
    ASSERT_TRUE(form.startup());
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    auto* list = e2e::control<QListWidget>(&form, "List1");
    form.fileDialogs().open = [&words](const QString&, const QString&, const QString&) {
        return words;
    };
    {
        const e2e::ModalAnswerer first(true);
        e2e::click(&form, "Command6");
        ASSERT_TRUE(e2e::waitUntil([&] { return list->count() == 2; }));
        ASSERT_TRUE(e2e::waitUntil([&] { return e2e::control(&form, "Command6")->isEnabled(); }));
    }
    const QStringList shown = lines(list);

    {
        sqlite::Connection other("other");
        ASSERT_TRUE(succeeded(other.open(home.file("word.db"))));
        ASSERT_TRUE(succeeded(sqlite::exec(other.database(), "DROP TABLE word")));
    }
    // A picture of the box before it is answered, for $LEXIPHON_E2E_SHOTS: its
    // timer starts first, so it runs first when both are due.
    QTimer boxShot;
    QObject::connect(&boxShot, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            box != nullptr && box->isVisible()) {
            e2e::shot(box, "unreadable-list-box");
            boxShot.stop();
        }
    });
    boxShot.start(10);
    e2e::ModalAnswerer answers(true);
    e2e::click(&form, "Command6");
    ASSERT_TRUE(answers.waitForText(QString::fromUtf8("无法读取单词表：")));
    ASSERT_EQ(answers.seen().size(), 1) << answers.texts().join('\n').toStdString();
    EXPECT_TRUE(answers.seen().last().text.contains("no such table"))
        << answers.seen().last().text.toStdString();
    ASSERT_TRUE(e2e::waitUntil([&] { return e2e::control(&form, "Command6")->isEnabled(); }));
    EXPECT_EQ(lines(list), shown);
    e2e::shot(&form, "unreadable-list-window");
}
