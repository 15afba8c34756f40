#include "lexiphon/settings/settingsstore.h"
#include "platform/speech/voices.h"
#include "tests/app/form1_fixture.h"

#include "tests/support/wordreads.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>

namespace {

class DoRun : public Form1Fixture {
  protected:
    // Runs the window's events until the run has ended (or a minute passed).
    void waitForRun() {
        if (!form->generating()) {
            return;
        }
        QEventLoop loop;
        QObject::connect(form.get(), &Form1::generationFinished, &loop, &QEventLoop::quit);
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        loop.exec();
        ASSERT_FALSE(form->generating());
    }
    // Runs the window's events until the first group's files are there.
    void waitForFirstGroup() {
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (!outputFiles().filter(".lrc").isEmpty() || !form->generating()) {
                loop.quit();
            }
        });
        poll.start(5);
        loop.exec();
    }
    QStringList outputFiles() const {
        return QDir(home.file("output")).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    // Every MP3 has its lyrics and nothing else is there.
    void expectWholeGroups(const QStringList& files) {
        for (const QString& name : files) {
            EXPECT_TRUE(name.endsWith(".mp3") || name.endsWith(".lrc")) << name.toStdString();
            EXPECT_FALSE(name.startsWith(".")) << name.toStdString();
            const QString other = name.chopped(4) + (name.endsWith(".mp3") ? ".lrc" : ".mp3");
            EXPECT_TRUE(files.contains(other)) << name.toStdString();
        }
    }
    static QList<QPair<QString, QString>> manyWords() {
        QList<QPair<QString, QString>> words;
        for (const char* w : {"ant", "bee", "cow", "doe", "eel", "fox", "gnu", "hen", "jay", "kid",
                              "owl", "pig", "ram", "yak"}) {
            words.append({QString::fromLatin1(w), QString::fromUtf8("n. 动物")});
        }
        return words;
    }
};

} // namespace

// The voices a run speaks with are known from the start, before any run
// driver is made: a stored voice that is not installed gives way to one that is.
TEST_F(DoRun, TheVoicesAreResolvedAtStartupAndNoRunIsOn) {
    start({{"cat", QString::fromUtf8("n. 猫")}}, {{"VOICE1", "No Such Voice"}});
    EXPECT_FALSE(core->runInProgress());
    QStringList installed;
    for (const speech::VoiceToken& v : speech::installedVoices()) {
        installed << v.name;
    }
    EXPECT_TRUE(installed.contains(core->settings().VOICE1))
        << core->settings().VOICE1.toStdString();
}

// A recording cut in half is used as far as it goes: the run says so for the
// word, and its summary counts the word as built with a warning.
TEST_F(DoRun, SummaryCountsTheWordsBuiltWithAWarning) {
    start({{"cat", QString::fromUtf8("n. 猫")}, {"dog", QString::fromUtf8("n. 狗")}},
          {{"Sample", "0"}});
    writeTestWav(home.file("cat.wav"), 1.0);
    writeFileContents(home.file("cat.wav"), fileContents(home.file("cat.wav")).chopped(16000));
    std::optional<WordRecord> cat = readRecord(core->words(), 1);
    ASSERT_TRUE(cat);
    cat->wordsound = home.file("cat.wav");
    ASSERT_TRUE(succeeded(core->words().saverecord(1, *cat)));
    form->doClicked();
    waitForRun();
    EXPECT_TRUE(prompts.messages().contains(home.file("cat.wav") +
                                            " is damaged: 0.50 of 1.00 seconds used"))
        << prompts.messages().join('\n').toStdString();
    EXPECT_TRUE(named<QLabel>(form.get(), "RunSummary")
                    ->toolTip()
                    .contains(QString::fromUtf8("，1 个单词有警告")))
        << named<QLabel>(form.get(), "RunSummary")->toolTip().toStdString();
}

