/*
 * Tests fillwordjob, which copies a WordRecord into a WordJob slot, appends mnemonic and root text
 * from an open MemAidDb as the MemAid and MemRoot settings allow, and turns square brackets into
 * parentheses. The last test checks that WordJobTable has a fixed 1000 slots, that refilling a
 * slot leaves fields not taken from the row alone, and that first(n) gives the leading slots in
 * order.
 */
#include "lexiphon/generation/wordjob.h"
#include "lexiphon/settings/settings.h"
#include "platform/sqlite/sqlite.h"
#include "tests/support/testenv.h"

#include <gtest/gtest.h>

namespace {

// A memory-aid database: "bible" has a mnemonic and a root, "orphan" a
// mnemonic whose root row is missing, "a[b]" has brackets in every text.
void makeMemAid(const QString& path) {
    // The connection gets a name of its own so it does not clash with the fixture's MemAidDb
    // connection.
    sqlite::Connection maker("wordjob-memaid");
    ASSERT_TRUE(maker.open(path));
    const Status made = sqlite::execAll(
        maker.database(),
        {"CREATE TABLE MemWord (word TEXT, Memorization TEXT, RootNo INTEGER)",
         "CREATE TABLE MemRoot (Rootno INTEGER, Root TEXT, RootChinese TEXT)",
         "INSERT INTO MemWord VALUES ('bible', 'M', 7), ('orphan', 'O', 99), ('a[b]', '[x]', 8)",
         "INSERT INTO MemRoot VALUES (7, 'bibl', '书'), (8, 'r', '[y]')"});
    ASSERT_TRUE(made) << made.error().toStdString();
}

WordRecord record(const QString& word, const QString& mean, const QString& sample = {}) {
    WordRecord r;
    r.word = word;
    r.mean = mean;
    r.sample = sample;
    return r;
}

// SetUp builds the database file before opening it, and its ASSERTs end the test if either step
// fails.
class WordJobTest : public ::testing::Test {
  protected:
    void SetUp() override {
        makeMemAid(home.file("MemAid.db"));
        ASSERT_TRUE(memAids.open(home.file("MemAid.db")));
    }

    TestHome home;
    MemAidDb memAids{"wordjob-test"};
};

// " bible " still finds its row, so the word is trimmed before the lookup. The mnemonic part
// always ends with its separator, so "mnemonic only" and "root row missing" (RootNo 99 matches no
// MemRoot row) give the same mean.
TEST_F(WordJobTest, MemoryAidIsAppendedAsTheBoxesSay) {
    const struct {
        const char* name;
        const char* word;
        bool memAid, memRoot, ready;
        const char* mean;
    } cases[] = {
        {"both boxes", " bible ", true, true, true, "n. 书。助记：M。词根：bibl，书"},
        {"database not open", "bible", true, true, false, "n. 书"},
        {"both boxes unchecked", "bible", false, false, true, "n. 书"},
        {"no mnemonic row", "book", true, true, true, "n. 书"},
        {"root only", "bible", false, true, true, "n. 书。词根：bibl，书"},
        {"mnemonic only", "bible", true, false, true, "n. 书。助记：M。"},
        {"root row missing", "orphan", true, true, true, "n. 书。助记：O。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Settings settings;
        settings.MemAid = c.memAid;
        settings.MemRoot = c.memRoot;
        WordJob slot;
        // A null database pointer stands for a memory-aid database that is not open, and leaves
        // the mean as the row gave it.
        fillwordjob(slot, record(c.word, "n. 书"), settings, c.ready ? &memAids : nullptr);
        EXPECT_EQ(slot.mean, QString(c.mean));
    }
}

// The lookup uses "a[b]" with its brackets, since that is the key in MemWord, and only afterwards
// are brackets replaced in the word, mean, sample and looked-up text. A default Settings has both
// boxes checked, because mnemonic and root are both appended.
TEST_F(WordJobTest, BracketsBecomeParenthesesAfterTheLookup) {
    WordJob slot;
    fillwordjob(slot, record("a[b]", "[n.] 乙", "See [b]."), Settings{}, &memAids);
    EXPECT_EQ(slot.word, QString("a(b)"));
    EXPECT_EQ(slot.mean, QString("(n.) 乙。助记：(x)。词根：r，(y)"));
    EXPECT_EQ(slot.sample, QString("See (b)."));
}

TEST_F(WordJobTest, SlotsAreRefilledButKeepTheirMeasurements) {
    WordRecord full = record("w", QString());
    full.id = 42;
    full.wordsound = "/v/w.wav";
    full.meansound = "/v/m.mp3";
    full.samplesound = "/v/s.mp3";
    full.samplesoundcn = "/v/c.wav";
    full.starttime = 1.5;
    full.endtime = 3.25;

    // The table always has 1000 slots, and slot 999 is given values as if left over from an
    // earlier group.
    WordJobTable table;
    EXPECT_EQ(table.size(), 1000);
    table[999].samplecntime = 2.5;
    table[999].datalen = 64000;
    table[999].mean = "from an earlier group";
    fillwordjob(table[999], full, Settings{}, &memAids);
    const WordJob& slot = table[999];
    EXPECT_EQ(slot.word, QString("w"));
    // The row's empty mean replaces the leftover text.
    EXPECT_TRUE(slot.mean.isEmpty());
    EXPECT_EQ(slot.wordsound, QString("/v/w.wav"));
    EXPECT_EQ(slot.meansound, QString("/v/m.mp3"));
    EXPECT_EQ(slot.samplesound, QString("/v/s.mp3"));
    EXPECT_EQ(slot.samplesoundcn, QString("/v/c.wav"));
    EXPECT_EQ(slot.id, 42);
    EXPECT_DOUBLE_EQ(slot.starttime, 1.5);
    EXPECT_DOUBLE_EQ(slot.endtime, 3.25);
    // Only the row's fields are rewritten.
    EXPECT_DOUBLE_EQ(slot.samplecntime, 2.5);
    EXPECT_DOUBLE_EQ(slot.datalen, 64000);

    // first(2) views slots 0 and 1 in order.
    table[0].word = "first";
    table[1].word = "second";
    const auto group = table.first(2);
    ASSERT_EQ(group.size(), 2u);
    EXPECT_EQ(group[1].word, QString("second"));
}

} // namespace
