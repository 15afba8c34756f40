#include "lexiphon/examples/sentenceindex.h"
#include "tests/support/testenv.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

using examples::Accepted;
using examples::MatchOptions;
using examples::SentenceIndex;

namespace {

// Words that hold each other (ART in START, LOOK in OVERLOOKED), short
// words, letters that are no ASCII letters (ß upper-cases to SS), and
// characters inside words that are no letters.
const QStringList kVocabulary = {
    "art", "start", "look",  "looked", "overlooked", "looking",    "forward", "to",
    "toe", "the",   "a",     "it's",   "café",       "well-known", "up",      "at",
    "I",   "in",    "into",  "x",      "STAR",       "look-up",    "2nd",     "forwards",
    "tea", "team",  "steam", "u.s.",   "straße",     "苹果",       "a&b",     "bd",
    "db",  "b",     "d",     "dog's",  "x-ray"};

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
          << "to\t"
          // No run of three word characters, and runs across the end of a
          // sentence.
          << "it's"
          << "u.s."
          << "a&b"
          << "SS"
          << "strasse"
          << "苹果"
          << "bd"
          << "b d"
          << "bdb"
          << ".b"
          << "'s";
    return texts;
}

std::optional<qsizetype> rowOf(const std::optional<Accepted>& a) {
    return a ? std::optional<qsizetype>(a->row) : std::nullopt;
}

} // namespace

TEST(SentenceIndex, GivesTheFirstAcceptedRowOfTheWalk) {
    const QList<NceSentence> rows = generatedCorpus(3000);
    const SentenceIndex index(rows);
    // Before finish() the sentences added are searched without the runs.
    SentenceIndex unfinished;
    for (const NceSentence& r : rows) {
        unfinished.add(r.sentence);
    }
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
            const auto unindexed = unfinished.firstAccepted(text, options);
            ASSERT_EQ(rowOf(unindexed), rowOf(walked)) << text.toStdString();
            if (walked) {
                EXPECT_EQ(indexed->degree, walked->degree) << text.toStdString();
                EXPECT_EQ(unindexed->degree, walked->degree) << text.toStdString();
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

// The sentences are searched as one text: a word made by the end of one
// sentence and the start of the next is in neither.
TEST(SentenceIndex, AWordAcrossTwoSentencesIsInNeither) {
    const QList<NceSentence> rows = {
        {"Grab", "/n/0.mp3", 0, 0, 1},      {"Dig.", "/n/1.mp3", 0, 0, 1},
        {"Start", "/n/2.mp3", 0, 0, 1},     {"Artful.", "/n/3.mp3", 0, 0, 1},
        {"A bd b.", "/n/4.mp3", 0, 0, 1},   {"Tart.", "/n/5.mp3", 0, 0, 1},
        {"An ARTful", "/n/6.mp3", 0, 0, 1},
    };
    const SentenceIndex index(rows);
    for (const auto& [text, row] : {std::pair<QString, qsizetype>{"bd", 4},
                                    {"bdi", -1},
                                    {"tart", 2},
                                    {"artful", 3},
                                    {"bdig", -1}}) {
        const auto found = index.firstAccepted(text, {});
        EXPECT_EQ(found ? found->row : -1, row) << text.toStdString();
        EXPECT_EQ(rowOf(found), rowOf(examples::firstAccepted(rows, text, {})))
            << text.toStdString();
    }
}
