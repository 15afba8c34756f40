/*
 * Checks that parseWordListText turns plain word-list text into (word, meaning, example) entries,
 * and that isGdsPath picks the list type from the end of a path. Each table row names a layout,
 * gives UTF-8 text and lists the entries it must yield. The parameterised test parses the text,
 * compares the two lists and prints both through show when they differ. The rows cover separators
 * on one line, a word and its meaning on following lines, lines starting with a backslash, & or =,
 * marks replaced in words, line endings and trimming.
 */
#include "lexiphon/wordstore/importlist.h"
#include "tests/import/showentries.h"
#include "tests/support/testenv.h"

#include <gtest/gtest.h>

namespace {

// One layout. Its name also becomes GoogleTest's case name, so it must stay unique once its
// punctuation turns into underscores.
struct TxtCase {
    const char* name;
    const char* text; // UTF-8
    QList<ImportEntry> expected;
};

// Builds an expected entry from UTF-8 literals. Meaning and example default to empty, so e("kiwi")
// expects a word with neither.
ImportEntry e(const char* w, const char* m = "", const char* s = "") {
    return {QString::fromUtf8(w), QString::fromUtf8(m), QString::fromUtf8(s)};
}

// In "go -- go home = 去 = 走" the -- comes first. So the text up to the first = is the example, and
// everything after it, further = signs included, is the meaning.
const TxtCase kTxtCases[] = {
    {"word=meaning", "apple=苹果", {e("apple", "苹果")}},
    {"word=meaning--example", "apple=苹果--an apple", {e("apple", "苹果", "an apple")}},
    {"spaces around both separators",
     "  apple  =  苹果  --  an apple a day  ",
     {e("apple", "苹果", "an apple a day")}},
    {"-- before = takes example between and meaning after",
     "go -- go home = 去 = 走",
     {e("go", "去 = 走", "go home")}},
    {"word--example keeps no meaning", "run--run fast", {e("run", "", "run fast")}},
    {"later separators belong to the text", "a=b--c--d", {e("a", "b", "c--d")}},
    {"word line then meaning line", "apple\r\n苹果", {e("apple", "苹果")}},
    {"blank lines between word and meaning", "apple\r\n\r\n   \r\n苹果", {e("apple", "苹果")}},
    {"backslash line is lost before a meaning line",
     "apple\r\n\\fruit\r\n苹果",
     {e("apple", "苹果")}},
    {"backslash lines then & keep a leading comma",
     "apple\r\n\\fruit\r\n\\red\r\n&",
     {e("apple", ",fruit,red")}},
    {"& with no word pending adds nothing", "&\r\n&more\r\npear=梨", {e("pear", "梨")}},
    {"& completes a lone word with empty meaning", "kiwi\r\n&", {e("kiwi")}},
    {"line starting with = leaves its meaning pending",
     "=遗留\r\nbee--a busy bee",
     {e("bee", "遗留", "a busy bee")}},
    {"pending meaning is replaced by an entry naming its own", "=遗留\r\ncat=猫", {e("cat", "猫")}},
    {"line starting with = drops a pending word", "lone\r\n=义\r\ndog\r\n狗", {e("dog", "狗")}},
    {"separator line replaces a pending word", "lone\r\nnew=新", {e("new", "新")}},
    {"trailing lone word is dropped", "pear=梨\r\nlonely", {e("pear", "梨")}},
    {"trailing = line adds nothing", "pear=梨\r\n=孤", {e("pear", "梨")}},
    {"plus signs deleted, other marks become commas",
     "c++=语言\r\na/b:c*d?e|f<g>\"h\\i=x",
     {e("c", "语言"), e("a,b,c,d,e,f,g,,h,i", "x")}},
    {"backslash line with no word pending is a word", "\\odd\r\n奇", {e(",odd", "奇")}},
    {"CR, LF and CR LF all end a line",
     "a\rA\nb=B\r\nc\nC",
     {e("a", "A"), e("b", "B"), e("c", "C")}},
    {"a tab at either end is trimmed as a space is", "\tx=y\t", {e("x", "y")}},
    {"empty text", "", {}},
};

void PrintTo(const TxtCase& c, std::ostream* os) {
    *os << c.name;
}

class TxtParse : public ::testing::TestWithParam<TxtCase> {};

TEST_P(TxtParse, GivesEntries) {
    const TxtCase& c = GetParam();
    const QList<ImportEntry> got = parseWordListText(QString::fromUtf8(c.text));
    EXPECT_EQ(got, c.expected) << "got " << show(got) << "\nwant " << show(c.expected);
}

// Makes each row name a test name by mapping every character that is not a letter or digit to _,
// so "word=meaning" becomes word_meaning.
INSTANTIATE_TEST_SUITE_P(Layouts, TxtParse, ::testing::ValuesIn(kTxtCases),
                         [](const ::testing::TestParamInfo<TxtCase>& p) {
                             std::string n;
                             for (const char* c = p.param.name; *c; ++c) {
                                 n += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             }
                             return n;
                         });

} // namespace

// Only the last four characters count, and case is ignored. So .gds.txt fails because it ends in
// .txt, and /a/gds fails because it has no dot before gds.
TEST(GdsParse, PathTypeByLastFourCharacters) {
    EXPECT_TRUE(isGdsPath("/a/list.GDS"));
    EXPECT_TRUE(isGdsPath("/a/list.gDs"));
    EXPECT_FALSE(isGdsPath("/a/list.gds.txt"));
    EXPECT_FALSE(isGdsPath("/a/gds"));
}