TEST_F(DoRun, EmptyListChangesNothing) {
    start({}, {{"Sequence", "5"}});
    form->doClicked();
    EXPECT_EQ(named<QLabel>(form.get(), "Label8")->text(), QString("(Waiting)"));
    EXPECT_TRUE(QDir(home.file("output")).entryList(QDir::Files).isEmpty());
}

// With the marked (or unmarked) words chosen and none there, "Do!" says so
// and runs nothing; the marks it counts are those the list shows.
TEST_F(DoRun, NoWordOfTheChosenFilterIsSaidAndNothingRuns) {
    start(fruits(), {{"WordSelect", "2"}});
    form->doClicked();
    EXPECT_FALSE(form->generating());
    ASSERT_EQ(prompts.records().size(), 1);
    EXPECT_EQ(prompts.records()[0].title, QString("Do!"));
    EXPECT_TRUE(prompts.records()[0].text.startsWith(QString::fromUtf8("没有选中的单词")))
        << prompts.records()[0].text.toStdString();
    EXPECT_EQ(named<QLabel>(form.get(), "Label8")->text(), QString("(Waiting)"));

    prompts.clear();
    form->wordList().setLineSelected(1, true);
    form->doClicked();
    EXPECT_TRUE(form->generating());
    waitForRun();
    EXPECT_TRUE(prompts.records().isEmpty());
    EXPECT_EQ(outputFiles(), (QStringList{"apple.lrc", "apple.mp3"}));
}

// "打开输出目录" says, naming the folder, when the desktop cannot open it
// (xdg-open ends with a failure, as without a file manager).
TEST_F(DoRun, AFolderTheDesktopCannotOpenIsSaid) {
    start(fruits());
    const QString bin = home.file("bin");
    ASSERT_TRUE(QDir().mkpath(bin));
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", bin.toLocal8Bit() + ":" + path);
    GenerationSummary summary;
    summary.files = {home.file("output/a.mp3")};
    struct Case {
        int exit;
        bool said;
    };
    for (const Case c : {Case{3, true}, Case{0, false}}) {
        const QString ran = home.file(QStringLiteral("ran%1").arg(c.exit));
        writeFileContents(
            bin + "/xdg-open",
            QStringLiteral("#!/bin/sh\n: > '%1'\nexit %2\n").arg(ran).arg(c.exit).toUtf8());
        ASSERT_TRUE(QFile::setPermissions(bin + "/xdg-open",
                                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        prompts.clear();
        form->generation().showRunEnd(summary, home.file("output"));
        named<QPushButton>(form.get(), "Command20")->click();
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (!prompts.records().isEmpty() || QFileInfo::exists(ran)) {
                loop.quit();
            }
        });
        poll.start(10);
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        loop.exec();
        ASSERT_TRUE(QFileInfo::exists(ran)) << c.exit;
        QTimer::singleShot(200, &loop, &QEventLoop::quit);
        loop.exec();
        ASSERT_EQ(prompts.records().size(), c.said ? 1 : 0) << c.exit;
        if (c.said) {
            EXPECT_EQ(prompts.records()[0].title, QString::fromUtf8("打开输出目录"));
            EXPECT_TRUE(prompts.records()[0].text.endsWith(home.file("output")))
                << prompts.records()[0].text.toStdString();
        }
    }
    qputenv("PATH", path);
}

