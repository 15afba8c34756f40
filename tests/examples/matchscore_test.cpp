/*
 * Tests the sentence matcher. search() decides whether a sentence fits a word or phrase under a
 * set of MatchOptions and grades the fit, 1000 in every whole-match case here and lower degrees
 * for fuzzy fits. fullword() counts how many sides of a found word stand at a boundary, and
 * trimSpaces() trims the typed text. The option presets below are the modes the cases switch
 * between, and each case pairs a text and a sentence with the expected acceptance and degree.
 */
#include "lexiphon/examples/matchscore.h"
#include "tests/support/testenv.h"

#include <gtest/gtest.h>

using examples::MatchOptions;

namespace {

// Options left out keep their defaults; kFuzzy is the defaults unchanged.
const MatchOptions kFuzzy{};
const MatchOptions kExactOnly{.fuzzySearch = false, .phraseAutoFuzzy = false};
const MatchOptions kPhraseAuto{.fuzzySearch = false};
const MatchOptions kChooserKeyWord{.keyWordMatch = true, .chooserShown = true};
const MatchOptions kImportAccurate{.fuzzySearch = false, .importExact = true};
const MatchOptions kImportFuzzy{.keyWordMatch = true, .importExact = true};

// Joins first, fillers copies of zz and last with single spaces; with 100 fillers, last is word
// 102.
QString manyWords(const QString& first, int fillers, const QString& last) {
    QStringList words{first};
    for (int i = 0; i < fillers; ++i) {
        words << "zz";
    }
    return (words << last).join(' ');
}

struct SearchCase {
    const char* name;
    QString text;
    QString sentence;
    MatchOptions options;
    bool accepted;
    int degree;
};

void PrintTo(const SearchCase& c, std::ostream* os) {
    *os << c.name;
}

class SearchTest : public ::testing::TestWithParam<SearchCase> {};

} // namespace

TEST_P(SearchTest, AcceptsAndGrades) {
    const SearchCase& c = GetParam();
    // search takes the sentence first and the text second.
    const examples::Match m = examples::search(c.sentence, c.text, c.options);
    EXPECT_EQ(m.accepted, c.accepted);
    EXPECT_EQ(m.degree, c.degree);
}

