// Lexiphon's main window on an X server, used as a learner uses it: Load a
// list, preview a word, change a setting and close the dialog with its close
// box, "Do!" twice, Add New, "S", the chooser's "T" and "Set", close during a
// run, start again. Only the sound devices are stand-ins.
#include "lexiphon/app/appcore.h"
#include "lexiphon/app/ui/form1.h"
#include "lexiphon/app/ui/form3.h"
#include "lexiphon/app/ui/form6.h"
#include "platform/prompts/ui/messageboxprompts.h"
#include "platform/registry/registry.h"
#include "platform/speech/soundoutput.h"
#include "platform/textcodec/textcodec.h"
#include "tests/e2e/e2e_support.h"
#include "tests/examples/samplefixture.h"
#include "tests/support/notingplayer.h"
#include "tests/support/testenv.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The speech previews that reached the sound device.
class CountingOutput : public speech::SoundOutput {
  public:
    explicit CountingOutput(int* count) : count_(count) {}
    void play(const QByteArray&, const speech::WaveFormat&) override { ++*count_; }
    void stop() override {}

  private:
    int* count_;
};

class LexiphonSession {
  public:
    LexiphonSession(TestHome& home, Registry& registry) {
        core = std::make_unique<AppCore>(registry, prompts, home.path(), AppCore::Front::Window,
                                         std::make_unique<CountingOutput>(&spoken));
        form = std::make_unique<Form1>(*core);
        auto clips = std::make_unique<NotingClipPlayer>();
        player = clips.get();
        form->setClipPlayer(std::move(clips));
        prompts.setParent(form.get());
    }
    bool start() {
        if (!form->startup()) {
            return false;
        }
        form->show();
        return QTest::qWaitForWindowExposed(form.get());
    }
    QListWidget* list() const { return e2e::control<QListWidget>(form.get(), "List1"); }
    QString status() const { return e2e::control<QLabel>(form.get(), "Label8")->text(); }
    int rowOf(const QString& word) const {
        for (int row = 0; row < list()->count(); ++row) {
            if (list()->item(row)->text().endsWith("  " + word)) {
                return row;
            }
        }
        return -1;
    }
    void clickLine(int row) {
        QListWidget* l = list();
        l->scrollToItem(l->item(row));
        QTest::mouseClick(l->viewport(), Qt::LeftButton, {},
                          l->visualItemRect(l->item(row)).center());
    }
    bool doAndWait() {
        e2e::click(form.get(), "Command1");
        return e2e::waitUntil([this] { return !form->generating(); }, 120000);
    }

    MessageBoxPrompts prompts;
    int spoken = 0;
    NotingClipPlayer* player = nullptr;
    std::unique_ptr<AppCore> core;
    std::unique_ptr<Form1> form;
};

// The lines of a lyric file with their times in seconds.
QList<QPair<double, QString>> lyricLines(const QString& path) {
    QList<QPair<double, QString>> out;
    for (const QString& line : textcodec::fromGbk(fileContents(path)).split("\r\n")) {
        if (line.size() > 10 && line.startsWith('[') && line.at(9) == ']') {
            out.append({line.mid(1, 2).toInt() * 60 + line.mid(4, 5).toDouble(), line.mid(10)});
        }
    }
    return out;
}

// The same lines at the same times. A repetition more or less moves the lines
// after it by most of a second; the encoder's frame alignment by at most a few
// hundredths.
void expectSameLyrics(const QString& path, const QList<QPair<double, QString>>& expected) {
    const QList<QPair<double, QString>> lines = lyricLines(path);
    ASSERT_EQ(lines.size(), expected.size()) << path.toStdString();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].second, expected[i].second);
        EXPECT_NEAR(lines[i].first, expected[i].first, 0.25) << lines[i].second.toStdString();
    }
}

QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

} // namespace

