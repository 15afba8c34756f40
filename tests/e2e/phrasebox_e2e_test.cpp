// The example manager as a learner uses it, on an X server: a lesson made of
// a recording and its LRC is added, renamed in the lesson list, a sentence
// played from its start; a broken LRC is refused with a Chinese message.
#include "phrasebox/samplestore.h"
#include "phrasebox/ui/phraseboxwindow.h"
#include "platform/folders/folders.h"
#include "platform/media/deviceclipplayer.h"
#include "platform/prompts/ui/messageboxprompts.h"
#include "platform/prompts/ui/translations.h"
#include "platform/sqlite/sqlite.h"
#include "platform/wav/wavhead.h"
#include "tests/e2e/e2e_support.h"
#include "tests/support/steppedtone.h"
#include "tests/support/testenv.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTest>
#include <QtEndian>
#include <cmath>
#include <gtest/gtest.h>

namespace {

constexpr int kSeconds = 6;

void clickCell(QTableWidget* table, int row, int column) {
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                      table->visualItemRect(table->item(row, column)).center());
}

// Whether a message, its paths and file names taken out, holds no English
// (the format names MP3, WAV and LRC excepted).
bool saysOnlyChinese(QString text, const QString& home) {
    text.remove(home);
    text.remove(QRegularExpression(R"([\w.-]+\.(lrc|mp3|wav)\b)"));
    text.remove(QRegularExpression(R"(/[\w./-]*)"));
    text.remove(QRegularExpression(R"(\b(MP3|WAV|LRC)\b)"));
    return !text.contains(QRegularExpression("[A-Za-z]"));
}

QString storedName(const QString& db, int id) {
    sqlite::Connection reader(QStringLiteral("e2e-reader"));
    EXPECT_TRUE(succeeded(reader.open(db, {.readOnly = true})));
    Result<QSqlQuery> q =
        sqlite::query(reader.database(), QStringLiteral("SELECT name FROM book WHERE id=?"), {id});
    return q && q->next() ? q->value(0).toString() : QString();
}

} // namespace

TEST(PhraseBoxE2E, ALessonIsAddedRenamedAndASentencePlaysFromItsStart) {
    TestHome home;
    writeFileContents(home.file("steps.wav"), steppedToneWav(kSeconds));
    writeFileContents(home.file("steps.lrc"), "[ti:Steps]\n"
                                              "[00:00.50]The first step.\n"
                                              "[00:02.00]The second step.\n"
                                              "[00:04.00]The third step.\n");
    writeFileContents(home.file("broken.lrc"), "no time tag on any line\n");

    // As phrasebox's main() builds its window.
    installChineseQtTranslations(*qApp);
    MessageBoxPrompts prompts;
    media::DeviceClipPlayer player;
    phrasebox::PhraseBoxWindow window(folders::programFolder(), prompts, &player);
    prompts.setParent(&window);
    ASSERT_TRUE(window.start(phrasebox::PhraseBoxWindow::View::Lessons));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // No window manager gives it the focus under xvfb.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    e2e::ModalAnswerer answerer;

    // "添加课文", its file dialogs answered with the recording and its LRC.
    window.addLesson(home.file("steps.wav"), home.file("steps.lrc"));
    ASSERT_TRUE(answerer.waitForText(QStringLiteral("已添加第1课“Steps”，共3个例句。")));
    auto* lessons = e2e::control<QTableWidget>(&window, QStringLiteral("LessonList"));
    auto* sentences = e2e::control<QTableWidget>(&window, QStringLiteral("SentenceList"));
    ASSERT_EQ(lessons->rowCount(), 1);
    ASSERT_EQ(sentences->rowCount(), 3);

    // "重命名" opens the name for editing; the new name is stored at once.
    window.activateWindow(); // back from the message box
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    clickCell(lessons, 0, 1);
    e2e::click(&window, QStringLiteral("RenameLesson"));
    QLineEdit* editor = nullptr;
    ASSERT_TRUE(e2e::waitUntil([&] {
        editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        return editor != nullptr;
    })) << "no name editor";
    editor->selectAll();
    QKeyEvent typed(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("台阶课"));
    QApplication::sendEvent(editor, &typed);
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_TRUE(e2e::waitUntil([&] {
        return lessons->item(0, 1) && lessons->item(0, 1)->text() == QStringLiteral("台阶课");
    }));
    EXPECT_EQ(storedName(phrasebox::SampleStore::pathIn(home.path()), 1), QStringLiteral("台阶课"));

    // "播放" on the second sentence plays from its start (2 s) on, in its own
    // second of the recording, the first time the file is played.
    ASSERT_TRUE(e2e::waitUntil([&] { return sentences->rowCount() == 3; }));
    clickCell(sentences, 1, 2);
    e2e::click(&window, QStringLiteral("PlaySentence"));
    ASSERT_TRUE(e2e::waitUntil([&] { return player.position() > 0.2; }));
    const double first = player.position();
    ASSERT_TRUE(e2e::waitUntil([&] { return player.position() > first + 0.2; }));
    const double at = player.position();
    EXPECT_GE(at, 2.0);
    EXPECT_LT(at, 3.0);
    // Stopped at the sentence's end (the next one's start).
    EXPECT_TRUE(e2e::waitUntil([&] { return player.position() == 0; }));

    // A lyric file without a time tag: refused, said in Chinese only.
    window.addLesson(home.file("steps.wav"), home.file("broken.lrc"));
    ASSERT_TRUE(answerer.waitForText(QStringLiteral("课文未添加：broken.lrc")));
    const e2e::ModalAnswerer::Seen& refused = answerer.seen().last();
    EXPECT_EQ(refused.title, QStringLiteral("例句管理"));
    EXPECT_TRUE(refused.text.startsWith(QStringLiteral("课文未添加：broken.lrc\n歌词文件")))
        << refused.text.toStdString();
    EXPECT_TRUE(saysOnlyChinese(refused.text, home.path())) << refused.text.toStdString();
    EXPECT_EQ(lessons->rowCount(), 1);
}
