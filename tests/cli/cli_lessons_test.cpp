// "lessons" lists the lesson filter of sample.db and moves lessons as the
// lesson filter window does, with the same refusals.
#include "platform/textcodec/textcodec.h"
#include "tests/cli/clirunner.h"
#include "tests/examples/lessontable.h"
#include "tests/support/testenv.h"

#include <gtest/gtest.h>
#include <optional>

namespace {

// One run of lessons: the sample.db to make, the arguments, and the exit code, output, error lines
// and (id, switch) pairs expected afterwards.
struct LessonsCase {
    const char* name;
    std::optional<QList<LessonRow>> lessons; // nullopt: no sample.db
    QStringList args;
    int code;
    QStringList out;
    QStringList err; // "%1" stands for the program folder
    QList<QPair<int, int>> stored;
};

// Lets gtest print a case by its name in failure messages instead of as raw bytes.
void PrintTo(const LessonsCase& c, std::ostream* os) {
    *os << c.name;
}

class CliLessons : public ::testing::TestWithParam<LessonsCase> {};

// Three lessons, the third already skipped. The tab inside its title is printed as a blank, so the
// listing keeps three tab-separated columns.
const QList<LessonRow> kThree = {{1, "One", 0}, {2, "第二课", 0}, {3, "Three\tthird", 1}};
// What storedSwitches gives for kThree when nothing has moved.
const QList<QPair<int, int>> kThreeStored = {{1, 0}, {2, 0}, {3, 1}};
// Printed alone for every case that ends with code 2.
const QString kUsage = "Usage: lexiphon-cli lessons [search|skip ID...]";

} // namespace

TEST_P(CliLessons, ListsAndMovesLessons) {
    const LessonsCase& c = GetParam();
    TestHome home;
    if (c.lessons) {
        makeLessonTable(home.file("sample.db"), *c.lessons);
    }
    const CliRun r = runCli(c.args);
    EXPECT_EQ(r.code, c.code) << r.err.toStdString();
    EXPECT_EQ(textcodec::splitLines(r.out), c.out);
    QStringList err;
    for (const QString& line : c.err) {
        // Fills %1 with this run's program folder, which is known only once TestHome exists.
        err << line.arg(home.path());
    }
    EXPECT_EQ(textcodec::splitLines(r.err), err);
    // Checked even after a failure, so a refusal must leave the switches as the case lists them.
    // With no sample.db the list is empty.
    EXPECT_EQ(storedSwitches(home.file("sample.db")), c.stored);
}

// In 'skip 2 1', lesson 2 is moved before 1 is refused, and that move is kept. In 'skip 1 9', the
// unknown 9 moves nothing, not even 1. Each case's name becomes its test name.
INSTANTIATE_TEST_SUITE_P(
    Cases, CliLessons,
    ::testing::Values(
        LessonsCase{
            "listInTableOrder",
            kThree,
            {"lessons"},
            0,
            {"1\tsearch\tOne", QString::fromUtf8("2\tsearch\t第二课"), "3\tskip\tThree third"},
            {},
            kThreeStored},
        LessonsCase{
            "searchBringsALessonBack",
            kThree,
            {"lessons", "search", "3"},
            0,
            {"1\tsearch\tOne", QString::fromUtf8("2\tsearch\t第二课"), "3\tsearch\tThree third"},
            {},
            {{1, 0}, {2, 0}, {3, 0}}},
        LessonsCase{"lastSearchedLessonRefusedAfterTheFirstMove",
                    kThree,
                    {"lessons", "skip", "2", "1"},
                    1,
                    {},
                    {"lexiphon-cli: lessons: lesson 1 is the only lesson searched and stays "
                     "searched"},
                    {{1, 0}, {2, 1}, {3, 1}}},
        LessonsCase{"nothingSearchedGivesTheReminder",
                    {{{1, "a", 1}, {2, "b", 1}}},
                    {"lessons", "skip", "2"},
                    1,
                    {},
                    {QString::fromUtf8("提醒: 无可搜索课文，无法设置")},
                    {{1, 1}, {2, 1}}},
        LessonsCase{"unknownLessonMovesNothing",
                    kThree,
                    {"lessons", "skip", "1", "9"},
                    1,
                    {},
                    {"lexiphon-cli: lessons: no lesson numbered 9"},
                    kThreeStored},
        LessonsCase{"noExampleDatabase",
                    std::nullopt,
                    {"lessons"},
                    1,
                    {},
                    {"lexiphon-cli: lessons: no example database %1/sample.db"},
                    {}},
        LessonsCase{"notANumber", kThree, {"lessons", "skip", "x"}, 2, {}, {kUsage}, kThreeStored},
        LessonsCase{"noLessonGiven", kThree, {"lessons", "skip"}, 2, {}, {kUsage}, kThreeStored},
        LessonsCase{
            "unknownMove", kThree, {"lessons", "drop", "1"}, 2, {}, {kUsage}, kThreeStored}),
    [](const ::testing::TestParamInfo<LessonsCase>& p) { return p.param.name; });
