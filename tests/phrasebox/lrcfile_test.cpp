// Reading the lyric file of a lesson: time tags, translations, skipped lines,
// times beyond any recording.
#include "phrasebox/lrcfile.h"
#include "tests/support/testenv.h"

#include <gtest/gtest.h>

using phrasebox::LrcBadTime;
using phrasebox::LrcLeftOut;
using phrasebox::LrcSentence;

namespace {

// One LRC text and what parseLrc must give: sentences as start, end (0 for the last), text and
// 1-based line; left-out lines as line, time and text; the [ti:] title; and rejected tags as line,
// tag and the line's text. The defaults let most rows leave out title and bad times.
struct LrcCase {
    const char* name;
    const char* text;
    QList<LrcSentence> sentences;
    QList<LrcLeftOut> leftOut;
    const char* title = "";
    QList<LrcBadTime> badTimes = {};
};

class LrcFile : public ::testing::TestWithParam<LrcCase> {};

// Lets GoogleTest show a failing row by its name instead of its bytes.
void PrintTo(const LrcCase& c, std::ostream* os) {
    *os << c.name;
}

} // namespace

namespace phrasebox {
// Readable sentences in failure messages.
void PrintTo(const LrcSentence& s, std::ostream* os) {
    *os << s.start << "-" << s.end << " line " << s.line << " " << s.text.toStdString();
}
} // namespace phrasebox

// Compares all four parts of the result, so a row also fails on any unexpected left-out line or
// bad time.
TEST_P(LrcFile, GivesTheSentencesFromTagToTag) {
    const LrcCase& c = GetParam();
    const phrasebox::LrcText lrc = phrasebox::parseLrc(QString::fromUtf8(c.text));
    EXPECT_EQ(lrc.sentences, c.sentences);
    EXPECT_EQ(lrc.leftOut, c.leftOut);
    EXPECT_EQ(lrc.title, QString::fromUtf8(c.title));
    EXPECT_EQ(lrc.badTimes, c.badTimes);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LrcFile,
    ::testing::Values(
        LrcCase{"SeveralTagsOnALineAndMetadata",
                "[ti:First]\n[ar:Someone]\n[00:01.00][00:05.00]Hello.\n[00:03.00]Bye.\n",
                {{1000, 3000, "Hello.", 3}, {3000, 5000, "Bye.", 4}, {5000, 0, "Hello.", 3}},
                {},
                "First"},
        LrcCase{"ChineseLinesOfTheSameTimeAreTranslations",
                "[00:01.00]你好。\n[00:01.00]Hello.\n[00:02.00]Thanks. 谢谢。\n[00:02.00]多余。\n"
                "[00:03.00]“Quoted” he said.\n[00:03.00]他说。\n",
                {{1000, 2000, "Hello. 你好。", 2},
                 {2000, 3000, "Thanks. 谢谢。", 3},
                 {3000, 0, "“Quoted” he said. 他说。", 5}},
                {{4, 2000, "多余。"}}},
        LrcCase{"OffsetAndTheFormsOfATime",
                "[offset:+500]\n[00:00.20]Zero.\n[00:01.5]A.\n[0:02:50]B.\n[00:03.123]C.\n",
                {{0, 1000, "Zero.", 2},
                 {1000, 2000, "A.", 3},
                 {2000, 2623, "B.", 4},
                 {2623, 0, "C.", 5}},
                {}},
        LrcCase{"EmptyAndMusicLinesEndSentencesButGiveNone",
                "[00:01.00]Hi.\n[00:02.00]\n[00:03.00]♪ ♪\n[00:04.00][Music]\n[00:04.50]（音乐）\n"
                "[00:05.00]Yes.\n",
                {{1000, 2000, "Hi.", 1}, {5000, 0, "Yes.", 6}},
                {}},
        LrcCase{"ATranslationLineEndsNoSentence",
                "[00:02.329]The apple is on the table.\n[00:03.50]只有中文的一行\n"
                "[00:05.00]Next one.\n[00:05.00]下一句。\n[00:05.50]又一行中文\n[00:06.00]\n"
                "[00:07.00]Last.\n[00:08.00]最后的中文\n",
                {{2329, 5000, "The apple is on the table.", 1},
                 {5000, 6000, "Next one. 下一句。", 3},
                 {7000, 0, "Last.", 7}},
                {{2, 3500, "只有中文的一行"}, {5, 5500, "又一行中文"}, {8, 8000, "最后的中文"}}},
        LrcCase{"TimesBeyondAnyRecordingAreLeftOut",
                "[offset:-9223372036854775808]\n[00:01.00]One.\n[153722867280912930:00]Huge.\n"
                "[60000:00.00][60000:00.01]Edge.\n[99999999999999999999999:00][00:02.00]Two.\n"
                "[1:01.99999999999999999999999]Fraction.\n",
                {{1000, 2000, "One.", 2},
                 {2000, 61999, "Two.", 5},
                 {61999, 3'600'000'000, "Fraction.", 6},
                 {3'600'000'000, 0, "Edge.", 4}},
                {},
                "",
                {{1, "offset:-9223372036854775808", ""},
                 {3, "153722867280912930:00", "Huge."},
                 {4, "60000:00.01", "Edge."},
                 {5, "99999999999999999999999:00", "Two."}}},
        LrcCase{"AnOffsetBeyondAnyRecordingLeavesTheOneBefore",
                "[offset:-3600000000]\n[offset:+9223372036854775807]\n[60000:00.00]Late.\n",
                {{7'200'000'000, 0, "Late.", 3}},
                {},
                "",
                {{2, "offset:+9223372036854775807", ""}}},
        LrcCase{"AnyLineEndingAndLinesWithoutTags",
                "Just text\r\n[00:01.00]One.\r[00:02.00]  Two   words.\r\n",
                {{1000, 2000, "One.", 2}, {2000, 0, "Two words.", 3}},
                {}}),
    [](const ::testing::TestParamInfo<LrcCase>& p) { return std::string(p.param.name); });
