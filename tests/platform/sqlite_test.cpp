/*
 * Tests the sqlite wrappers: connections, transactions, prepared statements, schema migration by
 * user_version, and how open treats files it cannot use. Each case runs under the Sqlite fixture,
 * which collects every Qt message above debug level and fails the test in TearDown if any
 * appeared. Results are read back by column(), which opens its own read-only connection after the
 * writing connection's scope has closed, so the checks see only what reached the file.
 */
#include "platform/sqlite/sqlite.h"
#include "tests/support/testenv.h"

#include <QFile>
#include <QVariant>
#include <gtest/gtest.h>

namespace {

// Set only between SetUp and TearDown; while it is null, keepMessage drops every message.
QStringList* captured = nullptr;

void keepMessage(QtMsgType type, const QMessageLogContext&, const QString& text) {
    // Debug messages are ignored, and warnings and worse are collected.
    if (type != QtDebugMsg && captured) {
        captured->append(text);
    }
}

// Every case must pass without a word from Qt: a connection removed while a
// handle or query still used it would say so here.
class Sqlite : public ::testing::Test {
  protected:
    void SetUp() override {
        captured = &messages;
        // The previous handler is kept so that TearDown can install it again.
        previous = qInstallMessageHandler(keepMessage);
    }
    void TearDown() override {
        qInstallMessageHandler(previous);
        // Cleared before the check, so nothing is appended to messages once the fixture is being
        // torn down.
        captured = nullptr;
        EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    }

    QStringList messages;
    QtMessageHandler previous = nullptr;
};

// The first column of every row, read from the file through a connection of its own.
QVariantList column(const QString& path, const QString& sql) {
    // Its own named connection, closed when column returns.
    sqlite::Connection reader("reader");
    QVariantList out;
    if (!reader.open(path, {.readOnly = true})) {
        // A marker entry, so that a file that cannot be opened never compares equal to an expected
        // empty list.
        return {QStringLiteral("unreadable")};
    }
    Result<QSqlQuery> q = sqlite::query(reader.database(), sql);
    // Stops at a failed query as well as after the last row.
    while (q && q->next()) {
        out << q->value(0);
    }
    return out;
}

// The file's bytes, told apart from a file that is not there.
QByteArray bytesOf(const QString& path) {
    // '(absent)' makes a missing file compare different from an empty one.
    return QFile::exists(path) ? fileContents(path) : QByteArray("(absent)");
}

} // namespace

TEST_F(Sqlite, TransactionKeepsItsRowsOnlyWhenCommitted) {
    // Runs once with a commit and once leaving the scope with the transaction still open; only the
    // committed run keeps its rows.
    for (const bool commit : {true, false}) {
        SCOPED_TRACE(commit ? "committed" : "left without commit");
        TestHome home;
        const QString path = home.file("t.db");
        {
            sqlite::Connection connection("writer");
            ASSERT_TRUE(connection.open(path));
            const QSqlDatabase db = connection.database();
            ASSERT_TRUE(sqlite::exec(db, "CREATE TABLE t (v INTEGER)"));
            // Declared after connection, so it is destroyed first when the block ends.
            sqlite::Transaction t(db);
            ASSERT_TRUE(t.begun());
            sqlite::Statement insert(db, "INSERT INTO t VALUES (?)");
            ASSERT_TRUE(insert.run({1}));
            ASSERT_TRUE(insert.run({2}));
            if (commit) {
                ASSERT_TRUE(t.commit());
            }
        }
        // Read after the writer's scope has closed, so the uncommitted run shows that the rows
        // were dropped when the transaction was destroyed.
        EXPECT_EQ(column(path, "SELECT v FROM t ORDER BY v"),
                  (commit ? QVariantList{1, 2} : QVariantList{}));
    }
}

