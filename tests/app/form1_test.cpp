#include "platform/prompts/prompts.h"
#include "platform/registry/registry.h"
#include "tests/app/form1_fixture.h"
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
    EXPECT_EQ(named<QListWidget>(&form, "List1")->count(), 0);
    EXPECT_EQ(core.words().nextid(), 1);
    EXPECT_EQ(named<QLineEdit>(&form, "Text7")->text(), home.file("output"));
    // Design values on a first start.
    EXPECT_EQ(named<QLineEdit>(&form, "Text8")->text(), QString("25"));
    EXPECT_TRUE(named<QRadioButton>(&form, "Option1")->isChecked());
    EXPECT_TRUE(named<QCheckBox>(&form, "Check9")->isChecked());
    EXPECT_TRUE(named<QCheckBox>(&form, "Check10")->isChecked());
    EXPECT_FALSE(named<QCheckBox>(&form, "Check8")->isChecked());
    // No MemAid.db: the two memory-aid boxes are disabled.
    EXPECT_FALSE(named<QCheckBox>(&form, "Check11")->isEnabled());
    EXPECT_FALSE(named<QCheckBox>(&form, "Check12")->isEnabled());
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
        ASSERT_TRUE(succeeded(db.open(home.file("word.db"))));
        WordRecord r;
        r.word = "apple";
        r.mean = QString::fromUtf8("苹果");
        db.append(r, false);
    }
    ScriptedPrompts prompts;
    AppCore core(registry, prompts, home.path(), AppCore::Front::Window);
    Form1 form(core);
    ASSERT_TRUE(form.startup());
    EXPECT_TRUE(named<QRadioButton>(&form, "Option2")->isChecked());
    ASSERT_EQ(named<QListWidget>(&form, "List1")->count(), 1);
    EXPECT_EQ(named<QListWidget>(&form, "List1")->item(0)->text(), QString::fromUtf8("1  苹果"));
    EXPECT_FALSE(named<QCheckBox>(&form, "Check9")->isChecked());
    EXPECT_FALSE(named<QCheckBox>(&form, "Check10")->isEnabled());
    EXPECT_EQ(named<QLineEdit>(&form, "Text8")->text(), QString("1"));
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
        core.words().append(r, false);
        r.word = "pear";
        core.words().append(r, false);
        form.wordList().listword();
        named<QListWidget>(&form, "List1")->item(1)->setSelected(true);
        named<QCheckBox>(&form, "Check1")->setChecked(false);
        named<QCheckBox>(&form, "Check4")->setChecked(false);
        named<QLineEdit>(&form, "Text8")->setText("7");
        named<QRadioButton>(&form, "Option2")->setChecked(true);
        form.close();
        EXPECT_EQ(core.words().record(2)->selected, 1);
        EXPECT_EQ(core.words().record(1)->selected, 0);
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
    // Read after every tick of the fade timer, behind the window's own handler.
    QList<int> levels{form.alphalevel()};
    QEventLoop loop;
    auto* fade = form.findChild<QTimer*>("Timer1");
    ASSERT_NE(fade, nullptr);
    QObject::connect(fade, &QTimer::timeout, &loop, [&] {
        levels << form.alphalevel();
        if (form.alphalevel() == 255) {
            loop.quit();
        }
    });
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(levels, (QList<int>{150, 170, 190, 210, 230, 250, 255}));
}