TEST_F(DoRun, WritesGroupsAndRestoresTheControls) {
    start({{"cat", QString::fromUtf8("n. 猫")},
           {"dog", QString::fromUtf8("n. 狗")},
           {"sun", QString::fromUtf8("n. 太阳")}},
          {{"Sample", "0"}});
    named<QLineEdit>(form.get(), "Text8")->setText("2");
    named<QTextEdit>(form.get(), "Text2")->setPlainText(QString::fromUtf8("n. 小猫"));
    prompts.queueAnswer(true); // store the pending edit first
    // The window stays responsive while the run works on its own thread.
    int ticks = 0;
    QTimer heartbeat;
    QObject::connect(&heartbeat, &QTimer::timeout, [&ticks] { ++ticks; });
    heartbeat.start(50);
    form->doClicked();
    EXPECT_TRUE(form->generating());
    EXPECT_EQ(named<QPushButton>(form.get(), "Command1")->text(), QString::fromUtf8("停止"));
    EXPECT_TRUE(named<QPushButton>(form.get(), "Command1")->isEnabled());
    EXPECT_FALSE(named<QWidget>(form.get(), "Text8")->isEnabled());
    waitForRun();
    heartbeat.stop();
    EXPECT_GT(ticks, 0);
    EXPECT_EQ(readRecord(core->words(), 1)->mean, QString::fromUtf8("n. 小猫"));
    EXPECT_EQ(QDir(home.file("output")).entryList(QDir::Files, QDir::Name),
              (QStringList{"cat_dog.lrc", "cat_dog.mp3", "sun.lrc", "sun.mp3"}));
    EXPECT_EQ(named<QLabel>(form.get(), "Label7")->text(), QString("3/3"));
    EXPECT_EQ(named<QLabel>(form.get(), "Label8")->text(), QString("(Finished)"));
    EXPECT_EQ(named<QProgressBar>(form.get(), "ProgressBar2")->value(), 100);
    // The word's bar gives way to the button that opens the output folder.
    auto* openOutput = named<QPushButton>(form.get(), "Command20");
    EXPECT_FALSE(openOutput->isHidden());
    EXPECT_TRUE(named<QProgressBar>(form.get(), "ProgressBar1")->isHidden());
    EXPECT_TRUE(openOutput->toolTip().startsWith(QString::fromUtf8("写入 4 个文件，3 个单词")));
    EXPECT_TRUE(openOutput->toolTip().endsWith(home.file("output")));
    EXPECT_FALSE(named<QLabel>(form.get(), "RunSummary")->isHidden());
    EXPECT_TRUE(named<QLabel>(form.get(), "RunSummary")
                    ->text()
                    .startsWith(QString::fromUtf8("4 个文件，3 词")));
    // A folder removed since is named, not opened silently.
    ASSERT_TRUE(QDir(home.file("output")).removeRecursively());
    prompts.clear();
    openOutput->click();
    ASSERT_EQ(prompts.messages().size(), 1);
    EXPECT_EQ(prompts.messages().first(),
              QString::fromUtf8("输出目录不存在：") + home.file("output"));
    EXPECT_EQ(named<QPushButton>(form.get(), "Command1")->text(), QString("Do!"));
    for (const char* name : {"Command6", "Command7", "Command8", "Command9", "Command12",
                             "Command14", "Command15", "Command16", "Text8", "List1"}) {
        EXPECT_TRUE(named<QWidget>(form.get(), name)->isEnabled()) << name;
    }
    // "S" needs the example database, which this folder has not.
    EXPECT_FALSE(named<QWidget>(form.get(), "Command17")->isEnabled());
    EXPECT_TRUE(named<QPushButton>(form.get(), "Command1")->isEnabled());
    EXPECT_TRUE(named<QPushButton>(form.get(), "Command2")->isEnabled());
    EXPECT_TRUE(form->details().tracking());
    EXPECT_FALSE(form->details().modified());
    for (const auto& r : prompts.records()) {
        EXPECT_FALSE(r.title.startsWith("Error")) << r.text.toStdString();
    }
}

