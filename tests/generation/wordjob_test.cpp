#include "lexiphon/generation/wordjob.h"
#include "lexiphon/settings/settings.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

namespace {

// A word table in memory with the columns the run reads.
class WordJobTest : public ::testing::Test {
  protected:
    void SetUp() override {
        db = QSqlDatabase::addDatabase("QSQLITE", "wordjob_test");
        db.setDatabaseName(":memory:");
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec("CREATE TABLE word (id INTEGER PRIMARY KEY, word TEXT, mean TEXT, "
                           "sample TEXT, wordsound TEXT, meansound TEXT, samplesound TEXT, "
                           "samplesoundcn TEXT, starttime REAL, endtime REAL)"))
            << q.lastError().text().toStdString();
    }
    void TearDown() override {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase("wordjob_test");
    }

    QSqlRecord row(const QString& word, const QString& mean, const QString& sample = {}) {
        QSqlQuery q(db);
        q.prepare("INSERT INTO word (word, mean, sample) VALUES (?, ?, ?)");
        q.addBindValue(word);
        q.addBindValue(mean);
        q.addBindValue(sample);
        EXPECT_TRUE(q.exec());
        return fetch(q.lastInsertId().toInt());
    }

    QSqlRecord fetch(int id) {
        QSqlQuery q(db);
        q.prepare("SELECT * FROM word WHERE id = ?");
        q.addBindValue(id);
        EXPECT_TRUE(q.exec() && q.next());
        return q.record();
    }

    QSqlDatabase db;
};

TEST_F(WordJobTest, MemoryAidIsAppendedAsTheBoxesSay) {
    const struct {
        const char* name;
        bool memAid, memRoot, ready, found, rootFound;
        const char* mean;
    } cases[] = {
        {"both boxes", true, true, true, true, true, "n. 书。助记：M。词根：bibl，书"},
        {"database not open", true, true, false, true, true, "n. 书"},
        {"both boxes unchecked", false, false, true, true, true, "n. 书"},
        {"no mnemonic row", true, true, true, false, true, "n. 书"},
        {"root only", false, true, true, true, true, "n. 书。词根：bibl，书"},
        {"root row missing", true, true, true, true, false, "n. 书。助记：M。"},
    };
    const QSqlRecord record = row("  bible ", "n. 书");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Settings settings;
        settings.MemAid = c.memAid;
        settings.MemRoot = c.memRoot;
        QString askedWord;
        bool askedRoot = false;
        MemAidLookup lookup;
        if (c.ready) {
            lookup = [&](const QString& word, bool wantRoot) -> std::optional<MemAidFound> {
                askedWord = word;
                askedRoot = wantRoot;
                if (!c.found) {
                    return std::nullopt;
                }
                return MemAidFound{"M", c.rootFound, "bibl", "书"};
            };
        }
        WordJob slot;
        fillwordjob(slot, record, settings, lookup);
        EXPECT_EQ(slot.mean, QString(c.mean));
        if (c.ready && (c.memAid || c.memRoot)) {
            EXPECT_EQ(askedWord, QString("bible"));
            EXPECT_EQ(askedRoot, c.memRoot);
        } else {
            EXPECT_TRUE(askedWord.isEmpty());
        }
    }
}

TEST_F(WordJobTest, BracketsBecomeParentheses) {
    Settings settings;
    QString askedWord;
    const MemAidLookup lookup = [&](const QString& word, bool) -> std::optional<MemAidFound> {
        askedWord = word;
        return MemAidFound{"[x]", true, "r", "[y]"};
    };
    WordJob slot;
    fillwordjob(slot, row("a[b]", "[n.] 乙", "See [b]."), settings, lookup);
    EXPECT_EQ(slot.word, QString("a(b)"));
    EXPECT_EQ(slot.mean, QString("(n.) 乙。助记：(x)。词根：r，(y)"));
    EXPECT_EQ(slot.sample, QString("See (b)."));
    EXPECT_EQ(askedWord, QString("a[b]")); // looked up as stored
}

TEST_F(WordJobTest, SlotsAreRefilledButKeepTheirMeasurements) {
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec("INSERT INTO word (word, mean, wordsound, meansound, samplesound, "
                       "samplesoundcn, starttime, endtime) VALUES ('w', NULL, '/v/w.wav', "
                       "'/v/m.mp3', '/v/s.mp3', '/v/c.wav', 1.5, 3.25)"));
    const QSqlRecord full = fetch(q.lastInsertId().toInt());

    WordJobTable table;
    EXPECT_EQ(table.size(), 1000);
    table[999].samplecntime = 2.5;
    table[999].datalen = 64000;
    fillwordjob(table[999], full, Settings{}, {});
    const WordJob& slot = table[999];
    EXPECT_EQ(slot.word, QString("w"));
    EXPECT_TRUE(slot.mean.isEmpty()); // null reads as empty text
    EXPECT_TRUE(slot.sample.isEmpty());
    EXPECT_EQ(slot.wordsound, QString("/v/w.wav"));
    EXPECT_EQ(slot.meansound, QString("/v/m.mp3"));
    EXPECT_EQ(slot.samplesound, QString("/v/s.mp3"));
    EXPECT_EQ(slot.samplesoundcn, QString("/v/c.wav"));
    EXPECT_EQ(slot.id, full.value("id").toInt());
    EXPECT_DOUBLE_EQ(slot.starttime, 1.5);
    EXPECT_DOUBLE_EQ(slot.endtime, 3.25);
    // Only the row's fields are rewritten.
    EXPECT_DOUBLE_EQ(slot.samplecntime, 2.5);
    EXPECT_DOUBLE_EQ(slot.datalen, 64000);

    table[0].word = "first";
    table[1].word = "second";
    const auto group = table.first(2);
    ASSERT_EQ(group.size(), 2u);
    EXPECT_EQ(group[1].word, QString("second"));
}

} // namespace
