// The time from launching the real lexiphon, offscreen, to the first paint of
// its main window, with an empty word list and with a long one.
//
// The program is started with LEXIPHON_EXIT_AFTER_PAINT=1, which makes it quit
// as soon as the main window has painted once; the time measured is launch to
// exit. LEXIPHON_HOME and LEXIPHON_REGISTRY point into a scratch folder per
// list, each holding a word.db made here.
//
// Run build/bench/startup_bench; it ends with both medians, their ratio and
// the goal.
#include "lexiphon/wordstore/worddb.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <vector>

namespace {

constexpr int kLongList = 7999;
constexpr double kGoalRatio = 2.0;

// A scratch home with the letter recordings (without them the program starts
// with a warning) and a word.db of `words` words, every fifth one marked.
bool makeHome(const QString& home, int words) {
    const QDir letters(QStringLiteral(LEXIPHON_BENCH_LETTERS));
    if (!QDir().mkpath(QDir(home).filePath("letter"))) {
        std::fprintf(stderr, "cannot make %s\n", qPrintable(home));
        return false;
    }
    for (const QString& name : letters.entryList({"*.wav"}, QDir::Files)) {
        if (!QFile::copy(letters.filePath(name), QDir(home).filePath("letter/" + name))) {
            std::fprintf(stderr, "cannot copy the letter %s\n", qPrintable(name));
            return false;
        }
    }
    WordDb db(QStringLiteral("bench%1").arg(words));
    if (const Status opened = db.open(QDir(home).filePath("word.db")); !opened) {
        std::fprintf(stderr, "cannot open the word database: %s\n", qPrintable(opened.error()));
        return false;
    }
    QList<WordRecord> rows;
    rows.reserve(words);
    for (int i = 0; i < words; ++i) {
        WordRecord r;
        r.word = QStringLiteral("word%1").arg(i);
        r.mean = QStringLiteral("意思%1").arg(i);
        r.sample = QStringLiteral("An example with word%1.").arg(i);
        r.selected = i % 5 == 0 ? 1 : 0;
        rows.append(r);
    }
    const WordDb::Appended appended = db.appendBatch(rows, kLongList + 1);
    if (!appended.status || appended.stored != words) {
        std::fprintf(
            stderr, "the words were not stored: %s\n",
            qPrintable(appended.status ? QStringLiteral("too few rows") : appended.status.error()));
        return false;
    }
    return true;
}

// Milliseconds from launch to exit; negative when the program failed.
double launch(const QString& home) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("LEXIPHON_HOME", home);
    env.insert("LEXIPHON_REGISTRY", QDir(home).filePath("registry.ini"));
    env.insert("LEXIPHON_EXIT_AFTER_PAINT", "1");
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    clock.start();
    p.start(QStringLiteral(LEXIPHON_BENCH_PROGRAM), {});
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        std::fprintf(stderr, "lexiphon did not quit after its first paint\n");
        return -1;
    }
    const double ms = clock.nsecsElapsed() / 1e6;
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "lexiphon failed (exit code %d)\n", p.exitCode());
        return -1;
    }
    return ms;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The scratch homes, made once; each launch's time by number of words.
struct Homes {
    QTemporaryDir scratch;
    std::map<int, QString> home;
    std::map<int, std::vector<double>> launches;

    Homes() {
        for (const int words : {0, kLongList}) {
            home[words] = scratch.filePath(QStringLiteral("home%1").arg(words));
            // The first launch writes the settings; it is not counted.
            if (!scratch.isValid() || !makeHome(home[words], words) || launch(home[words]) < 0) {
                qFatal("cannot prepare the program folder with %d words", words);
            }
        }
    }
};

Homes& homes() {
    static Homes h;
    return h;
}

// Each iteration launches the program over both lists, one after the other,
// so that a busy machine slows both alike; the time shown is the long list's.
void BM_StartupToFirstPaint(benchmark::State& state) {
    Homes& h = homes();
    for (auto _ : state) {
        const double empty = launch(h.home[0]);
        const double full = launch(h.home[kLongList]);
        if (empty < 0 || full < 0) {
            state.SkipWithError("lexiphon did not start and paint");
            break;
        }
        state.SetIterationTime(full / 1000);
        h.launches[0].push_back(empty);
        h.launches[kLongList].push_back(full);
    }
    if (!h.launches[0].empty()) {
        state.counters["empty_ms"] = median(h.launches[0]);
        state.counters["ratio"] = median(h.launches[kLongList]) / median(h.launches[0]);
    }
}

BENCHMARK(BM_StartupToFirstPaint)->Iterations(11)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Homes& h = homes();
    if (h.launches[0].empty() || h.launches[kLongList].empty()) {
        return 1;
    }
    const double e = median(h.launches[0]);
    const double f = median(h.launches[kLongList]);
    std::printf("startup to first paint, median of the launches:\n");
    std::printf("  empty list  %7.1f ms\n", e);
    std::printf("  %d words %7.1f ms\n", kLongList, f);
    std::printf("  ratio %.2f (goal: ratio <= %.0f) %s\n", f / e, kGoalRatio,
                f / e <= kGoalRatio ? "met" : "MISSED");
    return 0;
}
