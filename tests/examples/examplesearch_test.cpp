/*
 * Checks the example search against a small sample.db built in a temporary home. It covers single
 * lookups in the extended sentences (addnce) and the Longman headwords (longmanExample), and the
 * bulk fill-in (searchsamplea) that writes found examples into word.db rows. The fixture creates
 * only some of the sound files the databases name, so each test can see which results keep their
 * audio path and which lose it. Lookups read through SampleDb, whose lesson filter decides which
 * sentences are seen, while the fill-in walks the WordDb rows in stored order and updates them.
 */
#include "lexiphon/examplesearch/examplesearch.h"
#include "lexiphon/settings/settings.h"
#include "lexiphon/wordstore/worddb.h"
#include "platform/sqlite/sqlite.h"
#include "tests/examples/samplefixture.h"
#include "tests/support/testenv.h"
#include "tests/support/wordreads.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using examples::FoundExample;
using examples::MatchOptions;

namespace {

// Holds %, _ and both kinds of quote; the decoy headword below differs from it only where these
// stand, so a lookup that treated % or _ as wildcards would reach the decoy first.
const char kQuoted[] = "say \"50%\" o_k 'n'";

// A sample.db whose lesson and sound files partly exist: nce/1.mp3 and
// voice/l/apple.mp3 are there, nce/2.mp3 and voice/l/missing.mp3 are not.
class ExampleSearch : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkpath makes voice as well as voice/l; the empty files below can only be created once
        // their folders exist.
        ASSERT_TRUE(QDir().mkpath(home.file("voice/l")));
        ASSERT_TRUE(QDir().mkpath(home.file("nce")));
        // Opening a QFile write-only creates it empty, and it closes when f leaves scope; these
        // are the only two sound files that exist.
        for (const char* name : {"voice/l/apple.mp3", "nce/1.mp3"}) {
            QFile f(home.file(name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        SampleRows rows;
        rows.maindir = home.file("voice");
        // Sound files are stored with backslashes, relative to maindir; results expect them joined
        // with forward slashes, so l\apple.mp3 becomes voice/l/apple.mp3.
        rows.longman = {{"apple", "An apple a day.", "l\\apple.mp3"},
                        {"look", "Look here.", "l\\missing.mp3"},
                        {"this", "This one.", "l\\apple.mp3"},
                        {"say \"50x\" oxk 'n'", "Decoy.", "l\\apple.mp3"},
                        {kQuoted, "Quoted headword.", "l\\apple.mp3"}};
        // Table order matters: "He looked up." comes before "Look at this.", so a fuzzy search for
        // look stops at it. The banana sentence is the only one in lesson 2.
        rows.nce = {{"He looked up.", nce1(), 1.5, 2.5, 1},
                    {"Look at this.", home.file("nce/2.mp3"), 3.0, 4.0, 1},
                    {"The apple pie.", nce1(), 5.0, 0.0, 1},
                    {"A banana split.", nce1(), 6.0, 7.0, 2}};
        rows.books = {{1, "Lesson 1", 0}, {2, "Lesson 2", 0}};
        ASSERT_TRUE(succeeded(writeSampleDb(home.file("sample.db"), rows)));
        ASSERT_TRUE(samples.open(home.path()));
        ASSERT_TRUE(succeeded(words.open(home.file("word.db"))));
    }

    QString nce1() const { return home.file("nce/1.mp3"); }
    QString apple() const { return home.file("voice/l/apple.mp3"); }

    void addWords(const QList<QPair<QString, QString>>& wordAndSample) {
        for (const auto& [word, sample] : wordAndSample) {
            WordRecord r;
            r.word = word;
            r.sample = sample;
            // Rows that come with a sample get matchclass 5, so a row the fill-in leaves alone
            // still shows 5; rows without one start at 0.
            r.matchclass = sample.isEmpty() ? 0 : 5;
            ASSERT_TRUE(succeeded(words.append(r, false)));
        }
    }

    // Members are destroyed in reverse order, so samples and words go before home.
    TestHome home;
    SampleDb samples;
    WordDb words;
};

void expectExample(const std::optional<FoundExample>& got,
                   const std::optional<FoundExample>& want) {
    // An ASSERT in a void helper returns from the helper only; here it keeps the field checks from
    // dereferencing an empty optional.
    ASSERT_EQ(got.has_value(), want.has_value());
    if (want) {
        EXPECT_EQ(got->sentence, want->sentence);
        EXPECT_EQ(got->file, want->file);
        EXPECT_EQ(got->starttime, want->starttime);
        EXPECT_EQ(got->endtime, want->endtime);
        EXPECT_EQ(got->degree, want->degree);
    }
}

} // namespace

TEST_F(ExampleSearch, AddnceTakesTheFirstFittingSentenceInTableOrder) {
    struct Case {
        const char* word;
        MatchOptions options;
        bool checkFile;
        LessonFilter lessons;
        std::optional<FoundExample> want;
        bool hadRows;
    };
    const MatchOptions exactOnly{.fuzzySearch = false, .phraseAutoFuzzy = false};
    // Without fuzzy search, "He looked up." is passed by and "Look at this." fits whole at 1000;
    // checkFile then clears the path to the missing nce/2.mp3 and zeroes the times, which the next
    // case, without checkFile, keeps. The first banana case reads rows from lesson 1 and finds no
    // fit; an empty lesson list reads none, so hadRows turns false.
    const QList<Case> cases = {
        {"look", {}, false, {}, FoundExample{"He looked up.", nce1(), 1.5, 2.5, 1}, true},
        {"look", exactOnly, true, {}, FoundExample{"Look at this.", "", 0, 0, 1000}, true},
        {"look",
         exactOnly,
         false,
         {},
         FoundExample{"Look at this.", home.file("nce/2.mp3"), 3, 4, 1000},
         true},
        // Blanks split the text into words, empty ones too: the empty word
        // makes "look  at" a three-word phrase and " look" one that no
        // sentence starting with a letter fits.
        {"look  at",
         {},
         false,
         {},
         FoundExample{"Look at this.", home.file("nce/2.mp3"), 3, 4, 13},
         true},
        {" look", {}, false, {}, std::nullopt, true},
        {"look\t", {}, false, {}, std::nullopt, true},
        {"banana", {}, false, {false, {1}}, std::nullopt, true},
        {"banana", {}, false, {false, {}}, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        samples.setBookFilter(c.lessons);
        // Starts at the opposite of the expected value, so the check below only passes if addnce
        // writes it.
        bool hadRows = !c.hadRows;
        expectExample(examples::addnce(samples, c.word, c.options, c.checkFile, &hadRows), c.want);
        EXPECT_EQ(hadRows, c.hadRows);
    }
}

TEST_F(ExampleSearch, LongmanExampleByHeadwordAsAValue) {
    struct Case {
        QString word;
        bool checkFile;
        std::optional<FoundExample> want;
    };
    // APPLE finds the lowercase headword. With checkFile, look loses its path because
    // voice/l/missing.mp3 does not exist. kQuoted must find its own row and not the decoy, and
    // "say \"50%" finds nothing, being only the start of a headword.
    const QList<Case> cases = {
        {"APPLE", true, FoundExample{"An apple a day.", apple(), 0, 0, 1000}},
        {"look", true, FoundExample{"Look here.", "", 0, 0, 1000}},
        {"look", false, FoundExample{"Look here.", home.file("voice/l/missing.mp3"), 0, 0, 1000}},
        {kQuoted, true, FoundExample{"Quoted headword.", apple(), 0, 0, 1000}},
        {"say \"50%", false, std::nullopt},
        {"pear", false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word.toStdString());
        expectExample(examples::longmanExample(samples, c.word, c.checkFile), c.want);
    }
}

TEST_F(ExampleSearch, FillInWritesTheExampleFieldsOfWordsWithoutOne) {
    addWords({{"look", ""},
              {"apple", ""},
              {"kept", "Own sentence."},
              {"this", ""},
              {"at", ""},
              {"zebra", ""}});
    QList<int> progress;
    examples::FillOptions options;
    options.checkFile = true;
    const examples::FillSummary summary = examples::searchsamplea(
        words, samples, options, 0, [&progress](int percent) { progress << percent; });
    ASSERT_TRUE(succeeded(summary.status));
    // withExample counts look, apple, this and at. exact is apple and this (1000), fuzzy is look
    // (1); at keeps its sentence at degree 0 and counts in neither.
    EXPECT_EQ(summary.looked, 5);
    EXPECT_EQ(summary.withExample, 4);
    EXPECT_EQ(summary.exact, 2);
    EXPECT_EQ(summary.fuzzy, 1);
    // These are k*100/6 truncated for k from 0 to 4 (1*100/6 gives 16), then 100 at the end.
    EXPECT_EQ(progress, (QList<int>{0, 16, 33, 50, 66, 100}));

    struct Want {
        QString sample;
        QString samplesound;
        double starttime;
        double endtime;
        int matchclass;
    };
    const QList<Want> want = {
        {"He looked up.", nce1(), 1.5, 2.5, 1},
        {"The apple pie.", nce1(), 5.0, 0.0, 1000},
        {"Own sentence.", "", 0, 0, 5},
        // The extended sentence came without audio: the Longman one replaces it.
        {"This one.", apple(), 0, 0, 1000},
        // No Longman example: the extended sentence stays, its degree does not.
        {"Look at this.", "", 0, 0, 0},
        {"", "", 0, 0, 0},
    };
    const QList<WordRecord> rows = readRows(words, ListQuery::Stored);
    ASSERT_EQ(rows.size(), want.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].word.toStdString());
        EXPECT_EQ(rows[i].sample, want[i].sample);
        EXPECT_EQ(rows[i].samplesound, want[i].samplesound);
        EXPECT_EQ(rows[i].starttime, want[i].starttime);
        EXPECT_EQ(rows[i].endtime, want[i].endtime);
        EXPECT_EQ(rows[i].matchclass, want[i].matchclass);
    }
}

