// Lexiphon's "Load" on an X server with the lists a learner brings: a
// spreadsheet's tab-delimited text fills the list by its columns, and a FIFO
// is refused in a box that says what it is, the list left as it was.
#include "lexiphon/app/appcore.h"
#include "lexiphon/app/ui/form1.h"
#include "platform/prompts/ui/messageboxprompts.h"
#include "platform/registry/registry.h"
#include "platform/textcodec/textcodec.h"
#include "tests/e2e/e2e_support.h"
#include "tests/support/testenv.h"

#include <QApplication>
#include <QFile>
#include <QListWidget>
#include <QMessageBox>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

QStringList lines(QListWidget* list) {
    QStringList out;
    for (int row = 0; row < list->count(); ++row) {
        out << list->item(row)->text();
    }
    return out;
}

// With $LEXIPHON_E2E_SHOTS naming a folder, the whole screen as NAME.png
// (message boxes included).
void screen(const QString& name) {
    const QString folder = qEnvironmentVariable("LEXIPHON_E2E_SHOTS");
    if (!folder.isEmpty()) {
        QProcess::execute("/usr/bin/import", {"-window", "root", folder + "/" + name + ".png"});
    }
}

} // namespace

TEST(LexiphonLoadE2E, ATabDelimitedTxtFillsTheListAndAFifoIsRefused) {
    TestHome home;
    home.addLetters();
    Registry registry(home.registryPath());
    const QString tab = home.file("unit 1.txt");
    writeFileContents(tab, textcodec::toGbk(QString::fromUtf8("单词\t词意\t例句\r\n"
                                                              "apple\t苹果\tAn apple a day.\r\n"
                                                              "bread\t面包, 白的\t\r\n")));
    const QString fifo = home.file("list.txt");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    MessageBoxPrompts prompts;
    AppCore core(registry, prompts, home.path(), AppCore::Front::Window);
    Form1 form(core);
    prompts.setParent(&form);
    ASSERT_TRUE(form.startup());
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    auto* list = e2e::control<QListWidget>(&form, "List1");

    QString file = tab;
    form.fileDialogs().open = [&file](const QString&, const QString&, const QString&) {
        return file;
    };
    e2e::click(&form, "Command6");
    ASSERT_TRUE(e2e::waitUntil([&] { return list->count() == 2; }));
    ASSERT_TRUE(e2e::waitUntil([&] { return e2e::control(&form, "Command6")->isEnabled(); }));
    EXPECT_EQ(lines(list), (QStringList{"1  apple", "2  bread"}));
    list->setCurrentRow(1);
    QTest::qWait(300);
    screen("load-tab-delimited-txt");

    // The box is looked at while it is shown, then closed as the learner does.
    file = fifo;
    QString said;
    QTimer::singleShot(500, &form, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        said = box->text();
        screen("load-fifo");
        box->accept();
    });
    e2e::click(&form, "Command6");
    EXPECT_EQ(said, QStringLiteral("不是普通文件，不能作为单词文件导入：") + fifo);
    EXPECT_EQ(lines(list), (QStringList{"1  apple", "2  bread"}));
    EXPECT_TRUE(e2e::control(&form, "Command6")->isEnabled());
}
