#include "lexiphon/app/ui/outputdialog.h"
#include "lexiphon/settings/settingsstore.h"
#include "lexiphon/settings/settingvalues.h"
#include "tests/ankideck/apkgreader.h"
#include "tests/app/form1_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

class OutputSettings : public Form1Fixture {
  protected:
    OutputDialog* open() {
        named<QPushButton>(form.get(), "Command21")->click();
        return form->findChild<OutputDialog*>("FormOutput");
    }
    QString stored(const char* value) const {
        return core->store().readreg(QLatin1String(value)).value_or(QStringLiteral("<missing>"));
    }
};

struct SetCase {
    const char* control;
    const char* value;
    const char* entered; // a line box's text, a list's position, "1"/"0" for a check box
    const char* setText; // what `lexiphon-cli set VALUE TEXT` is given for the same choice
};

const SetCase kSetCases[] = {
    {"Combo1", "LrcEncoding", "1", "UTF-8"},
    {"Check3", "Playlist", "1", "1"},
    {"Check4", "NumberFiles", "1", "1"},
    {"Check5", "Id3Tags", "0", "0"},
    {"Text2", "Album", "Unit 1 词汇", "Unit 1 词汇"},
};

} // namespace

TEST_F(OutputSettings, OkStoresEachValueAsTheCommandLineSetDoes) {
    start(fruits());
    OutputDialog* d = open();
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(d->isVisible());
    for (const SetCase& c : kSetCases) {
        enter(d, c.control, QString::fromUtf8(c.entered));
    }
    named<QCheckBox>(d, "Check1")->setChecked(true);
    named<QCheckBox>(d, "Check2")->setChecked(true);
    const QString folder = home.file("lessons");
    named<QLineEdit>(d, "Text1")->setText(folder);
    named<QPushButton>(d, "Command1")->click();
    EXPECT_FALSE(d->isVisible());

    // The same choices through the command line's store, in a registry of its own.
    TestHome other;
    Registry cliRegistry(other.registryPath());
    SettingsStore cli(cliRegistry);
    QList<SetCase> all(std::begin(kSetCases), std::end(kSetCases));
    all.append({"", "Subtitles", "", "srt,vtt"});
    all.append({"", "OutputDir", "", ""});
    for (const SetCase& c : all) {
        const QString text =
            c.value == QLatin1String("OutputDir") ? folder : QString::fromUtf8(c.setText);
        ASSERT_TRUE(storeAsControl(cli, QLatin1String(c.value), text).ok) << c.value;
        EXPECT_EQ(stored(c.value), cli.readreg(QLatin1String(c.value)).value_or("<missing>"))
            << c.value;
    }
    // The run takes them at once, and the main window shows the folder.
    EXPECT_EQ(core->settings().Subtitles, "srt,vtt");
    EXPECT_EQ(core->settings().LrcEncoding, "UTF-8");
    EXPECT_FALSE(core->settings().Id3Tags);
    EXPECT_EQ(core->settings().Album, QString::fromUtf8("Unit 1 词汇"));
    EXPECT_EQ(named<QLineEdit>(form.get(), "Text7")->text(), folder);
}

TEST_F(OutputSettings, OpensWithTheStoreAndItsCloseBoxDropsTheEdits) {
    start(fruits(), {{"Subtitles", "vtt"}, {"LrcEncoding", "UTF-8"}, {"Album", "Book 2"}});
    OutputDialog* d = open();
    EXPECT_FALSE(named<QCheckBox>(d, "Check1")->isChecked());
    EXPECT_TRUE(named<QCheckBox>(d, "Check2")->isChecked());
    EXPECT_EQ(named<QComboBox>(d, "Combo1")->currentText(), "UTF-8");
    EXPECT_EQ(named<QLineEdit>(d, "Text2")->text(), "Book 2");
    EXPECT_EQ(named<QLineEdit>(d, "Text1")->text(), core->defaultOutputFolder());

    named<QCheckBox>(d, "Check2")->setChecked(false);
    named<QLineEdit>(d, "Text2")->setText("changed");
    QPointer<OutputDialog> old = d;
    d->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(stored("Subtitles"), "vtt");
    EXPECT_EQ(stored("Album"), "Book 2");
    d = open();
    EXPECT_TRUE(named<QCheckBox>(d, "Check2")->isChecked());
    EXPECT_EQ(named<QLineEdit>(d, "Text2")->text(), "Book 2");
}

