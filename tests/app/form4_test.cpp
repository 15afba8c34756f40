/*
 * Tests the lesson filter window, which writes a lesson table into a temporary sample.db, opens it
 * and splits the lessons by each row's flag: rows with 0 go to List1 (searched) and rows with 1 go
 * to List2 (skipped). The window's two buttons move the selected line from one list to the other
 * and write the new split back to the file. The fixture builds the table, opens the database and
 * passes scripted prompts, which record messages instead of showing them. The helpers read and
 * select list lines by object name, and a parameterized suite checks each button press against a
 * table of cases.
 */
#include "lexiphon/app/ui/form4.h"
#include "platform/prompts/prompts.h"
#include "tests/app/form1_fixture.h"
#include "tests/examples/lessontable.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>

namespace {

// Collects every line of the named list in display order, so a test can compare both the content
// and the order in one check.
QStringList lines(QWidget* window, const char* list) {
    QStringList out;
    const auto* w = named<QListWidget>(window, list);
    for (int i = 0; i < w->count(); ++i) {
        out << w->item(i)->text();
    }
    return out;
}

// The text of the selected line; empty when none is selected.
QString selected(QWidget* window, const char* list) {
    const QList<QListWidgetItem*> items = named<QListWidget>(window, list)->selectedItems();
    return items.isEmpty() ? QString() : items.first()->text();
}

// Making the line current is what selected() later reads back as the selection, as the reopen
// check shows.
void select(QWidget* window, const char* list, const QString& text) {
    auto* w = named<QListWidget>(window, list);
    const QList<QListWidgetItem*> found = w->findItems(text, Qt::MatchExactly);
    // A failed ASSERT inside this void helper returns only from the helper, so the calling test
    // goes on and reports its own failures as well.
    ASSERT_EQ(found.size(), 1) << text.toStdString();
    w->setCurrentItem(found.first());
}

class LessonFilterWindow : public ::testing::Test {
  protected:
    // The table must be written before the open, because db.open looks for sample.db in the home
    // folder. EXPECT is used rather than ASSERT, so a failed open still reaches openLessonFilter,
    // which then returns null; callers assert on the form for that reason.
    Form4* open(const QList<LessonRow>& lessons) {
        makeLessonTable(home.file("sample.db"), lessons);
        EXPECT_TRUE(db.open(home.path())) << db.lastError().toStdString();
        return openLessonFilter(db, prompts);
    }

    TestHome home;
    SampleDb db;
    ScriptedPrompts prompts;
};

// One button press. list and line say what is selected before the press, and an empty line means
// nothing is selected. stored holds the pairs of lesson id and skip flag read back from the file
// afterwards.
struct PressCase {
    const char* name;
    QList<LessonRow> lessons;
    const char* button;
    const char* list;     // where a line is selected before the press
    const char* line;     // "" for no line
    QStringList searched; // List1 afterwards
    QStringList skipped;  // List2 afterwards
    QString searchedSelected;
    QString skippedSelected;
    QList<QPair<int, int>> stored;
    QStringList messages;
};

// Makes gtest print only the case name when a parameter is shown, instead of dumping the struct's
// bytes.
void PrintTo(const PressCase& c, std::ostream* os) {
    *os << c.name;
}

class LessonFilterPress : public LessonFilterWindow,
                          public ::testing::WithParamInterface<PressCase> {};

// Lessons 1 and 2 have flag 0 and start in List1, and lesson 3 has flag 1 and starts in List2. The
// Chinese title checks that UTF-8 text survives the round trip through the database.
const QList<LessonRow> kTwoOfThree = {{1, "Lesson One", 0}, {2, "第二课", 0}, {3, "c", 1}};

} // namespace