TEST_F(Sqlite, MigrationRunsOnlyTheStepsAboveTheStoredVersion) {
    const struct {
        const char* name;
        int startVersion;
        int brokenStep; // 1-based; 0 when every step is sound
        bool ok;
        QVariantList ran;
        int version;
    } cases[] = {
        {"newFile", 0, 0, true, {1, 2, 3}, 3},
        {"oneStepDone", 1, 0, true, {2, 3}, 3},
        {"upToDate", 3, 0, true, {}, 3},
        {"laterVersionIsRefused", 5, 0, false, {}, 5},
        {"failedStepIsUndoneAndStops", 0, 2, false, {1}, 1},
    };
    // Each case starts at the given user_version with three steps, each of which records its own
    // number in ran; the broken step also inserts into a table that does not exist.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestHome home;
        const QString path = home.file("m.db");
        QList<QStringList> steps;
        for (int step = 1; step <= 3; ++step) {
            steps.append({QStringLiteral("INSERT INTO ran VALUES (%1)").arg(step)});
            // The broken step's first statement succeeds, so the absence of its number in ran
            // shows that the whole step was undone and the version stayed at 1.
            if (step == c.brokenStep) {
                steps.last().append("INSERT INTO nowhere VALUES (1)");
            }
        }
        {
            sqlite::Connection connection("migrated");
            ASSERT_TRUE(connection.open(path));
            const QSqlDatabase db = connection.database();
            ASSERT_TRUE(sqlite::exec(db, "CREATE TABLE ran (step INTEGER)"));
            ASSERT_TRUE(
                sqlite::exec(db, QStringLiteral("PRAGMA user_version = %1").arg(c.startVersion)));

            // From version 1 only steps 2 and 3 run and the version becomes 3; from version 5,
            // above the three known steps, nothing runs, migrate fails and the version stays 5.
            const Status migrated = sqlite::migrate(db, steps);
            EXPECT_EQ(migrated.ok(), c.ok) << migrated.error().toStdString();
            // A failure carries a message and a success carries none.
            EXPECT_EQ(migrated.error().isEmpty(), c.ok);
            if (c.ok) {
                // A second start finds nothing left to do.
                ASSERT_TRUE(sqlite::migrate(db, steps));
            }
        }
        EXPECT_EQ(column(path, "SELECT step FROM ran ORDER BY rowid"), c.ran);
        // The stored version shows the last step that completed.
        EXPECT_EQ(column(path, "PRAGMA user_version"), QVariantList{c.version});
    }
}

TEST_F(Sqlite, OpenRefusesWhatItCannotReadAndLeavesTheFileAsItWas) {
    enum class File { None, Text, Database };
    const struct {
        const char* name;
        File file;
        bool readOnly;
        bool opens;
        bool writes;
    } cases[] = {
        {"textForWriting", File::Text, false, false, false},
        {"textForReading", File::Text, true, false, false},
        {"missingForReading", File::None, true, false, false},
        {"missingForWritingIsCreated", File::None, false, true, true},
        {"databaseForReading", File::Database, true, true, false},
        {"databaseForWriting", File::Database, false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestHome home;
        const QString path = home.file("x.db");
        if (c.file == File::Text) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            // 2700 bytes of text that is not a database file.
            f.write(QByteArray("not a database, only words\n").repeated(100));
        } else if (c.file == File::Database) {
            // A real database made through its own connection, which closes at the end of this
            // branch before the file is tried.
            sqlite::Connection maker("maker");
            ASSERT_TRUE(maker.open(path));
            ASSERT_TRUE(sqlite::exec(maker.database(), "CREATE TABLE t (v INTEGER)"));
        }
        // Taken before the attempt; the cases that must not write compare against it afterwards.
        const QByteArray before = bytesOf(path);

        sqlite::Connection connection("tried");
        // A missing file is created when opened for writing and refused when opened for reading.
        const Status opened = connection.open(path, {.readOnly = c.readOnly});
        EXPECT_EQ(opened.ok(), c.opens) << opened.error().toStdString();
        EXPECT_EQ(connection.isOpen(), c.opens);
        EXPECT_EQ(opened.error().isEmpty(), c.opens);
        if (c.opens) {
            // A read-only connection opens but refuses the write.
            EXPECT_EQ(bool(sqlite::exec(connection.database(), "CREATE TABLE u (v INTEGER)")),
                      c.writes);
        }
        connection.close();
        if (!c.writes) {
            EXPECT_EQ(bytesOf(path), before);
        }
    }
}