// art is first found inside Start, so exact search rejects the sentence though art stands whole
// later, while fuzzy accepts that first hit at 1. bright star fits from bright alone in the
// chooser (6) but not in import. A six-word text needs three of its words found, and "Sixsix one."
// finds two. With 102 words, lion falls past the first 101 and the degree is 6, as for bright
// alone. The empty text fits a non-empty sentence fuzzily.
INSTANTIATE_TEST_SUITE_P(
    Examples, SearchTest,
    ::testing::Values(
        SearchCase{"wholeWordAnyCase", "look", "Look at this.", kExactOnly, true, 1000},
        SearchCase{"insideALongerWord", "look", "They overlooked it.", kFuzzy, false, 0},
        SearchCase{"prefixFuzzy", "look", "He looked up.", kFuzzy, true, 1},
        SearchCase{"prefixExactOnly", "look", "He looked up.", kExactOnly, false, 0},
        SearchCase{"onlyFirstOccurrenceExact", "art", "Start the art class.", kExactOnly, false, 0},
        SearchCase{"onlyFirstOccurrenceFuzzy", "art", "Start the art class.", kFuzzy, true, 1},
        SearchCase{"phraseWhole", "look forward to", "I look forward to it.", kExactOnly, true,
                   1000},
        SearchCase{"phraseFuzzy", "look forward to", "Looking forward to seeing you.", kFuzzy, true,
                   13},
        SearchCase{"longestWordMissing", "look forward to", "Look to the left, look to it.",
                   kChooserKeyWord, false, 0},
        SearchCase{"keyWordAloneInChooser", "bright star", "She is bright.", kChooserKeyWord, true,
                   6},
        SearchCase{"keyWordAloneInImport", "bright star", "She is bright.", kImportFuzzy, false, 0},
        SearchCase{"importAccurateNeedsExact", "look forward to", "Looking forward to seeing you.",
                   kImportAccurate, false, 0},
        SearchCase{"importWithFuzzySearch", "look forward to", "Looking forward to seeing you.",
                   kImportFuzzy, true, 13},
        SearchCase{"phraseAutoFuzzyOutsideImport", "look forward to",
                   "Looking forward to seeing you.", kPhraseAuto, true, 13},
        SearchCase{"sixWordsNeedThreeFound", "one two three four five sixsix", "Sixsix one.",
                   kFuzzy, false, 0},
        SearchCase{"sixWordsWithThreeFound", "one two three four five sixsix", "Sixsix one two.",
                   kFuzzy, true, 23},
        SearchCase{"wordsAfterTheFirst101Ignored", manyWords("elephant", 100, "lion"),
                   "The elephant and the lion.", kChooserKeyWord, true, 6},
        SearchCase{"emptyTextFuzzy", "", "Anything at all.", kFuzzy, true, 1},
        SearchCase{"emptyTextEmptySentence", "", "", kFuzzy, false, 0},
        SearchCase{"emptyTextExactOnly", "", "'Quoted.'", kExactOnly, false, 0},
        // Each space separates two words: an empty word occurs at the start
        // of a sentence and stands whole there only before a non-letter.
        // LOOK whole (+1 +10), the empty word (+1), FORWARD the longest (+1).
        SearchCase{"doubledBlankFuzzy", "look  forward", "I look forward to it.", kFuzzy, true, 13},
        SearchCase{"doubledBlankExact", "look  forward", "I look  forward to it.", kExactOnly, true,
                   1000},
        SearchCase{"leadingBlankNotWholeAtStart", " look", "Look at this.", kFuzzy, false, 0},
        SearchCase{"leadingBlankAfterAComma", " look", "Oh, look at this.", kExactOnly, true, 1000},
        SearchCase{"leadingBlankAfterALetter", " look", "I look at this.", kExactOnly, false, 0},
        // Two words (an empty one and LOOK): phrase matching without FuzzySearch.
        SearchCase{"leadingBlankBeforeAQuote", " look", "\"Look!\" she said.", kPhraseAuto, true,
                   12},
        SearchCase{"trailingBlank", "look ", "Look at this.", kFuzzy, false, 0},
        SearchCase{"trailingBlankBeforeADigit", "look ", "Look 2 times.", kExactOnly, true, 1000},
        // A tab is no word separator: it is part of the word.
        SearchCase{"trailingTab", "look\t", "Look at this.", kFuzzy, false, 0},
        SearchCase{"tabInsideTheText", "look\tforward", "I look\tforward to it.", kExactOnly, true,
                   1000},
        SearchCase{"tabNotInTheSentence", "look\tforward", "I look forward to it.", kFuzzy, false,
                   0},
        SearchCase{"onlyBlanksLetterStart", "  ", "Anything at all.", kFuzzy, false, 0},
        // Three empty words, the first the longest: 3 found + 2 whole others.
        SearchCase{"onlyBlanksQuoteStart", "  ", "'Quoted.'", kFuzzy, true, 23}),
    [](const ::testing::TestParamInfo<SearchCase>& p) { return p.param.name; });

namespace {

struct SidesCase {
    const char* name;
    qsizetype pos;
    QString sentence;
    QString word;
    int sides;
};

void PrintTo(const SidesCase& c, std::ostream* os) {
    *os << c.name;
}

class FullwordTest : public ::testing::TestWithParam<SidesCase> {};

} // namespace

// pos is 1-based, 0 meaning not found; the result counts the sides, 0 to 2, that touch the
// sentence edge or a non-letter.
TEST_P(FullwordTest, CountsBoundarySides) {
    const SidesCase& c = GetParam();
    EXPECT_EQ(examples::fullword(c.pos, c.sentence, c.word), c.sides);
}

// START ends in ART, so only the right side counts. Digits, apostrophe and hyphen count as
// boundaries, and by the expected 2 so do É and 好 here.
INSTANTIATE_TEST_SUITE_P(Boundaries, FullwordTest,
                         ::testing::Values(SidesCase{"notFound", 0, "ART", "ART", 0},
                                           SidesCase{"wholeSentence", 1, "ART", "ART", 2},
                                           SidesCase{"insideWord", 3, "START", "AR", 0},
                                           SidesCase{"digitsApostropheHyphen", 2, "9ART'S-ART",
                                                     "ART", 2},
                                           SidesCase{"accentedAndChineseLetters", 2,
                                                     QString::fromUtf8("ÉART好"), "ART", 2},
                                           SidesCase{"endOfWord", 3, "START", "ART", 1}),
                         [](const ::testing::TestParamInfo<SidesCase>& p) { return p.param.name; });

// Only the space character is trimmed: a tab at either end stays, and so do doubled inner spaces.
TEST(TrimSpaces, DropsOnlyTheSpacesAround) {
    const QList<QPair<QString, QString>> cases = {
        {"  red car ", "red car"},
        {"red  car", "red  car"},
        {"\tred ", "\tred"},
        {"red\t", "red\t"},
        {"   ", ""},
        {"", ""},
    };
    for (const auto& [box, want] : cases) {
        EXPECT_EQ(examples::trimSpaces(box), want) << box.toStdString();
    }
}
