#include "lexiphon/app/ui/form1.h"
#include "platform/folders/folders.h"
#include "platform/prompts/prompts.h"
#include "platform/registry/registry.h"
#include "tests/support/testenv.h"

#include <QCheckBox>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {
const QString kKey = QStringLiteral("Software\\Sonrel\\Lexiphon");
}

TEST(Form1Startup, FreshProgramFolderGetsWorkFoldersAndEmptyDatabase) {
    TestHome home;
    home.addLetters();
    Registry registry(home.registryPath());
    ScriptedPrompts prompts;
    AppCore core(registry, prompts, home.path(), AppCore::Front::Window);
    Form1 form(core);
    ASSERT_TRUE(form.startup());
    EXPECT_TRUE(prompts.records().isEmpty());
    EXPECT_TRUE(QFileInfo(home.file("tmp")).isDir());
    EXPECT_TRUE(QFileInfo(home.file("output")).isDir());
    EXPECT_TRUE(QFileInfo(home.file("word.db")).isFile());
    EXPECT_EQ(form.List1->count(), 0);
    EXPECT_EQ(form.worddb().nextid(), 1);
    EXPECT_EQ(form.Text7->text(), home.file("output"));
    // Design values on a first start.
    EXPECT_EQ(form.Text8->text(), QString("25"));
    EXPECT_TRUE(form.Option1->isChecked());
    EXPECT_TRUE(form.Check9->isChecked());
    EXPECT_TRUE(form.Check10->isChecked());
    EXPECT_FALSE(form.Check8->isChecked());
    // No MemAid.db: the two memory-aid boxes are disabled.
    EXPECT_FALSE(form.Check11->isEnabled());
    EXPECT_FALSE(form.Check12->isEnabled());
    EXPECT_EQ(form.windowTitle(), QString("Lexiphon  (ver 3.0)"));
}

TEST(Form1Startup, MissingLetterFolderEndsTheProgramWithTheMessage) {
    TestHome home;
    Registry registry(home.registryPath());
    ScriptedPrompts prompts;
    AppCore core(registry, prompts, home.path(), AppCore::Front::Window);
    Form1 form(core);
    EXPECT_FALSE(form.startup());
    ASSERT_EQ(prompts.records().size(), 1);
    EXPECT_EQ(prompts.records()[0].title, QString("Error"));
    EXPECT_EQ(prompts.records()[0].text,
              "Can't find lame or subdir /letter in " + QDir(home.path()).absolutePath());
    EXPECT_FALSE(QFileInfo(home.file("word.db")).exists());
}

TEST(Form1Startup, StoredSettingsFillTheControlsAndListShowsMeanings) {
    TestHome home;
    home.addLetters();
    Registry registry(home.registryPath());
    registry.writeText(kKey, "DispMode", "2");
    registry.writeText(kKey, "DispMouse", "0");
    registry.writeText(kKey, "MergeNum", "0");
    {
        WordDb db("seed");
        QString error;
        ASSERT_TRUE(db.open(home.file("word.db"), &error));
        WordRecord r;
        r.word = "apple";
        r.mean = QString::fromUtf8("苹果");
        db.append(r, false);
    }
    ScriptedPrompts prompts;
    AppCore core(registry, prompts, home.path(), AppCore::Front::Window);
    Form1 form(core);
    ASSERT_TRUE(form.startup());
    EXPECT_TRUE(form.Option2->isChecked());
    ASSERT_EQ(form.List1->count(), 1);
    EXPECT_EQ(form.List1->item(0)->text(), QString::fromUtf8("1  苹果"));
    EXPECT_FALSE(form.Check9->isChecked());
    EXPECT_FALSE(form.Check10->isEnabled());
    EXPECT_EQ(form.Text8->text(), QString("1"));
    EXPECT_TRUE(prompts.records().isEmpty());
}

TEST(Form1Shutdown, StoresTheEightValuesAndTheMarks) {
    TestHome home;
    home.addLetters();
    Registry registry(home.registryPath());
    registry.writeText(kKey, "WordSelect", "2");
    ScriptedPrompts prompts;
    {
        AppCore core(registry, prompts, home.path(), AppCore::Front::Window);
        Form1 form(core);
        ASSERT_TRUE(form.startup());
        WordRecord r;
        r.word = "apple";
        form.worddb().append(r, false);
        r.word = "pear";
        form.worddb().append(r, false);
        form.listword();
        form.List1->item(1)->setSelected(true);
        form.Check1->setChecked(false);
        form.Check4->setChecked(false);
        form.Text8->setText("7");
        form.Option2->setChecked(true);
        form.close();
        EXPECT_EQ(form.worddb().record(2)->selected, 1);
        EXPECT_EQ(form.worddb().record(1)->selected, 0);
    }
    const QList<QPair<const char*, const char*>> expected = {
        {"Spell", "0"}, {"MemAid", "1"}, {"MemRoot", "1"},  {"Sample", "1"},
        {"Mean", "1"},  {"WLC", "0"},    {"MergeNum", "7"}, {"DispMode", "2"}};
    for (const auto& [name, value] : expected) {
        EXPECT_EQ(registry.readText(kKey, name).value_or("<missing>"), QString(value)) << name;
    }
}

TEST(Form1Startup, UnreadableWordDatabaseIsReportedAndKept) {
    TestHome home;
    home.addLetters();
    QFile junk(home.file("word.db"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(2048, 'z'));
    junk.close();
    Registry registry(home.registryPath());
    ScriptedPrompts prompts;
    AppCore core(registry, prompts, home.path(), AppCore::Front::Window);
    Form1 form(core);
    EXPECT_FALSE(form.startup());
    ASSERT_EQ(prompts.messages().size(), 1);
    EXPECT_TRUE(prompts.messages()[0].contains(home.file("word.db")));
    EXPECT_EQ(QFileInfo(home.file("word.db")).size(), 2048);
}

TEST(Form1Startup, FadesInFrom150ToOpaqueInSixTicks) {
    TestHome home;
    home.addLetters();
    Registry registry(home.registryPath());
    ScriptedPrompts prompts;
    AppCore core(registry, prompts, home.path(), AppCore::Front::Window);
    Form1 form(core);
    ASSERT_TRUE(form.startup());
    EXPECT_EQ(form.alphalevel(), 150);
    QList<int> levels;
    QEventLoop loop;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (levels.isEmpty() || levels.last() != form.alphalevel()) {
            levels << form.alphalevel();
        }
        if (form.alphalevel() == 255) {
            loop.quit();
        }
    });
    probe.start(5);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(levels, (QList<int>{150, 170, 190, 210, 230, 250, 255}));
}
