/*
 * Checks the fixed audio-format and bit-rate lists, how parselist turns "key=value;" text into
 * substitution pairs, the default substitution tables, and the lenient parsing of a number at the
 * start of a text.
 */
#include "lexiphon/settings/settings.h"

#include <gtest/gtest.h>

TEST(AudioFormats, ListAndTypes) {
    const QStringList& list = AudioFormatList();
    ASSERT_EQ(list.size(), 36);
    EXPECT_EQ(list.at(0), "8kHz8BitMono");
    EXPECT_EQ(list.at(14), "16kHz16BitMono");
    EXPECT_EQ(list.at(19), "22kHz16BitStereo");
    EXPECT_EQ(list.at(35), "48kHz16BitStereo");
    // audioFormatType maps a list position to a format type; at the three checked positions the
    // type is the position plus four (0 gives 4, 14 gives 18, 35 gives 39).
    EXPECT_EQ(audioFormatType(0), 4);
    EXPECT_EQ(audioFormatType(14), 18);
    EXPECT_EQ(audioFormatType(35), 39);
    EXPECT_EQ(audioFormatType(36), 18); // out of range: the default format
}

TEST(AudioFormats, BitRates) {
    EXPECT_EQ(BitRateList(), QStringList({"16", "24", "32", "40", "48", "56", "64", "96", "128"}));
}

namespace {
using Pairs = SubstitutionTable;
QPair<QString, QString> p(const char* a, const char* b) {
    return {QString::fromUtf8(a), QString::fromUtf8(b)};
}
} // namespace

// parselist splits on ";" and then on the first "=" only, so "a=b=c" keeps "b=c" as the value. A
// piece with no "=", an empty key or an empty value is dropped. WLC values are wrapped in "。" on
// both sides. Duplicate keys stay, in order.
TEST(Parselist, Cases) {
    struct Case {
        const char* text;
        ListKind kind;
        Pairs expected;
    } cases[] = {
        {"sb.=somebody", ListKind::SLC, {p("sb.", "somebody")}},
        {"n.=名词;noequals;=x;y=;", ListKind::WLC, {p("n.", "。名词。")}},
        {"", ListKind::SLC, {}},
        {";;", ListKind::WLC, {}},
        {"a=b=c;x=y;", ListKind::SLC, {p("a", "b=c"), p("x", "y")}},
        // A line break belongs to the piece after it; nothing is trimmed.
        {"a=b;\r\nc= d ;", ListKind::SLC, {p("a", "b"), p("\r\nc", " d ")}},
        {"x=ab;x=a;", ListKind::WLC, {p("x", "。ab。"), p("x", "。a。")}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parselist(QString::fromUtf8(c.text), c.kind), c.expected) << c.text;
    }
}

// With the third argument 2, "y=a" is dropped because its replacement has one character, while
// "x=ab" is kept.
TEST(Parselist, WhileEditingAReplacementNeedsTwoCharacters) {
    EXPECT_EQ(parselist("x=ab;y=a;", ListKind::SLC, 2), Pairs({p("x", "ab")}));
}

TEST(Parselist, DefaultListsAndFinalSemicolon) {
    const Settings d = defaultSettings();
    EXPECT_EQ(d.SLCtable,
              Pairs({p("sb.", "somebody"), p("sth.", "something"), p("swh.", "somewhere")}));
    // The default WLC table has 24 pairs; only the first and the last are checked here, both
    // wrapped in "。".
    ASSERT_EQ(d.WLCtable.size(), 24);
    EXPECT_EQ(d.WLCtable.first(), p("adv.", "。副词。"));
    EXPECT_EQ(d.WLCtable.last(), p("[U]", "。不可数名词。"));
    // A semicolon is added only when the text does not already end with one, so applying it twice
    // gives the same text.
    EXPECT_EQ(withFinalSemicolon("sb.=somebody"), "sb.=somebody;");
    EXPECT_EQ(withFinalSemicolon("sb.=somebody;"), "sb.=somebody;");
}

TEST(LenientNumbers, LeadingNumber) {
    struct Case {
        const char* text;
        double number;
        int integer;
    } cases[] = {{"25", 25, 25},  {"abc", 0, 0},  {"", 0, 0},
                 {"0.4", 0.4, 0}, {" 7x", 7, 7},  {"-1", -1, -1},
                 {"+3", 3, 3},    {".5", 0.5, 0}, {"2.7.1", 2.7, 2},
                 {"-", 0, 0},     {"1.", 1, 1},   {"99999999999", 99999999999.0, 2147483647}};
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(leadingNumber(c.text), c.number) << c.text;
        EXPECT_EQ(leadingInteger(c.text), c.integer) << c.text;
    }
}
