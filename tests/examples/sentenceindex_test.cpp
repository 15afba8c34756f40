#include "lexiphon/examples/sentenceindex.h"
#include "tests/support/testenv.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

using examples::Accepted;
using examples::MatchOptions;
using examples::SentenceIndex;

namespace {

// Words that hold each other (ART in START, LOOK in OVERLOOKED), short
// words, and letters that are no ASCII letters.
const QStringList kVocabulary = {
    "art",  "start", "look", "looked",  "overlooked", "looking",  "forward", "to",   "toe",
    "the",  "a",     "it's", "café",    "well-known", "up",       "at",      "I",    "in",
    "into", "x",     "STAR", "look-up", "2nd",        "forwards", "tea",     "team", "steam"};

const QStringList kGlue = {" ", " ", ", ", "  ", "\t"};
const QStringList kOpening = {"", "", "", "\"", " "};

QList<NceSentence> generatedCorpus(int count) {
    QRandomGenerator random(20240611);
    QList<NceSentence> rows;
    for (int i = 0; i < count; ++i) {
        QStringList words;
        const int length = random.bounded(1, 9);
        for (int w = 0; w < length; ++w) {
            QString word = kVocabulary.at(random.bounded(int(kVocabulary.size())));
            words << (random.bounded(2) ? word.toUpper() : word);
        }
        // Doubled blanks, tabs and a start that is no letter give the empty
        // words of a search text something to meet.
        const QString glue = kGlue.at(random.bounded(int(kGlue.size())));
        const QString opening = kOpening.at(random.bounded(int(kOpening.size())));
        rows.append(
            {opening + words.join(glue) + QLatin1Char('.'), QString("/n/%1.mp3").arg(i), 0, 0, 1});
    }
    rows.append({QString(), "/n/empty.mp3", 0, 0, 1});
    return rows;
}

QStringList searchTexts() {
    QStringList texts = kVocabulary;
    texts << ""
          << "   "
          << "zebra"
          << "look forward to"
          << "look forward to it"
          << "start art"
          << "tea team steam"
          << "a to"
          << "café au lait"
          << "looked up at the star"
          << "one two three four five six seven eight nine ten eleven twelve thirteen forward"
          // Blanks doubled, leading or trailing, and tabs, kept as given.
          << "look  forward"
          << " look"
          << "look "
          << "  look  forward  to  "
          << " a  to "
          << "  "
          << "look\tforward"
          << "\tlook"
          << "to\t";
    return texts;
}

std::optional<qsizetype> rowOf(const std::optional<Accepted>& a) {
    return a ? std::optional<qsizetype>(a->row) : std::nullopt;
}

} // namespace

TEST(SentenceIndex, GivesTheFirstAcceptedRowOfTheWalk) {
    const QList<NceSentence> rows = generatedCorpus(3000);
    const SentenceIndex index(rows);
    const QList<MatchOptions> presets = {
        {},
        {.fuzzySearch = false, .phraseAutoFuzzy = false},
        {.fuzzySearch = false, .importExact = true},
        {.keyWordMatch = true, .chooserShown = true},
    };
    for (const MatchOptions& options : presets) {
        for (const QString& text : searchTexts()) {
            const auto walked = examples::firstAccepted(rows, text, options);
            const auto indexed = index.firstAccepted(text, options);
            ASSERT_EQ(rowOf(indexed), rowOf(walked)) << text.toStdString();
            if (walked) {
                EXPECT_EQ(indexed->degree, walked->degree) << text.toStdString();
            }
        }
    }
}

TEST(SentenceIndex, FirstRowInTableOrderWinsOverABetterLaterOne) {
    const QList<NceSentence> rows = {
        {"They overlooked it.", "/n/0.mp3", 0, 0, 1},
        {"He looked up.", "/n/1.mp3", 0, 0, 1},
        {"Look at this.", "/n/2.mp3", 0, 0, 1},
    };
    const auto found = SentenceIndex(rows).firstAccepted("look", {});
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->row, 1);
    EXPECT_EQ(found->degree, 1);
}