TEST(LexiphonE2E, ALearnersSession) {
    TestHome home;
    home.addLetters();
    Registry registry(home.registryPath());
    const QString output = home.file("mp3");
    ASSERT_TRUE(succeeded(registry.writeText("Software\\Sonrel\\Lexiphon", "OutputDir", output)));
    ASSERT_TRUE(succeeded(registry.writeText("Software\\Sonrel\\Lexiphon", "MergeNum", "2")));
    // Lessons whose sentences hold the words; "orange" is added later and finds its own.
    SampleRows rows;
    rows.books = {{1, "Lesson 1", 0}, {2, "Lesson 2", 0}};
    const QString lesson = home.file("lesson1.wav");
    writeTestWav(lesson, 12);
    rows.nce = {{"I eat an apple every day.", lesson, 1.0, 3.0, 1},
                {"The orange is sweet.", lesson, 4.0, 6.0, 1},
                {"We drink water.", lesson, 7.0, 9.0, 2}};
    ASSERT_TRUE(succeeded(writeSampleDb(home.file("sample.db"), rows)));
    const QString words = home.file("words.txt");
    writeFileContents(words, textcodec::toGbk(QString::fromUtf8(
                                 "apple=n. 苹果--I eat an apple every day. 我每天吃苹果。\r\n"
                                 "water=n. 水\r\n"
                                 "sun=n. 太阳\r\n")));
    e2e::ModalAnswerer answers(true);

    auto session = std::make_unique<LexiphonSession>(home, registry);
    ASSERT_TRUE(session->start());
    Form1& form = *session->form;

    // Load.
    form.fileDialogs().open = [&words](const QString&, const QString&, const QString&) {
        return words;
    };
    e2e::click(&form, "Command6");
    ASSERT_TRUE(e2e::waitUntil([&] { return session->list()->count() == 3; }));
    ASSERT_TRUE(e2e::waitUntil([&] { return e2e::control(&form, "Command6")->isEnabled(); }));

    // A word and its four previews: each is heard.
    session->clickLine(session->rowOf("apple"));
    EXPECT_EQ(e2e::control<QLineEdit>(&form, "Text1")->text(), "apple");
    for (const char* preview : {"Command3", "Command4", "Command5", "Command18"}) {
        const int heardBefore = session->spoken + int(session->player->played.size());
        e2e::click(&form, preview);
        EXPECT_TRUE(e2e::waitUntil([&] {
            return session->spoken + int(session->player->played.size()) > heardBefore;
        })) << preview;
    }

    // Settings: a count stored by OK, another typed and dropped by the close box.
    e2e::click(&form, "Command2");
    Form6* settings = &form.settingsDialog();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(settings));
    e2e::shot(settings, "lexiphon-settings");
    auto* wordTimes = e2e::control<QLineEdit>(settings, "Text6");
    wordTimes->selectAll();
    QTest::keyClicks(wordTimes, "2");
    e2e::click(settings, "Command1");
    EXPECT_FALSE(settings->isVisible());
    EXPECT_EQ(registry.readText("Software\\Sonrel\\Lexiphon", "WordTimes"),
              std::optional<QString>("2"));

    // "Do!": every word, two to a file.
    ASSERT_TRUE(session->doAndWait());
    EXPECT_EQ(session->status(), "(Finished)");
    const QStringList written = filesIn(output);
    EXPECT_EQ(written.filter(".mp3").size(), 2);
    EXPECT_EQ(written.filter(".lrc").size(), 2);
    EXPECT_TRUE(e2e::control(&form, "RunSummary")->isVisible());
    e2e::shot(&form, "lexiphon-after-do");
    const QString lyrics = output + "/" + written.filter(".lrc").first();
    const QList<QPair<double, QString>> firstLyrics = lyricLines(lyrics);
    ASSERT_GT(firstLyrics.size(), 3);

    e2e::click(&form, "Command2");
    settings = &form.settingsDialog();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(settings));
    wordTimes = e2e::control<QLineEdit>(settings, "Text6");
    wordTimes->selectAll();
    QTest::keyClicks(wordTimes, "4");
    settings->close();
    for (const QString& name : filesIn(output)) {
        ASSERT_TRUE(QFile::remove(output + "/" + name));
    }
    // The second "Do!" of the session writes its files too, with what is stored.
    ASSERT_TRUE(session->doAndWait());
    EXPECT_EQ(session->status(), "(Finished)");
    EXPECT_EQ(filesIn(output), written);
    expectSameLyrics(lyrics, firstLyrics);

    // Add New, then "S" finds the examples of the words without one.
    auto* wordBox = e2e::control<QLineEdit>(&form, "Text1");
    wordBox->selectAll();
    QTest::keyClicks(wordBox, "orange");
    e2e::control<QTextEdit>(&form, "Text3")->clear();
    e2e::click(&form, "Command7");
    ASSERT_TRUE(e2e::waitUntil([&] { return session->list()->count() == 4; }));
    e2e::click(&form, "Command17");
    ASSERT_TRUE(e2e::waitUntil([&] { return e2e::control(&form, "Command17")->isEnabled(); }));
    auto* summary = e2e::control<QLabel>(&form, "RunSummary");
    EXPECT_TRUE(summary->isVisible());
    e2e::shot(&form, "lexiphon-after-s");
    EXPECT_TRUE(summary->text().startsWith(QString::fromUtf8("例句：")))
        << summary->text().toStdString();

    // The chooser for "apple": its "T" plays the sentence from its start; its
    // "Set" opens the lesson filter, which stays when the chooser closes.
    session->clickLine(session->rowOf("apple"));
    ASSERT_EQ(e2e::control<QLineEdit>(&form, "Text1")->text(), "apple");
    e2e::click(&form, "Command10");
    ASSERT_TRUE(e2e::waitUntil([&] { return form.chooser() != nullptr; }));
    Form3* chooser = form.chooser();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(chooser));
    auto* lines = e2e::control<QListWidget>(chooser, "List1");
    ASSERT_GT(lines->count(), 0);
    QTest::mouseClick(lines->viewport(), Qt::LeftButton, {},
                      lines->visualItemRect(lines->item(0)).center());
    session->player->played.clear();
    e2e::click(chooser, "Command2");
    ASSERT_EQ(session->player->played.size(), 1);
    EXPECT_EQ(session->player->played.first().start, 1.0);
    e2e::shot(chooser, "lexiphon-chooser");
    e2e::click(chooser, "Command4");
    QWidget* lessons = nullptr;
    ASSERT_TRUE(e2e::waitUntil([&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() == "Form4" && w->isVisible()) {
                lessons = w;
            }
        }
        return lessons != nullptr;
    }));
    chooser->close();
    QTest::qWait(50);
    EXPECT_TRUE(lessons->isVisible());
    lessons->close();
    EXPECT_TRUE(form.isEnabled());

    // Closing during a run asks; Yes stops it and leaves whole pairs only.
    for (const QString& name : filesIn(output)) {
        ASSERT_TRUE(QFile::remove(output + "/" + name));
    }
    e2e::click(&form, "Command1");
    ASSERT_TRUE(form.generating());
    answers.queue(true);
    const int asked = int(answers.seen().size());
    form.close();
    EXPECT_GT(answers.seen().size(), asked);
    EXPECT_FALSE(form.generating());
    for (const QString& name : filesIn(output)) {
        EXPECT_FALSE(name.startsWith(".")) << name.toStdString();
        const QString other = name.chopped(4) + (name.endsWith(".mp3") ? ".lrc" : ".mp3");
        EXPECT_TRUE(filesIn(output).contains(other)) << name.toStdString();
    }

    // Start again: the list is kept.
    session.reset();
    session = std::make_unique<LexiphonSession>(home, registry);
    ASSERT_TRUE(session->start());
    EXPECT_EQ(session->list()->count(), 4);
    for (const e2e::ModalAnswerer::Seen& s : answers.seen()) {
        EXPECT_FALSE(s.title.startsWith("Error")) << s.text.toStdString();
    }
}