TEST_F(DoRun, TheButtonCancelsAfterTheGroupsWrittenSoFar) {
    start(manyWords(), {{"Sample", "0"}, {"Mean", "0"}, {"MergeNum", "2"}});
    form->doClicked();
    waitForFirstGroup();
    named<QPushButton>(form.get(), "Command1")->click();
    waitForRun();
    const QStringList files = outputFiles();
    EXPECT_FALSE(files.isEmpty());
    EXPECT_LT(files.size(), 14); // the run did not go on to the end
    expectWholeGroups(files);
    EXPECT_EQ(named<QLabel>(form.get(), "Label8")->text(), QString("(Cancelled)"));
    EXPECT_EQ(named<QPushButton>(form.get(), "Command1")->text(), QString("Do!"));
    EXPECT_TRUE(named<QWidget>(form.get(), "Text8")->isEnabled());
    EXPECT_TRUE(QDir(home.file("tmp"))
                    .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
                    .isEmpty());
    for (const auto& r : prompts.records()) {
        EXPECT_FALSE(r.title.startsWith("Error")) << r.text.toStdString();
    }
    // The cancel belonged to that run: the next "Do!" runs to its end.
    form->doClicked();
    waitForRun();
    EXPECT_EQ(named<QLabel>(form.get(), "Label8")->text(), QString("(Finished)"));
    EXPECT_EQ(outputFiles().size(), 14);
}

// Each "Do!" of a window session writes its files, not only the first.
TEST_F(DoRun, EveryDoOfASessionWritesItsFiles) {
    start({{"cat", QString::fromUtf8("n. 猫")}, {"sun", QString::fromUtf8("n. 太阳")}},
          {{"Sample", "0"}, {"MergeNum", "1"}});
    QByteArray firstLyrics;
    for (int run = 1; run <= 3; ++run) {
        for (const QString& name : outputFiles()) {
            ASSERT_TRUE(QFile::remove(home.file("output/" + name)));
        }
        form->doClicked();
        waitForRun();
        EXPECT_EQ(named<QLabel>(form.get(), "Label8")->text(), QString("(Finished)")) << run;
        EXPECT_EQ(outputFiles(), (QStringList{"cat.lrc", "cat.mp3", "sun.lrc", "sun.mp3"})) << run;
        if (run == 1) {
            firstLyrics = fileContents(home.file("output/sun.lrc"));
        }
        EXPECT_EQ(fileContents(home.file("output/sun.lrc")), firstLyrics) << run;
    }
}

TEST_F(DoRun, ClosingDuringARunAsksAndYesStopsItBeforeTheExit) {
    start(manyWords(), {{"Sample", "0"}, {"Mean", "0"}, {"MergeNum", "2"}});
    bool exited = false;
    QObject::connect(form.get(), &Form1::exitRequested, [&exited] { exited = true; });
    form->show();
    form->doClicked();
    prompts.queueAnswer(false); // No: the run and the window go on
    form->close();
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->generating());
    EXPECT_FALSE(exited);
    waitForFirstGroup();
    prompts.queueAnswer(true); // Yes: stop, then the normal exit
    form->close();
    EXPECT_TRUE(exited);
    EXPECT_FALSE(form->generating());
    EXPECT_FALSE(form->isVisible());
    ASSERT_EQ(prompts.records().size(), 2);
    EXPECT_EQ(prompts.records()[0].kind, ScriptedPrompts::Kind::YesNo);
    const QStringList files = outputFiles();
    EXPECT_LT(files.size(), 14);
    expectWholeGroups(files);
}

// A folder the user chose for a run is the output folder of the next start.
TEST_F(DoRun, AChosenOutputFolderIsKeptForTheNextStart) {
    start({{"sun", QString::fromUtf8("n. 太阳")}});
    const QString mine = home.file("my mp3");
    named<QLineEdit>(form.get(), "Text7")->setText(mine);
    form->doClicked();
    waitForRun();
    EXPECT_EQ(QDir(mine).entryList(QDir::Files, QDir::Name), (QStringList{"sun.lrc", "sun.mp3"}));
    EXPECT_EQ(core->store().readreg("OutputDir"), std::optional<QString>(mine));
    form.reset();
    core.reset();
    window();
    ASSERT_TRUE(form->startup());
    EXPECT_EQ(named<QLineEdit>(form.get(), "Text7")->text(), mine);
}
