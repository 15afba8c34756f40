/*
 * Tests LessonSplit, which shows the lessons of sample.db in a searched and a skipped list and
 * moves them between the two on arrow presses. Each case writes the book table, lets fill() read
 * it, and then may change the table from another connection before pressing, so the tests see what
 * a press writes back over changes it did not make. After the presses, the lists, the SampleDb
 * lesson filter, the stored NoSearch values, the prompts shown and the last press's result and
 * selection are compared. Separate tests cover a write the database refuses and lessonFilterReady
 * without an example database.
 */
#include "lexiphon/examples/lessonsplit.h"
#include "platform/prompts/prompts.h"
#include "tests/examples/lessontable.h"
#include "tests/support/testenv.h"

#include <gtest/gtest.h>

namespace {

enum class Side { Right, Left };

// A press of "->" or "<-" with the line of lesson id selected (0: none).
struct Press {
    Side side;
    int id;
};

struct SplitCase {
    const char* name;
    QList<LessonRow> lessons;
    QStringList outside; // run by another program after the lists are filled
    QList<Press> presses;
    // Lesson ids in each list after the presses, in list order.
    QList<int> searched;
    QList<int> skipped;
    LessonFilter filter;
    // (id, NoSearch) of each lesson left in the table after the presses.
    QList<QPair<int, int>> stored;
    QStringList prompts; // "title: text"
    MoveResult result;   // of the last press
    int select;          // of the last press
};

// Lets gtest print the case by its name when a case fails.
void PrintTo(const SplitCase& c, std::ostream* os) {
    *os << c.name;
}

QList<int> ids(const QList<LessonLine>& lines) {
    QList<int> out;
    for (const LessonLine& l : lines) {
        out << l.id;
    }
    return out;
}

// Flattens the scripted prompt records into the "title: text" form the cases list.
QStringList shown(const ScriptedPrompts& prompts) {
    QStringList out;
    for (const ScriptedPrompts::Record& r : prompts.records()) {
        out << r.title + ": " + r.text;
    }
    return out;
}

class LessonSplitTest : public ::testing::TestWithParam<SplitCase> {
  protected:
    // fill() comes after open because it reads the lists from the table just written.
    void open(const QList<LessonRow>& lessons) {
        makeLessonTable(home.file("sample.db"), lessons);
        ASSERT_TRUE(db.open(home.path())) << db.lastError().toStdString();
        split.fill();
    }

    // A Press names a lesson id, while the moves take a row of the list the lesson leaves: right
    // moves out of the searched list, left out of the skipped one. Id 0 becomes -1, a press with
    // no line selected.
    Move press(const Press& p) {
        if (p.side == Side::Right) {
            return split.moveRight(p.id ? lessonRow(split.searched(), p.id) : -1);
        }
        return split.moveLeft(p.id ? lessonRow(split.skipped(), p.id) : -1);
    }

    // split is built from db and prompts, and members are built in declaration order, so these
    // must stay above it.
    TestHome home;
    SampleDb db;
    ScriptedPrompts prompts;
    LessonSplit split{db, prompts};
};

const QStringList kNoPrompt;
// The prompt expected, in "title: text" form, in the cases where no lesson is left to search.
const QString kNoLessonToSearch = QString::fromUtf8("提醒: 无可搜索课文，无法设置");

} // namespace

// Only the last press's result and selection are checked; the lists and the table show the effect
// of all the presses.
TEST_P(LessonSplitTest, MovesStoreTheSplitAndTheFilter) {
    const SplitCase& c = GetParam();
    open(c.lessons);
    // Runs after fill(), so the lists still show the table as it was while the file has changed
    // under them.
    changeLessonTable(home.file("sample.db"), c.outside);
    Move last;
    for (const Press& p : c.presses) {
        last = press(p);
    }
    EXPECT_EQ(ids(split.searched()), c.searched);
    EXPECT_EQ(ids(split.skipped()), c.skipped);
    // An empty lesson table gives {true, {}} and an all-skipped one {false, {}}; the flag tells
    // the two apart.
    EXPECT_EQ(db.BookFilter(), c.filter);
    EXPECT_EQ(storedSwitches(home.file("sample.db")), c.stored);
    EXPECT_EQ(shown(prompts), c.prompts);
    EXPECT_EQ(last.result, c.result);
    EXPECT_EQ(last.select, c.select);
}