TEST_F(ExampleSearch, SkipLeavesTheRowsBeforeTheImportAlone) {
    struct Case {
        int skip;
        int looked;
    };
    // Each case holds eight rows: the first skip rows are left alone, the rest looked at, so skip
    // 5 looks at rows 6 to 8. A skip of 8 or 9 looks at nothing and still ends at 100.
    for (const Case c : {Case{5, 3}, Case{0, 8}, Case{8, 0}, Case{9, 0}}) {
        SCOPED_TRACE(c.skip);
        ASSERT_TRUE(succeeded(words.deleteAll()));
        addWords(QList<QPair<QString, QString>>(8, {"apple", ""}));
        QList<int> progress;
        const examples::FillSummary summary = examples::searchsamplea(
            words, samples, {}, c.skip, [&progress](int percent) { progress << percent; });
        EXPECT_EQ(summary.looked, c.looked);
        EXPECT_EQ(progress.last(), 100);
        const QList<WordRecord> rows = readRows(words, ListQuery::Stored);
        for (qsizetype i = 0; i < rows.size(); ++i) {
            // A looked-at row is among the last c.looked; apple fits "The apple pie." whole,
            // giving 1000.
            const bool looked = i >= rows.size() - c.looked;
            EXPECT_EQ(rows[i].matchclass, looked ? 1000 : 0) << "row " << i + 1;
        }
    }
}