TEST_F(LessonFilterWindow, OpensOnceWithTheLessonsSplitAndClosesForGood) {
    // QPointer becomes null once the form is deleted, which the later check uses to prove that
    // closing destroys the window.
    QPointer<Form4> form = open(kTwoOfThree);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->windowTitle(), QString::fromUtf8("例句搜索课文"));
    EXPECT_EQ(form->size(), QSize(532, 295));
    EXPECT_FALSE(form->windowFlags() &
                 (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(named<QGroupBox>(form, "Frame1")->title(), QString::fromUtf8("例句搜索课文选择"));
    QStringList captions;
    for (const QLabel* l : form->findChildren<QLabel*>()) {
        captions << l->text();
    }
    EXPECT_EQ(captions, (QStringList{QString::fromUtf8("需要搜索的课文"),
                                     QString::fromUtf8("不搜索的课文")}));
    EXPECT_EQ(named<QPushButton>(form, "Command1")->text(), "->");
    EXPECT_EQ(named<QPushButton>(form, "Command2")->text(), "<-");
    EXPECT_EQ(lines(form, "List1"), (QStringList{"1 Lesson One", QString::fromUtf8("2 第二课")}));
    EXPECT_EQ(lines(form, "List2"), QStringList{"3 c"});
    EXPECT_TRUE(selected(form, "List1").isEmpty());
    EXPECT_TRUE(form->isVisible());

    select(form, "List1", "1 Lesson One");
    // While the window is open, asking for it again returns the same object and keeps its
    // selection, instead of building a second window.
    EXPECT_EQ(openLessonFilter(db, prompts), form.data()); // the open window comes to the front
    EXPECT_EQ(selected(form, "List1"), "1 Lesson One");

    form->close();
    // Deletion after close is deferred, so the pending DeferredDelete events are flushed here to
    // let the QPointer observe it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(form);
    QPointer<Form4> again = openLessonFilter(db, prompts);
    ASSERT_TRUE(again);
    // A window opened after the close starts with no selection, so nothing from the old window
    // carries over.
    EXPECT_TRUE(selected(again, "List1").isEmpty());
    delete again;
    EXPECT_TRUE(prompts.records().isEmpty());
}

TEST_F(LessonFilterWindow, WithoutTheExampleDatabaseNothingOpens) {
    // No lesson table was written, so the open fails and the filter must refuse to open.
    EXPECT_FALSE(db.open(home.path()));
    EXPECT_EQ(openLessonFilter(db, prompts), nullptr);
    EXPECT_EQ(prompts.messages(),
              QStringList{QString::fromUtf8("当前目录下未发现例句库:sample.db")});
    EXPECT_EQ(prompts.records().first().title, QString::fromUtf8("无例句库"));
}

TEST_P(LessonFilterPress, MovesTheSelectedLineAndStoresTheSplit) {
    const PressCase& c = GetParam();
    // Each case owns its window through unique_ptr, which deletes it when the case ends, because
    // nothing closes it.
    std::unique_ptr<Form4> form(open(c.lessons));
    ASSERT_TRUE(form);
    // Testing the first character skips selection for the empty-string case.
    if (*c.line) {
        select(form.get(), c.list, QString::fromUtf8(c.line));
    }
    named<QPushButton>(form.get(), c.button)->click();
    EXPECT_EQ(lines(form.get(), "List1"), c.searched);
    EXPECT_EQ(lines(form.get(), "List2"), c.skipped);
    EXPECT_EQ(selected(form.get(), "List1"), c.searchedSelected);
    EXPECT_EQ(selected(form.get(), "List2"), c.skippedSelected);
    // Reading the pairs back from the file checks what the press wrote to disk, not only what the
    // lists show.
    EXPECT_EQ(storedSwitches(home.file("sample.db")), c.stored);
    EXPECT_EQ(prompts.messages(), c.messages);
}

// Example from the first case: pressing "->" with "1 Lesson One" selected appends it after "3 c"
// in List2. The selection stays on row 0 of List1, which is now "2 第二课", and lesson 1's flag
// becomes 1. The last two cases show that a press moves nothing when either the last searched
// lesson would leave or the selection is in the wrong list. The lambda names each test after its
// case.
INSTANTIATE_TEST_SUITE_P(
    Presses, LessonFilterPress,
    ::testing::Values(PressCase{"rightSelectsTheLineThatTookItsPlace",
                                kTwoOfThree,
                                "Command1",
                                "List1",
                                "1 Lesson One",
                                {QString::fromUtf8("2 第二课")},
                                {"3 c", "1 Lesson One"},
                                QString::fromUtf8("2 第二课"),
                                "",
                                {{1, 1}, {2, 0}, {3, 1}},
                                {}},
                      PressCase{"rightKeepsTheLastSearchedLesson",
                                {{1, "a", 0}, {2, "b", 1}},
                                "Command1",
                                "List1",
                                "1 a",
                                {"1 a"},
                                {"2 b"},
                                "1 a",
                                "",
                                {{1, 0}, {2, 1}},
                                {}},
                      PressCase{"leftAppendsAndSelectsTheNextSkipped",
                                {{1, "a", 0}, {2, "b", 1}, {3, "c", 1}},
                                "Command2",
                                "List2",
                                "2 b",
                                {"1 a", "2 b"},
                                {"3 c"},
                                "",
                                "3 c",
                                {{1, 0}, {2, 0}, {3, 1}},
                                {}},
                      PressCase{"leftWithoutLineDoesNothing",
                                kTwoOfThree,
                                "Command2",
                                "List1",
                                "1 Lesson One",
                                {"1 Lesson One", QString::fromUtf8("2 第二课")},
                                {"3 c"},
                                "1 Lesson One",
                                "",
                                {{1, 0}, {2, 0}, {3, 1}},
                                {}},
                      PressCase{"everyLessonSkippedGivesTheReminder",
                                {{1, "a", 1}, {2, "b", 1}},
                                "Command1",
                                "List2",
                                "",
                                {},
                                {"1 a", "2 b"},
                                "",
                                "",
                                {{1, 1}, {2, 1}},
                                {QString::fromUtf8("无可搜索课文，无法设置")}}),
    [](const ::testing::TestParamInfo<PressCase>& p) { return p.param.name; });
