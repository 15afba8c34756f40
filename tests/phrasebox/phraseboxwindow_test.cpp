// The example manager's window, offscreen: lessons and their sentences, edits,
// deletes, the search by sentence and a cancelled folder import.
#include "phrasebox/ui/phraseboxwindow.h"
#include "platform/prompts/prompts.h"
#include "platform/sqlite/sqlite.h"
#include "tests/phrasebox/lessonfixture.h"
#include "tests/support/notingplayer.h"
#include "tests/support/testenv.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using phrasebox::PhraseBoxWindow;

namespace {

// Finds the child widget of type T by its object name. A missing child is reported as a failure
// that names it, and null is returned.
template <class T> T* named(QWidget* window, const char* name) {
    T* found = window->findChild<T*>(QLatin1String(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// The texts of a table, row by row, columns joined by "|".
QStringList rowsOf(QTableWidget* table) {
    // An absent item counts as an empty cell. A cell that carries a check state, such as the
    // lesson list's last column, shows as on or off instead of its text.
    QStringList rows;
    for (int r = 0; r < table->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < table->columnCount(); ++c) {
            const QTableWidgetItem* item = table->item(r, c);
            QString text = item ? item->text() : QString();
            if (item && item->data(Qt::CheckStateRole).isValid()) {
                text = item->checkState() == Qt::Checked ? "on" : "off";
            }
            cells << text;
        }
        rows << cells.join('|');
    }
    return rows;
}

QString seconds(double s) {
    return QString::number(s);
}

// Whether a message, its paths and file names taken out, holds no English
// (the format names MP3, WAV and LRC excepted).
bool saysOnlyChinese(QString text, const QString& home) {
    // The removals run from the most specific to the most general: first the home folder, then
    // file names with the listed extensions, then any path left from a slash, then the three
    // format names. Any Latin letter still left counts as English.
    text.remove(home);
    text.remove(QRegularExpression(R"([\w.-]+\.(lrc|mp3|wav|tsv|db)\b)"));
    text.remove(QRegularExpression(R"(/[\w./-]*)"));
    text.remove(QRegularExpression(R"(\b(MP3|WAV|LRC)\b)"));
    return !text.contains(QRegularExpression("[A-Za-z]"));
}

class PhraseBoxWindowTest : public ::testing::Test {
  protected:
    // Every test needs both lessons on disk, so a failure to make them stops the test before a
    // window is built. makeLessons signals that failure with an empty name.
    void SetUp() override {
        lessons = makeLessons(home.path());
        ASSERT_FALSE(lessons.greetings.name.isEmpty()) << "the lessons could not be made";
    }

    TestHome home;
    LessonFixture lessons;
    // Collects the messages and questions the window shows. queueAnswer(true) supplies the answer
    // to the next confirmation.
    ScriptedPrompts prompts;
};

} // namespace

TEST_F(PhraseBoxWindowTest, ListsLessonsAndSentencesAndStoresEdits) {
    PhraseBoxWindow window(home.path(), prompts, nullptr);
    ASSERT_TRUE(window.start(PhraseBoxWindow::View::Lessons));
    // start creates sample.db in the folder, and the Lessons view is tab 0.
    EXPECT_TRUE(QFile::exists(home.file("sample.db")));
    EXPECT_EQ(named<QTabWidget>(&window, "Views")->currentIndex(), 0);

    window.addLesson(lessons.greetings.audio, lessons.greetings.lrc);
    EXPECT_EQ(prompts.messages(), QStringList{"已添加第1课“Greetings”，共3个例句。"});
    auto* lessonList = named<QTableWidget>(&window, "LessonList");
    EXPECT_EQ(rowsOf(lessonList), QStringList{"1|Greetings|3|on"});
    auto* sentences = named<QTableWidget>(&window, "SentenceList");
    const QList<double>& at = lessons.greetings.starts;
    ASSERT_EQ(rowsOf(sentences).size(), 3);
    // A sentence row is start, end and stored text. The first sentence ends where the second
    // starts.
    EXPECT_EQ(rowsOf(sentences)[0], seconds(at[0]) + "|" + seconds(at[1]) + "|" + kGreetings[0]);

    // A time that is no number, or lies past the end of the recording, is
    // refused and the stored value shown again.
    prompts.clear();
    // "soon" is not a number, and seconds + 1 lies past the recording's end. Each must be refused
    // with one message starting 修改未保存。, and at[1] must be put back in the cell.
    for (const QString& typed : {QString("soon"), QString::number(lessons.greetings.seconds + 1)}) {
        sentences->item(0, 1)->setText(typed);
        // Processing events lets the window's handler for the edited cell run before the checks.
        QCoreApplication::processEvents();
        EXPECT_TRUE(prompts.messages().last().startsWith("修改未保存。"));
        EXPECT_EQ(sentences->item(0, 1)->text(), seconds(at[1]));
    }
    EXPECT_TRUE(prompts.messages().last().contains(
        QString("只有%1秒长").arg(lessons.greetings.seconds, 0, 'f', 2)))
        << prompts.messages().last().toStdString();
    // There must be exactly two prompts, one for each refused edit and nothing else.
    ASSERT_EQ(prompts.records().size(), 2);
    // An end of 0 is accepted, just as the last sentence of a lesson carries end 0.
    sentences->item(0, 1)->setText("0");
    QCoreApplication::processEvents();
    sentences->item(0, 2)->setText("Good morning!");
    QCoreApplication::processEvents();
    EXPECT_EQ(rowsOf(sentences)[0], seconds(at[0]) + "|0|Good morning!");

    sentences->selectRow(1);
    // Deleting the selected sentence lowers the lesson's count from 3 to 2.
    named<QPushButton>(&window, "DeleteSentence")->click();
    EXPECT_EQ(rowsOf(lessonList), QStringList{"1|Greetings|2|on"});
    EXPECT_EQ(rowsOf(sentences).size(), 2);

    // Unchecking the last column is stored at once: a second window opened on the same folder
    // shows the lesson as off.
    lessonList->item(0, 3)->setCheckState(Qt::Unchecked);
    PhraseBoxWindow reopened(home.path(), prompts, nullptr);
    ASSERT_TRUE(reopened.start(PhraseBoxWindow::View::Lessons));
    EXPECT_EQ(rowsOf(named<QTableWidget>(&reopened, "LessonList")),
              QStringList{"1|Greetings|2|off"});

    // The queued yes answers the delete confirmation, whose text names the lesson and its two
    // remaining sentences. Both tables are empty afterwards.
    prompts.queueAnswer(true);
    named<QPushButton>(&window, "DeleteLesson")->click();
    EXPECT_EQ(prompts.records().last().text, "删除第1课“Greetings”及其2个例句？");
    EXPECT_EQ(rowsOf(lessonList), QStringList());
    EXPECT_EQ(rowsOf(sentences), QStringList());
}

TEST_F(PhraseBoxWindowTest, TheSearchBySentenceFindsTheSentencesOfAllLessons) {
    PhraseBoxWindow window(home.path(), prompts, nullptr);
    ASSERT_TRUE(window.start(PhraseBoxWindow::View::Sentences));
    // Starting in the Sentences view selects tab 1.
    EXPECT_EQ(named<QTabWidget>(&window, "Views")->currentIndex(), 1);
    window.addLesson(lessons.greetings.audio, lessons.greetings.lrc);
    window.addLesson(lessons.weather.audio, lessons.weather.lrc);
    // What was left out of the second lesson is said.
    EXPECT_TRUE(prompts.messages().last().contains("第5行 ["))
        << prompts.messages().last().toStdString();
    EXPECT_TRUE(prompts.messages().last().contains("超出录音长度"));

    named<QLineEdit>(&window, "SearchText")->setText("look");
    // "look" matches sentences in both lessons whatever their case. Each found row holds a value
    // (1000 for these), the lesson, the start, the end and the text.
    named<QPushButton>(&window, "Search")->click();
    const QList<double>& g = lessons.greetings.starts;
    const QList<double>& w = lessons.weather.starts;
    // The greetings sentence ends at the music mark, seconds - 0.2 rounded to hundredths. The
    // weather sentence is the last in its lesson, so its end is 0.
    EXPECT_EQ(
        rowsOf(named<QTableWidget>(&window, "FoundList")),
        (QStringList{"1000|Greetings|" + seconds(g[2]) + "|" +
                         seconds(std::llround((lessons.greetings.seconds - 0.2) * 100) / 100.0) +
                         "|" + kGreetings[2],
                     "1000|Weather|" + seconds(w[1]) + "|0|" + kWeather[1]}));
    named<QLineEdit>(&window, "SearchText")->setText("looking forward");
    named<QPushButton>(&window, "Search")->click();
    // "looking forward" does not appear in any sentence as typed, so the plain search finds
    // nothing.
    EXPECT_EQ(rowsOf(named<QTableWidget>(&window, "FoundList")).size(), 0);
    // With Fuzzy on, a nearby wording finds the one greetings sentence, with 23 in the first
    // column instead of 1000.
    named<QCheckBox>(&window, "Fuzzy")->setChecked(true);
    named<QLineEdit>(&window, "SearchText")->setText("look forward to it");
    named<QPushButton>(&window, "Search")->click();
    const QStringList fuzzy = rowsOf(named<QTableWidget>(&window, "FoundList"));
    ASSERT_EQ(fuzzy.size(), 1);
    EXPECT_TRUE(fuzzy[0].startsWith("23|Greetings|")) << fuzzy[0].toStdString();
}

TEST_F(PhraseBoxWindowTest, AFolderImportCanBeCancelledAndTheWindowStaysUsable) {
    PhraseBoxWindow window(home.path(), prompts, nullptr);
    ASSERT_TRUE(window.start(PhraseBoxWindow::View::Lessons));
    auto* cancel = named<QPushButton>(&window, "Cancel");
    auto* add = named<QPushButton>(&window, "AddLesson");
    bool sawBusy = false;
    // Clicked while the import runs: the window handles events between lessons.
    QTimer::singleShot(0, &window, [&] {
        sawBusy = window.working() && cancel->isEnabled() && !add->isEnabled();
        cancel->click();
    });
    window.addLessonFolder(home.path());
    EXPECT_TRUE(sawBusy);
    // After the cancel the window is idle again, adding is enabled and cancelling is disabled, and
    // the message says no lesson was added.
    EXPECT_FALSE(window.working());
    EXPECT_TRUE(add->isEnabled());
    EXPECT_FALSE(cancel->isEnabled());
    EXPECT_TRUE(prompts.messages().last().startsWith("已添加0课。\n已取消，其余课文未添加。"))
        << prompts.messages().last().toStdString();

    // A second import that is not cancelled adds both lessons from the folder, numbered 1 and 2.
    window.addLessonFolder(home.path());
    EXPECT_EQ(rowsOf(named<QTableWidget>(&window, "LessonList")),
              (QStringList{"1|Greetings|3|on", "2|Weather|2|on"}));
}

TEST_F(PhraseBoxWindowTest, PlayingASentenceStopsAtItsEnd) {
    // Records each play request as its audio and start, counts stops, and reports its at field as
    // the position.
    NotingClipPlayer player;
    PhraseBoxWindow window(home.path(), prompts, &player);
    ASSERT_TRUE(window.start(PhraseBoxWindow::View::Lessons));
    window.addLesson(lessons.greetings.audio, lessons.greetings.lrc);
    const QList<double>& at = lessons.greetings.starts;
    named<QTableWidget>(&window, "SentenceList")->selectRow(1);
    named<QPushButton>(&window, "PlaySentence")->click();
    // Playing row 1 starts the recording at that sentence's start.
    ASSERT_EQ(player.played, (QList<NotingClipPlayer::Played>{{lessons.greetings.audio, at[1]}}));
    const int stopsAtStart = player.stops;
    // Stopped once the position reaches the sentence's end.
    player.at = at[2];
    // Waits at most 5 s, in event rounds of up to 50 ms, for the window to see the position at the
    // next sentence's start and stop the player.
    for (QDeadlineTimer waited(5000); player.stops == stopsAtStart && !waited.hasExpired();) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    EXPECT_EQ(player.stops, stopsAtStart + 1);
}

TEST_F(PhraseBoxWindowTest, ALessonIsRenamedInItsNameCell) {
    PhraseBoxWindow window(home.path(), prompts, nullptr);
    ASSERT_TRUE(window.start(PhraseBoxWindow::View::Lessons));
    window.addLesson(lessons.greetings.audio, lessons.greetings.lrc);
    auto* lessonList = named<QTableWidget>(&window, "LessonList");
    // Leading and trailing spaces are trimmed before the name is stored.
    lessonList->item(0, 1)->setText("  Morning talk ");
    QCoreApplication::processEvents();
    EXPECT_EQ(rowsOf(lessonList), QStringList{"1|Morning talk|3|on"});

    prompts.clear();
    // A name made only of spaces is refused with one message, and the old name stays.
    lessonList->item(0, 1)->setText(" ");
    QCoreApplication::processEvents();
    EXPECT_EQ(prompts.messages(), QStringList{"课文名未保存。\n课文名不能为空"});
    EXPECT_EQ(rowsOf(lessonList), QStringList{"1|Morning talk|3|on"});

    // Stored at once: a second window on the file shows it.
    PhraseBoxWindow reopened(home.path(), prompts, nullptr);
    ASSERT_TRUE(reopened.start(PhraseBoxWindow::View::Lessons));
    EXPECT_EQ(rowsOf(named<QTableWidget>(&reopened, "LessonList")),
              QStringList{"1|Morning talk|3|on"});
}

// Filling the lesson list again after a rename and a delete writes nothing:
// no search switch is stored on the way (another program may hold the file).
TEST_F(PhraseBoxWindowTest, RenameThenDeleteRefillsTheListWithoutWrites) {
    PhraseBoxWindow window(home.path(), prompts, nullptr);
    ASSERT_TRUE(window.start(PhraseBoxWindow::View::Lessons));
    // Three copies of the same lesson give three rows to rename and delete.
    for (int i = 0; i < 3; ++i) {
        window.addLesson(lessons.greetings.audio, lessons.greetings.lrc);
    }
    auto* lessonList = named<QTableWidget>(&window, "LessonList");
    ASSERT_EQ(lessonList->rowCount(), 3);
    lessonList->item(1, 1)->setText("Second");
    QCoreApplication::processEvents();
    ASSERT_EQ(rowsOf(lessonList)[1], QString("2|Second|3|on"));

    // Another connection sees every commit of the window in data_version.
    sqlite::Connection watcher(QStringLiteral("refill-watcher"));
    // The connection is read-only, so the watcher cannot change the value it reads.
    ASSERT_TRUE(succeeded(watcher.open(home.file("sample.db"), {.readOnly = true})));
    const auto version = [&watcher] {
        Result<QSqlQuery> q = sqlite::query(watcher.database(), "PRAGMA data_version", {});
        return q && q->next() ? q->value(0).toLongLong() : -1;
    };
    // Selects the third lesson; the queued yes then confirms its delete.
    window.selectLesson(3);
    prompts.queueAnswer(true);
    const qint64 before = version();
    window.deleteLesson();
    const qint64 afterDelete = version();
    EXPECT_NE(afterDelete, before) << "the delete is a write";
    EXPECT_EQ(rowsOf(lessonList), (QStringList{"1|Greetings|3|on", "2|Second|3|on"}));
    // Events are processed so whatever the new selection sets off has run before the version is
    // read again.
    window.selectLesson(1);
    QCoreApplication::processEvents();
    EXPECT_EQ(version(), afterDelete) << "the list was filled with writes";
}

// Every failure the window reports is said in Chinese, also what comes up
// from the lesson reader, the example database and the recordings.
TEST_F(PhraseBoxWindowTest, WhatFailedIsSaidInChinese) {
    PhraseBoxWindow window(home.path(), prompts, nullptr);
    ASSERT_TRUE(window.start(PhraseBoxWindow::View::Lessons));
    window.addLesson(lessons.greetings.audio, lessons.greetings.lrc);
    auto* sentences = named<QTableWidget>(&window, "SentenceList");
    // Sets up one broken input for each failure: an LRC with no tags, an MP3 holding text, a
    // sample.db of 600 bytes that are not a database, an empty sample.db, and a real SQLite file
    // with only an unrelated table.
    writeFileContents(home.file("broken.lrc"), "no time tag on any line\n");
    writeFileContents(home.file("text.mp3"), "not a recording");
    ASSERT_TRUE(QDir(home.path()).mkdir("other"));
    writeFileContents(home.file("other/sample.db"), QByteArray("not a database ").repeated(40));
    ASSERT_TRUE(QDir(home.path()).mkdir("empty"));
    writeFileContents(home.file("empty/sample.db"), {});
    ASSERT_TRUE(QDir(home.path()).mkdir("foreign"));
    {
        // The enclosing braces close this connection before any window opens the file.
        sqlite::Connection foreign("foreign");
        ASSERT_TRUE(succeeded(foreign.open(home.file("foreign/sample.db"))));
        ASSERT_TRUE(succeeded(sqlite::exec(foreign.database(), "CREATE TABLE word (word TEXT)")));
    }
    // A window on a folder with a bad sample.db must fail to start, and its message is what the
    // case checks.
    const auto windowOn = [&](const QString& folder) {
        PhraseBoxWindow other(folder, prompts, nullptr);
        EXPECT_FALSE(other.start(PhraseBoxWindow::View::Lessons));
    };
    struct Case {
        const char* what;
        std::function<void()> act;
        QString starts;
    };
    const QList<Case> cases = {
        {"a broken LRC",
         [&] { window.addLesson(lessons.greetings.audio, home.file("broken.lrc")); },
         "课文未添加：broken.lrc\n歌词文件"},
        {"a recording that is none",
         [&] { window.addLesson(home.file("text.mp3"), lessons.greetings.lrc); },
         "课文未添加：greetings.lrc\n不是MP3或WAV录音："},
        {"a missing recording",
         [&] { window.addLesson(home.file("gone.wav"), lessons.greetings.lrc); },
         "课文未添加：greetings.lrc\n文件不存在："},
        {"an end before the start", [&] { sentences->item(1, 1)->setText("0.1"); },
         "修改未保存。\n结束须为0"},
        {"a missing root folder", [&] { window.setRootFolder(home.file("nowhere")); },
         "语音根目录未保存。\n文件夹不存在："},
        {"a missing example file", [&] { window.importExamples(home.file("none.tsv")); },
         "例句未导入。\n无法读取"},
        {"a sample.db that is no database", [&] { windowOn(home.file("other")); },
         "例句库不能使用：" + home.file("other/sample.db") + "不是例句库：它不是数据库文件"},
        {"an empty sample.db", [&] { windowOn(home.file("empty")); },
         "例句库不能使用：" + home.file("empty/sample.db") + "不是例句库：文件是空的"},
        {"a sample.db of another kind", [&] { windowOn(home.file("foreign")); },
         "例句库不能使用：" + home.file("foreign/sample.db") +
             "不是例句库：这是别的数据库，其中没有例句表"},
    };
    // Each case starts with no prompts. Its action must raise exactly one message that starts with
    // the expected Chinese prefix and holds no English outside paths, file names and format names.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        prompts.clear();
        c.act();
        // Lets handlers for cell edits run, as the end-before-start case needs.
        QCoreApplication::processEvents();
        ASSERT_EQ(prompts.messages().size(), 1);
        const QString shown = prompts.messages().first();
        EXPECT_TRUE(shown.startsWith(c.starts)) << shown.toStdString();
        EXPECT_TRUE(saysOnlyChinese(shown, home.path())) << shown.toStdString();
    }
}
