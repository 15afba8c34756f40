// What the command line does when another process holds or left the word
// database in a bad state: nothing stored is lost, nothing unstored is
// reported as stored.
#include "platform/sqlite/sqlite.h"
#include "platform/textcodec/textcodec.h"
#include "tests/cli/clirunner.h"
#include "tests/support/testenv.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <gtest/gtest.h>

namespace {

// A process holding the word database (see sqlite_holder.cpp).
class Holder {
  public:
    // Starts the holder on the given database and waits up to 20 s for output starting with
    // "ready". If it never comes, ready_ stays false and the tests stop on ASSERT_TRUE(ready()).
    Holder(const char* mode, const QString& path) {
        process_.start(QStringLiteral(SQLITE_HOLDER), {QLatin1String(mode), path});
        ready_ = process_.waitForReadyRead(20000) &&
                 process_.readAllStandardOutput().startsWith("ready");
    }
    // Killing in the destructor means a failing test never leaves a process holding the database
    // for later tests.
    ~Holder() { killNow(); }
    bool ready() const { return ready_; }
    // Waits after the kill so the process, and whatever it held on the database, is gone before
    // the next step runs.
    void killNow() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(20000);
        }
    }

  private:
    QProcess process_;
    bool ready_ = false;
};

class DataSafety : public ::testing::Test {
  protected:
    // Three committed words, apple, pear and plum, each with meaning "m". They get list numbers 1
    // to 3 and are the state every test must find intact.
    void SetUp() override {
        home.addLetters();
        for (const char* word : {"apple", "pear", "plum"}) {
            ASSERT_EQ(runCli({"add", word, "--mean", "m"}).code, 0);
        }
    }
    QString wordDb() const { return home.file("word.db"); }

    TestHome home;
};

} // namespace

TEST_F(DataSafety, AWriterKilledMidTransactionLeavesEveryCommittedWord) {
    {
        // In "hot" mode, the holder is killed while it is inside a write. The journal check that
        // follows makes sure recovery really has something to undo.
        Holder writer("hot", wordDb());
        ASSERT_TRUE(writer.ready());
        writer.killNow();
    }
    ASSERT_GT(QFileInfo(wordDb() + "-journal").size(), 0) << "no hot journal was left";
    // The first list has to deal with the left-over journal. The second shows the database stays
    // readable with the same three words afterwards.
    for (int pass = 0; pass < 2; ++pass) {
        const CliRun list = runCli({"list", "--mode", "3"});
        EXPECT_EQ(list.code, 0) << list.err.toStdString();
        EXPECT_EQ(list.out, "1  apple=m\n2  pear=m\n3  plum=m\n");
    }
}

TEST_F(DataSafety, WritesRefusedByALockedDatabaseFailAndChangeNothing) {
    // Marking word 2 before the lock gives "unmark 2" something to undo. The saved "show 2" output
    // then proves the mark survived the refused write.
    ASSERT_EQ(runCli({"mark", "2"}).code, 0);
    const QString before = runCli({"show", "2"}).out;
    Holder other("lock", wordDb());
    ASSERT_TRUE(other.ready());
    // Every command here writes. Each must exit 1, name the lock in stderr and print nothing to
    // stdout, so no unstored change is reported as stored.
    const QList<QStringList> writes = {{"add", "fig"},  {"mark", "1"},      {"unmark", "2"},
                                       {"delete", "3"}, {"--yes", "clear"}, {"sort", "shuffle"}};
    for (const QStringList& args : writes) {
        const CliRun r = runCli(args);
        EXPECT_EQ(r.code, 1) << args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains("locked")) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    }
    // Only after the holder is gone can the list and word 2 be read back to show nothing changed.
    other.killNow();
    EXPECT_EQ(runCli({"list", "--mode", "3"}).out, "1  apple=m\n2  pear=m\n3  plum=m\n");
    EXPECT_EQ(runCli({"show", "2"}).out, before);
}