TEST_F(ExampleSearch, FailedWriteEndsTheFillInAndKeepsTheRowsBefore) {
    // The trigger aborts every update that writes the word refused, so the second row's write
    // fails inside the fill-in.
    ASSERT_TRUE(
        succeeded(sqlite::exec(words.database(), "CREATE TRIGGER refuse BEFORE UPDATE ON word WHEN "
                                                 "NEW.word = 'refused' BEGIN SELECT RAISE(ABORT, "
                                                 "'refused'); END")));
    addWords({{"apple", ""}, {"refused", ""}, {"apple", ""}});
    const examples::FillSummary summary = examples::searchsamplea(words, samples, {}, 0);
    EXPECT_FALSE(summary.status);
    // Only the first apple counts; the refused row does not, and the fill-in ends before the
    // third, which keeps matchclass 0.
    EXPECT_EQ(summary.looked, 1);
    const QList<WordRecord> rows = readRows(words, ListQuery::Stored);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].matchclass, 1000);
    EXPECT_EQ(rows[2].matchclass, 0);
}

// SampleDb is never opened: the word list has a row, yet the fill-in looks at none and addnce
// finds nothing.
TEST(ExampleSearchClosed, WithoutTheExampleDatabaseNothingIsLookedAt) {
    TestHome home;
    SampleDb samples;
    WordDb words;
    ASSERT_TRUE(succeeded(words.open(home.file("word.db"))));
    WordRecord r;
    r.word = "apple";
    ASSERT_TRUE(succeeded(words.append(r, false)));
    EXPECT_EQ(examples::searchsamplea(words, samples, {}, 0).looked, 0);
    EXPECT_FALSE(examples::addnce(samples, "apple", {}, false).has_value());
}
