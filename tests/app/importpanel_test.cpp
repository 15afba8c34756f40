/*
 * Drives importlist directly with a WordImportPanel's observer, wrapping the observer's storing
 * callback so that each call records Label18's text and checks that the panel is visible and its
 * progress bar hidden. After both words are stored, the test checks the panel's title, its Label16
 * text, and that the panel has been hidden again.
 */
#include "lexiphon/app/ui/importpanel.h"
#include "lexiphon/settings/settings.h"
#include "platform/prompts/prompts.h"
#include "platform/textcodec/textcodec.h"
#include "tests/support/testenv.h"

#include <QLabel>
#include <QProgressBar>
#include <gtest/gtest.h>

TEST(ImportPanel, ShowsEachWordWhileStoringAndHidesAtTheEnd) {
    TestHome home;
    WordDb db;
    ASSERT_TRUE(succeeded(db.open(home.file("word.db"))));
    ASSERT_TRUE(textcodec::writeTextFile(home.file("a.txt"), "one=1\r\ntwo=2\r\n"));
    QWidget window;
    window.show();
    auto* panel = new WordImportPanel(&window);
    panel->ProgressBar3->show();
    ScriptedPrompts prompts;

    ImportObserver observer = panel->observer();
    QStringList shown;
    const auto storing = observer.storing;
    // Calls the panel's own storing first, so Label18 already shows the word being stored when it
    // is read.
    observer.storing = [&](const QString& w) {
        storing(w);
        shown << panel->Label18->text();
        EXPECT_TRUE(panel->isVisible());
        EXPECT_FALSE(panel->ProgressBar3->isVisible());
    };
    importlist(home.file("a.txt"), db, defaultSettings(), prompts, observer);

    EXPECT_EQ(shown, (QStringList{"one", "two"}));
    EXPECT_EQ(panel->title(), QStringLiteral("单词导入"));
    EXPECT_EQ(panel->Label16->text(), QStringLiteral("正在导入单词，请稍候......"));
    EXPECT_FALSE(panel->isVisible());
}