// A word table that lost a column cannot be read: every command that reads
// the list says so and exits 1, and nothing is printed or written.
TEST_F(DataSafety, AWordTableLackingAColumnIsAReadFailure) {
    {
        // A separate connection drops the "mean" column. It closes at the end of the scope, before
        // the CLI runs.
        sqlite::Connection other("other");
        ASSERT_TRUE(succeeded(other.open(wordDb())));
        ASSERT_TRUE(succeeded(sqlite::exec(other.database(), "ALTER TABLE word DROP COLUMN mean")));
    }
    const QString out = home.file("out");
    const QString exported = home.file("list.txt");
    // The list includes sort and mark, commands that change things but must read the list first.
    // So they fail too, with the same message.
    const QList<QStringList> reads = {{"list"},
                                      {"generate", "--output", out},
                                      {"export", exported},
                                      {"show", "2"},
                                      {"sort", "word"},
                                      {"mark", "1"}};
    for (const QStringList& args : reads) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const CliRun r = runCli(args);
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.err,
                  "lexiphon-cli: " + args.first() +
                      ": cannot read the word list: the word table has no column \"mean\"\n");
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    }
    // The failed generate and export left neither their output folder nor their file behind.
    EXPECT_FALSE(QFileInfo::exists(out));
    EXPECT_FALSE(QFileInfo::exists(exported));
}

TEST_F(DataSafety, AnExportThatDoesNotFitFailsAndLeavesTheFileAsItWas) {
    const QString path = home.file("list.txt");
    // (what the file holds, the limit of a file's size): the words need 25 bytes.
    const QList<QPair<QByteArray, qint64>> cases = {{QByteArray(), 10},
                                                    {QByteArray(990, 'k'), 1000}};
    for (const auto& [held, limit] : cases) {
        QFile::remove(path);
        if (!held.isEmpty()) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(held);
        }
        const CliRun r = runCli({"export", path}, fileSizeLimit(limit));
        EXPECT_EQ(r.code, 1) << r.out.toStdString();
        EXPECT_FALSE(r.out.contains("exported"));
        // When nothing was held, no file existed before, and the failed export must not create
        // one.
        EXPECT_EQ(QFileInfo::exists(path), !held.isEmpty());
        EXPECT_EQ(fileBytes(path), held);
    }
}

TEST_F(DataSafety, TwoImportsAtOnceShareNoNumberAndKeepTheLimit) {
    // (words in each list, words stored in the end): the second case crosses the limit.
    const QList<QPair<int, int>> cases = {{1500, 3 + 3000}, {4500, 7999}};
    for (const auto& [size, expected] : cases) {
        QString list;
        for (int i = 0; i < size; ++i) {
            // Both imports read the same list, so the same words arrive twice. The first case's
            // 3003 shows that repeated words are still stored.
            list += QStringLiteral("w%1=m\r\n").arg(i);
        }
        const QString path = home.file("big.txt");
        ASSERT_TRUE(textcodec::writeTextFile(path, list));
        QList<QProcess*> imports;
        for (int n = 0; n < 2; ++n) {
            auto* p = new QProcess;
            // Both processes start before either is waited on, so the two imports run at the same
            // time against one database.
            p->start(QStringLiteral(LEXIPHON_CLI), {"--yes", "import", path});
            imports.append(p);
        }
        for (QProcess* p : imports) {
            // Each import gets up to two minutes. The QProcess is deleted right after, because
            // nothing else owns it.
            EXPECT_TRUE(p->waitForFinished(120000));
            delete p;
        }
        const QStringList lines = textcodec::splitLines(runCli({"list"}).out);
        EXPECT_EQ(lines.size(), expected);
        QSet<QString> numbers;
        for (const QString& line : lines) {
            // A list line's number is the text before its first two spaces. Duplicate numbers
            // would make the set smaller than the line count.
            numbers.insert(line.section("  ", 0, 0));
        }
        EXPECT_EQ(numbers.size(), lines.size()) << "two words share a number";
        sqlite::Connection check("check");
        ASSERT_TRUE(succeeded(check.open(wordDb(), {true})));
        auto distinct =
            sqlite::query(check.database(), "SELECT count(DISTINCT id), count(*) FROM word");
        ASSERT_TRUE(distinct && distinct->next());
        // Counting in the database itself checks the same thing without relying on the list's
        // output: the number of distinct ids must equal the number of rows.
        EXPECT_EQ(distinct->value(0).toInt(), distinct->value(1).toInt());
        EXPECT_EQ(distinct->value(1).toInt(), expected);
    }
}
