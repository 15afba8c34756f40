/*
 * Builds a small SQLite memory-aid database and checks the text memaidtext composes from its
 * MemWord and MemRoot tables for each pair of flags. It also checks that a database that fails to
 * open answers with empty text.
 */
#include "lexiphon/wordstore/memaid.h"
#include "platform/sqlite/sqlite.h"
#include "tests/support/testenv.h"

#include <gtest/gtest.h>

namespace {

// 'orphan' and both spellings of polish point at root number 99, which has no MemRoot row. The two
// spellings differ only in case, to test which entry a word finds.
void makeMemAid(const QString& path) {
    sqlite::Connection maker("memaid-fixture");
    ASSERT_TRUE(maker.open(path));
    const Status made =
        sqlite::execAll(maker.database(),
                        {"CREATE TABLE MemWord (word TEXT, Memorization TEXT, RootNo INTEGER)",
                         "CREATE TABLE MemRoot (ROOTNO INTEGER, Root TEXT, RootChinese TEXT)",
                         QString::fromUtf8("INSERT INTO MemWord VALUES ('audible', '听得见的', 7)"),
                         QString::fromUtf8("INSERT INTO MemWord VALUES ('orphan', '孤儿', 99)"),
                         QString::fromUtf8("INSERT INTO MemWord VALUES ('Polish', '波兰的', 99)"),
                         QString::fromUtf8("INSERT INTO MemWord VALUES ('polish', '擦亮', 99)"),
                         QString::fromUtf8("INSERT INTO MemRoot VALUES (7, 'aud', '听')")});
    // Printing the Status's error on failure shows the SQLite reason behind a bad fixture
    // statement.
    ASSERT_TRUE(made) << made.error().toStdString();
}

} // namespace

// The memorization part ends with CRLF and the root part is "(root)meaning" with no line break. A
// word whose root number has no MemRoot row yields only its memorization, and blanks around the
// asked word are ignored.
TEST(MemAid, TextForEachCombinationOfBoxes) {
    TestHome home;
    makeMemAid(home.file("MemAid.db"));
    MemAidDb db;
    ASSERT_TRUE(db.open(home.file("MemAid.db")));
    struct Case {
        const char* word;
        bool memAid, memRoot;
        const char* expected;
    } cases[] = {
        {"audible", true, true, "【助记】听得见的\r\n【词根】(aud)听"},
        {"audible", true, false, "【助记】听得见的\r\n"},
        {"audible", false, true, "【词根】(aud)听"},
        {"audible", false, false, ""},
        {"  audible ", false, true, "【词根】(aud)听"},
        {"orphan", true, true, "【助记】孤儿\r\n"},
        {"missing", true, true, ""},
        // Any case finds the entry; the word's own case wins where both exist.
        {"Audible", false, true, "【词根】(aud)听"},
        {"ORPHAN", true, false, "【助记】孤儿\r\n"},
        {"Polish", true, false, "【助记】波兰的\r\n"},
        {"polish", true, false, "【助记】擦亮\r\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(db.memaidtext(QString::fromUtf8(c.word), c.memAid, c.memRoot),
                  QString::fromUtf8(c.expected))
            << c.word << c.memAid << c.memRoot;
    }
}

TEST(MemAid, MissingFileLeavesItNotReady) {
    TestHome home;
    MemAidDb db("memaid-missing");
    // Opening a path with no database fails and memaidready stays false; memaidtext then returns
    // empty text for any flags.
    EXPECT_FALSE(db.open(home.file("MemAid.db")));
    EXPECT_FALSE(db.memaidready());
    EXPECT_TRUE(db.memaidtext("audible", true, true).isEmpty());
}
