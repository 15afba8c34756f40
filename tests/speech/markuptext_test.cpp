// Markup texts built for the voices, and the Chinese picked out of texts.
#include "lexiphon/generation/speechrender.h"

#include <gtest/gtest.h>

namespace {

// Switches as they appear in the markup for the settings below.
const QString E = R"(<rate absspeed="2"><voice required="name=EN">)";
// C is the Chinese switch, built from ChTTSRate -3 and VOICEC. E is the English one; its name is
// VOICE1 with the spaces around it dropped, so " EN " becomes name=EN.
const QString C = R"(<rate absspeed="-3"><voice required="name=CN">)";
// R, the English rate alone, follows E at the start of every text maketxt builds.
const QString R = R"(<rate absspeed="2">)";
// P, a silenced "p", follows a switch whose text before it ended in a space. Adjacent switches get
// none.
const QString P = R"(<volume level="0">p</volume>)";

Settings namedVoices(const QString& chineseVoice = QStringLiteral("CN")) {
    Settings s;
    s.VOICE1 = QStringLiteral(" EN ");
    s.VOICEC = chineseVoice;
    s.EnTTSRate = 2;
    s.ChTTSRate = -3;
    return s;
}

struct MaketxtCase {
    const char* label;
    QString text;
    QString chineseVoice;
    QString expected;
};

// Lets gtest name each parameter by its label instead of dumping its fields.
void PrintTo(const MaketxtCase& c, std::ostream* os) {
    *os << c.label;
}

class Maketxt : public ::testing::TestWithParam<MaketxtCase> {};

TEST_P(Maketxt, BuildsTheMarkup) {
    const MaketxtCase& c = GetParam();
    EXPECT_EQ(maketxt(c.text, namedVoices(c.chineseVoice)), c.expected) << c.label;
}

const QString kCN = QStringLiteral("CN");

// The cases show that digits and full-width punctuation join the Chinese run, and that a Chinese
// voice of " (No Chinese Voice) " switches nothing. Markup that opens with its own voice tag gets
// no English switch, a tag passes through, a stray '<' stops switching, and empty text still gets
// E + R.
INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, Maketxt,
    ::testing::Values(
        MaketxtCase{"english, chinese, english", "apple 苹果 fruit", kCN,
                    E + R + "apple " + C + P + "苹果 " + E + P + "fruit"},
        MaketxtCase{"adjacent switches need no pause", "苹果apple", kCN,
                    E + R + C + "苹果" + E + "apple"},
        MaketxtCase{"a digit before chinese needs no pause", "2个", kCN, E + R + "2" + C + "个"},
        MaketxtCase{"full-width punctuation counts as chinese", "ok，好", kCN,
                    E + R + "ok" + C + "，好"},
        MaketxtCase{"no chinese voice", "apple 苹果 fruit", " (No Chinese Voice) ",
                    E + R + "apple 苹果 fruit"},
        MaketxtCase{"markup that selects its voice", R"(<voice required="name=X">hi 好)", kCN,
                    R"(<voice required="name=X">hi )" + C + P + "好"},
        MaketxtCase{"a tag passes through without a switch", R"(苹果<silence msec="300"/>好)", kCN,
                    E + R + C + R"(苹果<silence msec="300"/>好)"},
        MaketxtCase{"a stray < holds off switching", "a<b 苹果 c", kCN, E + R + "a<b 苹果 c"},
        MaketxtCase{"empty text", "", kCN, E + R}));

// The single-language wrappers begin with their switch only, without the R that maketxt adds.
TEST(MarkupWrappers, SingleLanguageMarkupStartsWithItsSwitch) {
    const Settings s = namedVoices();
    EXPECT_EQ(englishMarkup("hello", s), E + "hello");
    EXPECT_EQ(chineseMarkup("你好", s), C + "你好");
}

struct PickCase {
    QString text;
    QString mean;
    QString sample;
};

// chinesemean keeps only the Chinese, with each run ended by "。" and digits and ';' dropped.
// chinesesample keeps the stretch from the first Chinese character on, with its separators and
// trailing space, as the cases show.
TEST(ChinesePicking, MeaningsAndSamples) {
    const PickCase cases[] = {
        {"n. 苹果;水果 apple", "苹果。水果。", "苹果;水果 "},
        {"I like it. 我喜欢它, very much.", "我喜欢它。", "我喜欢它, "},
        {"apple", "", ""},
        {"苹果", "苹果", "苹果"},
        {"3个 apples", "个。", "个 "},
        {"", "", ""},
    };
    for (const PickCase& c : cases) {
        EXPECT_EQ(chinesemean(c.text), c.mean) << c.text.toStdString();
        EXPECT_EQ(chinesesample(c.text), c.sample) << c.text.toStdString();
    }
}

TEST(Substitution, WordsUseTheWordTableOnly) {
    Settings s;
    s.SLCtable = parselist(kDefaultSLCtext, ListKind::SLC);
    s.WLCtable = parselist(kDefaultWLCtext, ListKind::WLC);
    EXPECT_EQ(substituteWord("give sb. sth.", s), "give somebody something");
    // "Sb." is not replaced because case differs, and "n." is not expanded because words use only
    // the word table.
    EXPECT_EQ(substituteWord("Sb. n.", s), "Sb. n."); // case must match
}

TEST(Substitution, ReplacementsAreNotScannedAgain) {
    const SubstitutionTable grow = {{"a", "aa"}, {"b", "a"}};
    // The "a" made from "b" is not grown to "aa" again, so "ab" gives "aaa", not "aaaa".
    EXPECT_EQ(applySubstitutions("ab", grow), "aaa");
}

TEST(Substitution, MeaningsUseTheClassTableWhenItHasTwoPairs) {
    Settings s;
    s.SLCtable = parselist(kDefaultSLCtext, ListKind::SLC);
    s.WLCtable = parselist(kDefaultWLCtext, ListKind::WLC);
    // The class "n." becomes "。名词。" and keeps the space before the meaning. chinesemean then turns
    // that space into another "。".
    const QString spoken = substituteMeaning("n. 苹果", s);
    EXPECT_EQ(spoken, "。名词。 苹果");
    EXPECT_EQ(chinesemean(spoken), "。名词。。苹果");
    EXPECT_EQ(substituteMeaning("pron. sb.", s), "。代词。 somebody");

    // With WLC off the class stays, but "sb." is still replaced from the word table.
    s.WLC = false;
    EXPECT_EQ(substituteMeaning("n. sb.", s), "n. somebody");
    s.WLC = true;
    // A class table with a single pair is not used, even with WLC on.
    s.WLCtable = parselist("n.=名词;", ListKind::WLC);
    EXPECT_EQ(substituteMeaning("n. sb.", s), "n. somebody");
}

} // namespace