TEST_F(OutputSettings, TheDefaultFolderIsKeptAsNoChoice) {
    start(fruits());
    OutputDialog* d = open();
    named<QCheckBox>(d, "Check3")->setChecked(true);
    named<QPushButton>(d, "Command1")->click();
    EXPECT_EQ(stored("Playlist"), "1");
    // The folder shown was the default one: nothing is stored for it, so it
    // keeps following the program folder.
    EXPECT_EQ(stored("OutputDir"), "<missing>");
}

// "导出 Anki 卡组…" writes the deck of the run's words where the file dialog
// says, with progress and the count in the dialog; the main window's close
// box during an export asks, and stops it without a deck.
TEST_F(OutputSettings, ExportsTheDeckOfTheRunsWordsAndStopsWhenTheWindowCloses) {
    start(fruits(), {{"WordSelect", "1"}});
    OutputDialog* d = open();
    const QString deck = home.file("fruit.apkg");
    QString proposed;
    d->fileDialogs().save = [&](const QString&, const QString&, const QString& name) {
        proposed = name;
        return deck.chopped(5); // the extension is added
    };
    named<QLineEdit>(d, "Text3")->setText(QStringLiteral("水果 Fruit"));
    bool ended = false;
    QObject::connect(d, &OutputDialog::exportFinished, [&] { ended = true; });
    named<QPushButton>(d, "Command4")->click();
    ASSERT_TRUE(d->exporting());
    EXPECT_EQ(named<QPushButton>(d, "Command4")->text(), QStringLiteral("停止导出"));
    // "Do!" meanwhile says, every time, that the export is on, and starts nothing.
    for (int press = 0; press < 2; ++press) {
        form->doClicked();
        EXPECT_FALSE(form->generating());
    }
    ASSERT_EQ(prompts.records().size(), 2);
    for (const auto& said : prompts.records()) {
        EXPECT_EQ(said.text, QStringLiteral("Anki 卡组正在导出，请等它结束后再按 Do!。"));
    }
    prompts.clear();
    for (QDeadlineTimer limit(std::chrono::minutes(2)); !ended && !limit.hasExpired();) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    }
    ASSERT_TRUE(ended);
    EXPECT_EQ(proposed, core->defaultOutputFolder() + QStringLiteral("/水果 Fruit.apkg"));
    EXPECT_EQ(named<QLabel>(d, "Label1")->text(), QStringLiteral("已导出 4 个单词（4 个声音）"));
    EXPECT_TRUE(prompts.records().isEmpty());
    QTemporaryDir scratch;
    const ApkgContents read = readApkg(deck, scratch.path());
    ASSERT_TRUE(read.error.isEmpty()) << read.error.toStdString();
    QStringList words;
    for (const ApkgNote& n : read.notes) {
        words << n.fields.value(0);
    }
    EXPECT_EQ(words, (QStringList{"pear", "apple", "cherry", "banana"}));
    EXPECT_TRUE(QJsonDocument(read.decks).toJson().contains("水果 Fruit"));

    // Again, closing the main window in the middle: asked, stopped, no deck.
    ASSERT_TRUE(QFile::remove(deck));
    named<QPushButton>(d, "Command4")->click();
    ASSERT_TRUE(d->exporting());
    prompts.queueAnswer(true);
    form->close();
    EXPECT_FALSE(d->exporting());
    EXPECT_FALSE(QFileInfo::exists(deck));
    EXPECT_EQ(named<QLabel>(d, "Label1")->text(), QStringLiteral("导出已停止，未写入卡组"));
}

TEST_F(OutputSettings, NothingToExportIsSaidAndNoFileWritten) {
    start({});
    OutputDialog* d = open();
    const QString deck = home.file("empty.apkg");
    d->fileDialogs().save = [&](const QString&, const QString&, const QString&) { return deck; };
    named<QPushButton>(d, "Command4")->click();
    EXPECT_FALSE(d->exporting());
    ASSERT_EQ(prompts.records().size(), 1);
    EXPECT_TRUE(prompts.records()[0].text.startsWith(QStringLiteral("无法导出 Anki 卡组：")))
        << prompts.records()[0].text.toStdString();
    EXPECT_FALSE(QFileInfo::exists(deck));
}
