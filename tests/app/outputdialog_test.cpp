#include "lexiphon/app/ui/outputdialog.h"
#include "lexiphon/settings/settingsstore.h"
#include "lexiphon/settings/settingvalues.h"
#include "tests/app/form1_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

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