// In the first case the selection goes to row 1, lesson 2, the new last searched line. A lesson
// moved right and back lands at the end of the searched list, and the filter follows that order.
// The only searched lesson cannot leave, but the press still writes the split, undoing the outside
// change to lesson 2; a right press with no line also rewrites lesson 1, while a left press with
// no line leaves the outside change stored. A lesson deleted outside stays listed but leaves the
// filter and the table.
INSTANTIATE_TEST_SUITE_P(Lessons, LessonSplitTest,
                         ::testing::Values(SplitCase{"lastLineRightSelectsTheNewLast",
                                                     {{1, "a", 0}, {2, "b", 0}, {3, "c", 0}},
                                                     {},
                                                     {{Side::Right, 3}},
                                                     {1, 2},
                                                     {3},
                                                     {false, {1, 2}},
                                                     {{1, 0}, {2, 0}, {3, 1}},
                                                     kNoPrompt,
                                                     MoveResult::Moved,
                                                     1},
                                           SplitCase{"rightAndBackComesLast",
                                                     {{1, "a", 0}, {2, "b", 0}, {3, "c", 0}},
                                                     {},
                                                     {{Side::Right, 2}, {Side::Left, 2}},
                                                     {1, 3, 2},
                                                     {},
                                                     {false, {1, 3, 2}},
                                                     {{1, 0}, {2, 0}, {3, 0}},
                                                     kNoPrompt,
                                                     MoveResult::Moved,
                                                     -1},
                                           SplitCase{
                                               "onlySearchedLessonStaysAndTheSplitIsStoredAgain",
                                               {{1, "a", 0}, {2, "b", 1}},
                                               {"UPDATE book SET NoSearch=0 WHERE id=2"},
                                               {{Side::Right, 1}},
                                               {1},
                                               {2},
                                               {false, {1}},
                                               {{1, 0}, {2, 1}},
                                               kNoPrompt,
                                               MoveResult::LastLesson,
                                               0},
                                           SplitCase{"rightWithoutLineStoresAgain",
                                                     {{1, "a", 0}, {2, "b", 0}, {3, "c", 1}},
                                                     {"UPDATE book SET NoSearch=1 WHERE id=1"},
                                                     {{Side::Right, 0}},
                                                     {1, 2},
                                                     {3},
                                                     {false, {1, 2}},
                                                     {{1, 0}, {2, 0}, {3, 1}},
                                                     kNoPrompt,
                                                     MoveResult::NoLine,
                                                     0},
                                           SplitCase{"leftWithoutLineStoresNothing",
                                                     {{1, "a", 0}, {2, "b", 1}},
                                                     {"UPDATE book SET NoSearch=1 WHERE id=1"},
                                                     {{Side::Left, 0}},
                                                     {1},
                                                     {2},
                                                     {false, {1}},
                                                     {{1, 1}, {2, 1}},
                                                     kNoPrompt,
                                                     MoveResult::NoLine,
                                                     -1},
                                           SplitCase{"everyLessonSkippedKeepsNothingSearched",
                                                     {{1, "a", 1}, {2, "b", 1}},
                                                     {},
                                                     {{Side::Right, 0}},
                                                     {},
                                                     {1, 2},
                                                     {false, {}},
                                                     {{1, 1}, {2, 1}},
                                                     {kNoLessonToSearch},
                                                     MoveResult::NotStored,
                                                     -1},
                                           SplitCase{"noLessonsAtAllSearchesEverything",
                                                     {},
                                                     {},
                                                     {{Side::Right, 0}},
                                                     {},
                                                     {},
                                                     {true, {}},
                                                     {},
                                                     {kNoLessonToSearch},
                                                     MoveResult::NotStored,
                                                     -1},
                                           SplitCase{"vanishedLessonIsLeftOut",
                                                     {{1, "a", 0}, {2, "b", 0}, {3, "c", 0}},
                                                     {"DELETE FROM book WHERE id=3"},
                                                     {{Side::Right, 1}},
                                                     {2, 3},
                                                     {1},
                                                     {false, {2}},
                                                     {{1, 1}, {2, 0}},
                                                     kNoPrompt,
                                                     MoveResult::Moved,
                                                     0}),
                         [](const ::testing::TestParamInfo<SplitCase>& p) { return p.param.name; });

// Lessons 1 and 2 start searched and 3 skipped; the trigger, added after fill(), makes every
// update of lesson 3 abort.
TEST_F(LessonSplitTest, FailedWriteIsReportedAndTheListsShowTheTable) {
    open({{1, "a", 0}, {2, "b", 0}, {3, "c", 1}});
    changeLessonTable(home.file("sample.db"),
                      {"CREATE TRIGGER keep BEFORE UPDATE ON book WHEN OLD.id=3 "
                       "BEGIN SELECT RAISE(ABORT, 'lesson 3 is kept'); END"});
    // Here the row is passed directly; row 0 of the searched list is lesson 1, whose write
    // succeeds.
    ASSERT_EQ(split.moveRight(0).result, MoveResult::Moved); // lesson 1 is written
    const Move back = split.moveLeft(lessonRow(split.skipped(), 3));
    // The refused write reports NotStored and shows one Error prompt carrying the lesson's id and
    // name and the database's message.
    EXPECT_EQ(back.result, MoveResult::NotStored);
    EXPECT_EQ(back.select, 0);
    ASSERT_EQ(prompts.records().size(), 1);
    EXPECT_EQ(prompts.records().first().title, "Error");
    EXPECT_TRUE(prompts.records().first().text.startsWith(
        QString::fromUtf8("无法保存课文 3 c 的搜索设置：")))
        << prompts.records().first().text.toStdString();
    EXPECT_TRUE(prompts.records().first().text.contains("lesson 3 is kept"));
    // Afterwards the lists show the table: lesson 3 is still skipped, and lesson 1 stays moved
    // because its write went through.
    EXPECT_EQ(ids(split.searched()), (QList<int>{2}));
    EXPECT_EQ(ids(split.skipped()), (QList<int>{1, 3}));
    EXPECT_EQ(db.BookFilter(), (LessonFilter{false, {2}}));
    EXPECT_EQ(storedSwitches(home.file("sample.db")),
              (QList<QPair<int, int>>{{1, 1}, {2, 0}, {3, 1}}));
}

// No sample.db in the home: open fails, and lessonFilterReady refuses and shows exactly one
// prompt, which names sample.db.
TEST(LessonFilterReady, NeedsTheExampleDatabase) {
    TestHome home;
    SampleDb db;
    ScriptedPrompts prompts;
    EXPECT_FALSE(db.open(home.path()));
    EXPECT_FALSE(lessonFilterReady(db, prompts));
    EXPECT_EQ(shown(prompts),
              QStringList{QString::fromUtf8("无例句库: 当前目录下未发现例句库:sample.db")});
}
