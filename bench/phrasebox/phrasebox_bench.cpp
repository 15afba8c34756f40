// Importing dictionary examples (sample-db import-examples): the file read
// and every row checked against longman and stored, in one transaction. The
// import's time must grow with the rows, not with their square: each row's
// duplicate check is one look-up in an index. For comparison, the same
// import into a file of schema version 2 (no index on longman, the check
// reads the table) on fewer rows.
#include "lexiphon/examples/sampledb.h"
#include "phrasebox/examplefile.h"
#include "platform/sqlite/sqlite.h"
#include "platform/textcodec/textcodec.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <functional>

namespace {

// One row in ten repeats an earlier one: the duplicate rule has work to do.
constexpr int kRepeatEvery = 10;

// A TSV file of `rows` dictionary examples, made once per size.
QString exampleFile(const QTemporaryDir& dir, int rows) {
    const QString path = dir.filePath(QStringLiteral("examples-%1.tsv").arg(rows));
    if (QFile::exists(path)) {
        return path;
    }
    QString text = QStringLiteral("word\tsentence\tsoundfile\r\n");
    for (int i = 0; i < rows; ++i) {
        const int n = i % kRepeatEvery == kRepeatEvery - 1 ? i / 2 : i;
        const QString word = QStringLiteral("word%1").arg(n / 3, 6, 10, QLatin1Char('0'));
        text += word + u'\t' +
                QStringLiteral("The %1 stands in example number %2, as learners hear it.")
                    .arg(word)
                    .arg(n) +
                QStringLiteral("\tlongman\\%1\\%2-%3.mp3\r\n").arg(n % 100).arg(word).arg(n % 3);
    }
    if (!textcodec::writeTextFile(path, text)) {
        qFatal("cannot write the benchmark's example file");
    }
    return path;
}

struct Timed {
    double seconds = 0;
    phrasebox::ExampleImport done;
};

// Reads the file and imports its rows into the database, as the command does
// (a root folder is set, so every sound file is looked for).
Timed importFile(const QSqlDatabase& db, const QString& file, const QString& root) {
    QElapsedTimer timer;
    timer.start();
    const Result<phrasebox::ExampleFile> read = phrasebox::readExampleFile(file);
    if (!read) {
        qFatal("%s", qPrintable(read.error()));
    }
    const Result<phrasebox::ExampleImport> done =
        phrasebox::importExamples(db, read->rows, root, false, [](int, int) { return true; });
    if (!done) {
        qFatal("%s", qPrintable(done.error()));
    }
    return {timer.nsecsElapsed() / 1e9, *done};
}

// Opens the database the import goes into, in the folder; false when it cannot.
using MakeDb = std::function<bool(const QTemporaryDir& dir, sqlite::Connection& db)>;

// Imports `rows` rows into a database made anew by makeDb; the figure says
// the rows per second and, with a goal, the goal beside it.
void timeImport(benchmark::State& state, const MakeDb& makeDb, const char* what, const char* goal) {
    const int rows = static_cast<int>(state.range(0));
    QTemporaryDir dir;
    const QString file = exampleFile(dir, rows);
    const QString root = dir.filePath(QStringLiteral("root"));
    QDir().mkpath(root);
    Timed t;
    for (auto _ : state) {
        state.PauseTiming();
        sqlite::Connection db(QStringLiteral("bench-import"));
        if (!makeDb(dir, db)) {
            state.SkipWithError("cannot make the database to import into");
            break;
        }
        state.ResumeTiming();
        t = importFile(db.database(), file, root);
    }
    state.counters["rows"] = rows;
    state.counters["stored"] = t.done.stored;
    state.counters["duplicates"] = t.done.duplicates;
    state.counters["seconds"] = t.seconds;
    std::printf("%s: %d rows in %.3f s (%d stored, %d already stored)%s%s\n", what, rows, t.seconds,
                t.done.stored, t.done.duplicates, goal[0] ? ", goal: " : "", goal);
}

// A sample.db made as the example manager makes it.
bool currentSchema(const QTemporaryDir& dir, sqlite::Connection& db) {
    const QString path = dir.filePath(QStringLiteral("sample.db"));
    QFile::remove(path);
    return db.open(path) && examples::createSampleSchema(db.database());
}

// A sample.db as schema version 2 made it: no index on longman.
bool version2Schema(const QTemporaryDir& dir, sqlite::Connection& db) {
    const QString path = dir.filePath(QStringLiteral("version2.db"));
    QFile::remove(path);
    return db.open(path) && sqlite::migrate(db.database(), examples::sampleSchemaSteps().first(2));
}

void BM_DictionaryImport(benchmark::State& state) {
    timeImport(state, currentSchema, "dictionary import",
               state.range(0) <= 20000 ? "< 0.5 s" : "< 5 s");
}
BENCHMARK(BM_DictionaryImport)
    ->Arg(20000)
    ->Arg(200000)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void BM_DictionaryImportVersion2(benchmark::State& state) {
    timeImport(state, version2Schema, "dictionary import without the index (schema version 2)", "");
}
BENCHMARK(BM_DictionaryImportVersion2)
    ->Arg(10000)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
