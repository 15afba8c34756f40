// Sonrel's index check (lexiphon-cli check-index) and its repair on a 50 MB
// index: the time and the peak memory (resident set) of the program, each
// run in a process of its own, beside the goal.
#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

constexpr qint64 kIndexBytes = 50 << 20;
constexpr double kGoalSeconds = 1.0;
constexpr long kGoalKb = 50 << 10;

// The index as a recorder makes it: one entry a line, CR LF ended, with or
// without the "[word]" header in front (without it, the check repairs it).
void writeIndex(const QString& path, bool header) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        qFatal("cannot write %s", qPrintable(path));
    }
    QByteArray bytes = header ? QByteArray("[word]\r\n") : QByteArray();
    for (int i = 0; f.size() + bytes.size() < kIndexBytes; ++i) {
        bytes += QStringLiteral("word%1=D:\\voice\\%2\\word%1.wav\r\n")
                     .arg(i, 7, 10, QLatin1Char('0'))
                     .arg(i % 97)
                     .toLatin1();
        if (bytes.size() > (1 << 20)) {
            f.write(bytes);
            bytes.clear();
        }
    }
    f.write(bytes);
}

struct Ran {
    int code = -1;
    double seconds = 0;
    long peakKb = 0;
};

// Runs the program with the arguments and waits for it, its output dropped.
Ran run(const std::vector<std::string>& arguments, const QTemporaryDir& home) {
    std::vector<char*> argv;
    for (const std::string& a : arguments) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    qputenv("LEXIPHON_HOME", home.filePath(QStringLiteral("home")).toLocal8Bit());
    qputenv("LEXIPHON_REGISTRY", home.filePath(QStringLiteral("registry.ini")).toLocal8Bit());
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    Ran r;
    QElapsedTimer timer;
    timer.start();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        rusage usage{};
        if (wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status)) {
            r.code = WEXITSTATUS(status);
        }
        r.peakKb = usage.ru_maxrss;
    }
    r.seconds = timer.nsecsElapsed() / 1e9;
    posix_spawn_file_actions_destroy(&actions);
    return r;
}

void report(benchmark::State& state, const char* what, const Ran& r) {
    state.counters["seconds"] = r.seconds;
    state.counters["peak_MB"] = r.peakKb / 1024.0;
    if (r.code != 0) {
        state.SkipWithError("lexiphon-cli check-index failed");
    }
    std::printf("%s of a 50 MB index: %.3f s, peak %.1f MB (goal: < %.0f s, <= %ld MB)\n", what,
                r.seconds, r.peakKb / 1024.0, kGoalSeconds, kGoalKb / 1024);
}

void BM_CheckIndex(benchmark::State& state) {
    QTemporaryDir dir;
    const QString index = dir.filePath(QStringLiteral("word.idx"));
    writeIndex(index, true);
    Ran r;
    for (auto _ : state) {
        r = run({LEXIPHON_CLI, "check-index", index.toStdString()}, dir);
    }
    report(state, "check", r);
}
BENCHMARK(BM_CheckIndex)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_RepairIndex(benchmark::State& state) {
    QTemporaryDir dir;
    const QString index = dir.filePath(QStringLiteral("word.idx"));
    Ran r;
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(index + QStringLiteral(".bak"));
        writeIndex(index, false);
        state.ResumeTiming();
        r = run({LEXIPHON_CLI, "check-index", "--repair", index.toStdString()}, dir);
    }
    report(state, "check and repair", r);
}
BENCHMARK(BM_RepairIndex)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
