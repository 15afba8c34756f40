// A "Do!" run over 50 spoken words with every part on (order 4, 25 words per
// file) three ways, with the encoder runs and the CPU of this process and of
// the encoder processes; and the CPU the process uses while it waits for lame.
#include "lexiphon/generation/generator.h"
#include "lexiphon/settings/settings.h"
#include "lexiphon/settings/voices.h"
#include "lexiphon/wordstore/worddb.h"
#include "platform/encoder/encoder.h"
#include "platform/folders/folders.h"
#include "platform/prompts/prompts.h"
#include "platform/speech/voice.h"
#include "platform/wav/wavhead.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <map>
#include <memory>
#include <optional>
#include <sys/resource.h>

namespace {

// Fifty distinct words, so std::size(kWords) is 50, and a run counts as complete only when it
// builds exactly that many.
const char* const kWords[] = {
    "apple", "river",  "stone", "cloud", "green", "table", "light", "quick", "sleep", "water",
    "music", "paper",  "bread", "house", "smile", "train", "brave", "chair", "dream", "earth",
    "field", "glass",  "heart", "juice", "knife", "lemon", "money", "night", "ocean", "plant",
    "queen", "radio",  "sugar", "tiger", "uncle", "voice", "wheel", "youth", "zebra", "angle",
    "beach", "candle", "dance", "eagle", "flame", "grape", "honey", "index", "jelly", "kite",
};

// User plus system CPU time of every thread of this process, in seconds: 2 s and 500000 µs add up
// to 2.5.
double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// A private program folder with the letters and an empty word database.
class BenchHome {
  public:
    // Each instance owns a fresh temporary folder that is removed with it, so each benchmark case
    // starts from an empty home.
    BenchHome() {
        qputenv("LEXIPHON_REGISTRY", (dir_.path() + "/registry.ini").toUtf8());
        QDir().mkpath(folders::tempFolder(path()));
        // LEXIPHON_BENCH_LETTERS is a string macro given at build time. Every .wav file in that
        // folder is copied into letter/ of this home, and an empty folder copies nothing.
        const QDir letters(QStringLiteral(LEXIPHON_BENCH_LETTERS));
        QDir().mkpath(dir_.filePath("letter"));
        for (const QString& name : letters.entryList({"*.wav"}, QDir::Files)) {
            QFile::copy(letters.filePath(name), dir_.filePath("letter/" + name));
        }
    }
    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.filePath(name); }

  private:
    QTemporaryDir dir_;
};

// All parts on: Spell, Sample, Mean, ECTTS and MeanAll, with Sequence 4 and MergeNum 25. Following
// the header's 25 words per file, the 50 words fill two files.
Settings allPartsOn(const QString& englishVoice) {
    Settings s = withInstalledVoices(defaultSettings());
    s.VOICE1 = englishVoice;
    s.Spell = s.Sample = s.Mean = true;
    s.ECTTS = s.MeanAll = true;
    s.Sequence = 4;
    s.MergeNum = 25;
    s.WordSelect = 1;
    return s;
}

// Counts the encoder's runs (a round trip is two) on every clone.
class CountingEncoder : public encoder::Encoder {
  public:
    // The counter is held through a shared_ptr, so every clone adds to one atomic total.
    CountingEncoder(std::shared_ptr<encoder::Encoder> inner, std::shared_ptr<std::atomic<int>> runs)
        : inner_(std::move(inner)), runs_(std::move(runs)) {}
    // A clone wraps a clone of the inner encoder but keeps the same counter, so runs on any
    // builder thread are summed together.
    std::unique_ptr<Encoder> clone() const override {
        return std::make_unique<CountingEncoder>(inner_->clone(), runs_);
    }
    encoder::EncodeStatus encode(const QString& rate, const QString& in, const QString& out,
                                 bool mp3Input) override {
        // Each encode, decode or stream counts one run.
        ++*runs_;
        return inner_->encode(rate, in, out, mp3Input);
    }
    encoder::EncodeStatus decode(const QString& in, const QString& out) override {
        ++*runs_;
        return inner_->decode(in, out);
    }
    // A round trip counts two runs, an encode and a decode. The count is taken before the call, so
    // a failed round trip still counts two.
    encoder::EncodeStatus roundtrip(const QString& rate, const QString& in, const QString& out,
                                    bool mp3Input, const QString& scratch,
                                    const std::function<void()>& afterEncode) override {
        *runs_ += 2;
        return inner_->roundtrip(rate, in, out, mp3Input, scratch, afterEncode);
    }
    // Passed through unchanged, so the wrapper reports the same capability as the encoder it
    // wraps.
    bool takesMemory() const override { return inner_->takesMemory(); }
    Result<QByteArray> roundtripData(const QString& rate, const QByteArray& file, const QString& in,
                                     const QString& out, bool mp3Input,
                                     const std::function<void()>& afterEncode) override {
        *runs_ += 2;
        return inner_->roundtripData(rate, file, in, out, mp3Input, afterEncode);
    }
    std::unique_ptr<encoder::Mp3Stream> stream(const QString& rate, int sampleRate,
                                               int channels) override {
        ++*runs_;
        return inner_->stream(rate, sampleRate, channels);
    }

  private:
    std::shared_ptr<encoder::Encoder> inner_;
    std::shared_ptr<std::atomic<int>> runs_;
};

// getrusage counts only children that have ended and been waited for, so a lame process still
// running when this is read is not in the figure yet.
double childCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Files opened under one folder (the program folder of a run), by every
// thread of the process: the C library's open calls are wrapped below.
struct OpenCounter {
    // The wrappers call count on every open in the process, so counting stays off outside
    // generator.run to keep setup and reporting out.
    std::atomic<bool> on = false;
    // The output folder lies inside the program folder, which is why count tests the output prefix
    // first. Otherwise every output open would also match the work prefix.
    char folder[4096] = {};
    char output[4096] = {};
    std::atomic<long> work = 0;    // the work files, letters and the like
    std::atomic<long> outputs = 0; // files of the output folder
    // Only absolute paths under a prefix count. An openat name relative to a directory descriptor
    // is matched on that name alone, and usually matches neither prefix.
    void count(const char* path) {
        if (!on.load() || path == nullptr) {
            return;
        }
        if (std::strncmp(path, output, std::strlen(output)) == 0) {
            ++outputs;
        } else if (std::strncmp(path, folder, std::strlen(folder)) == 0) {
            ++work;
        }
    }
};
// One counter for the whole process, built on first use, so the C-level wrappers can reach it from
// any thread without setup.
OpenCounter& opens() {
    static OpenCounter counter;
    return counter;
}

// Words per second of each way to run, for the comparison printed at the end.
std::map<int, double>& wordsPerSecond() {
    // Keyed by way * kEngines + engine, so way 2 with engine 1 is key 7. BM_Run50Words fills it
    // and main reads it after every benchmark has run.
    static std::map<int, double> figures;
    return figures;
}

// The CPU seconds of this process and the wall seconds of each way's runs.
struct CpuAndWall {
    double cpu = 0;
    double wall = 0;
};
std::map<int, CpuAndWall>& cpuAndWall() {
    static std::map<int, CpuAndWall> figures;
    return figures;
}

// Work-file opens per word and output-file opens per run of each way.
std::map<int, std::pair<double, double>>& fileOpens() {
    static std::map<int, std::pair<double, double>> figures;
    return figures;
}

// The values are the first benchmark argument, and they form the high part of the figure keys.
enum Way { LameProgram = 0, InProcessOneBuilder = 1, InProcessTwoBuilders = 2 };

// The English voice of a run: each engine's default voice. The three ways
// are compared on espeak-ng's.
const char* const kEnglishVoices[] = {"eSpeak English (America)",
                                      "Festival slt HTS (English, US female)",
                                      "Flite rms (English, US male)"};
// The number of entries in kEnglishVoices and the stride of the figure keys.
constexpr int kEngines = 3;

// The same 50-word run three ways: (a) the lame program, one builder;
// (b) in process, one builder; (c) in process, two builders.
void BM_Run50Words(benchmark::State& state) {
    // range(0) is the way and range(1) an index into kEnglishVoices, as registered at the bottom.
    const Way way = static_cast<Way>(state.range(0));
    const int engine = static_cast<int>(state.range(1));
    BenchHome home;
    WordDb db(QStringLiteral("bench"));
    if (!db.open(home.file("word.db"))) {
        state.SkipWithError("cannot open the word database");
        return;
    }
    // Every word gets a meaning and a sentence that names it, so each part turned on has text to
    // speak. A failed append skips the case.
    for (const char* w : kWords) {
        WordRecord r;
        r.word = QString::fromLatin1(w);
        r.mean = QStringLiteral("一个常用词");
        r.sample = QStringLiteral("I say %1 every day. 我每天都说这个词。").arg(r.word);
        if (!db.append(r, false)) {
            state.SkipWithError("cannot store the words");
            return;
        }
    }
    const Settings settings = allPartsOn(QString::fromUtf8(kEnglishVoices[engine]));
    ScriptedPrompts prompts;
    // Shared with every clone of the counting encoder, so it ends up as the runs of all iterations
    // of this case together.
    auto runs = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<encoder::Encoder> inner;
    // Way (a) runs the external lame program found through this home. Ways (b) and (c) use the
    // in-process encoder and differ only in the builder count in the request.
    if (way == LameProgram) {
        inner = std::make_shared<encoder::Lame>(encoder::findLame(home.path()));
    } else {
        inner = std::make_shared<encoder::InProcessEncoder>();
    }
    CountingEncoder counting(inner, runs);
    // The first installed voice, or a default-constructed one when none is installed.
    const speech::Voice voice(speech::UserDefaults{speech::installedVoices().value(0), 0});
    Generator generator(prompts, counting, voice, RunFolders(home.path()));
    GenerationObserver observer;
    // Rows are read from the database by a callback in stored order, 50 words are asked for, and
    // way (c) asks for two builders where the other ways ask for one.
    const GenerationRequest request{
        [&db] { return db.runRows(WordFilter::All, ListOrder::Stored); },
        nullptr,
        settings,
        home.file("output"),
        static_cast<int>(std::size(kWords)),
        way == InProcessTwoBuilders ? 2 : 1};
    GenerationSummary total;
    OpenCounter& counter = opens();
    // The trailing slash keeps the prefix test to paths inside the folder. A sibling such as
    // output2 would otherwise match the output prefix.
    std::snprintf(counter.folder, sizeof counter.folder, "%s/", qPrintable(home.path()));
    std::snprintf(counter.output, sizeof counter.output, "%s/", qPrintable(home.file("output")));
    // Zeroed per case because the counter is static. Otherwise the counts of the previous case
    // would carry over.
    counter.work = 0;
    counter.outputs = 0;
    double cpu = 0;
    double childCpu = 0;
    // runWall brackets the same span as the CPU readings and feeds core_use. The shares below
    // divide by the generator's own total.wallSeconds instead.
    double runWall = 0; // around the whole call, as the CPU is measured
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const double cpuBefore = cpuSeconds();
        const double childBefore = childCpuSeconds();
        counter.on = true;
        const GenerationSummary summary = generator.run(request, observer);
        counter.on = false;
        cpu += cpuSeconds() - cpuBefore;
        runWall += static_cast<double>(clock.nsecsElapsed()) / 1e9;
        childCpu += childCpuSeconds() - childBefore;
        // An incomplete run, a different word count or any prompt record left over fails the case
        // rather than timing a partial run.
        if (!summary.completed || summary.words != std::ssize(kWords) ||
            !prompts.records().isEmpty()) {
            state.SkipWithError("the run did not build every word");
            return;
        }
        total.words += summary.words;
        total.wallSeconds += summary.wallSeconds;
        total.waits.lame += summary.waits.lame;
        total.waits.tts += summary.waits.tts;
    }
    // Rates divide totals over all iterations: three iterations of 50 words, 150 words in 30 s,
    // give 5 words per second.
    const double wall = total.wallSeconds;
    const double iterations = static_cast<double>(state.iterations());
    state.counters["words_per_second"] = total.words / wall;
    // runs holds the encoder runs of every iteration. For example, 300 runs over 3 iterations of
    // 50 words give 2 per word and 100 per run.
    state.counters["encoder_runs_per_word"] = *runs / static_cast<double>(total.words);
    state.counters["encoder_runs_per_run"] = *runs / iterations;
    state.counters["file_opens_per_word"] = counter.work / static_cast<double>(total.words);
    state.counters["output_opens_per_run"] = counter.outputs / iterations;
    fileOpens()[way * kEngines + engine] = {counter.work / static_cast<double>(total.words),
                                            counter.outputs / iterations};
    // CPU of this process (its threads and the speech engine) and of the
    // encoder processes it started, against the wall time.
    state.counters["process_cpu_share"] = cpu / wall;
    // CPU over the bracketed wall time: 18 s of CPU in 10 s of wall gives 1.8, nearly two cores
    // busy on average.
    state.counters["core_use"] = cpu / runWall;
    state.counters["child_cpu_share"] = childCpu / wall;
    state.counters["tts_share"] = total.waits.tts / wall;
    wordsPerSecond()[way * kEngines + engine] = total.words / wall;
    cpuAndWall()[way * kEngines + engine] = {cpu, runWall};
}

// Core use (CPU / wall) beside words/s, and whether the run keeps both cores
// busy: wall <= 1.15 x CPU/2.
void printCoreUse(Way way, int engine, const char* label) {
    const auto& figures = cpuAndWall();
    const auto it = figures.find(way * kEngines + engine);
    // A case that was not run, or was skipped, stored no figures and prints nothing.
    if (it == figures.end()) {
        return;
    }
    const auto [cpu, wall] = it->second;
    // With 20 s of CPU, two fully busy cores would take 10 s of wall time, so the limit is 11.5 s.
    // A wall of 11 s is met and 12 s is not.
    const double limit = 1.15 * cpu / 2;
    std::printf("%s: words/s %.2f, core use %.2f (CPU %.2f s in %.2f s wall); "
                "wall <= 1.15 x CPU/2 (%.2f s): %s\n",
                label, wordsPerSecond()[way * kEngines + engine], cpu / wall, cpu, wall, limit,
                wall <= limit ? "met" : "not met");
}

// Files opened per word besides the output files, against at most 3.
void printFileOpens(Way way, int engine, const char* label) {
    const auto it = fileOpens().find(way * kEngines + engine);
    if (it == fileOpens().end()) {
        return;
    }
    // Only work-file opens are held to the limit of 3 per word. Output opens are shown per run for
    // reference.
    const auto [perWord, outputs] = it->second;
    std::printf("%s: file opens per word %.2f (output files: %.0f opens per run); "
                "at most 3 per word: %s\n",
                label, perWord, outputs, perWord <= 3 ? "met" : "not met");
}

// One long encode: the process should sleep while lame works.
void BM_CpuWhileWaitingForLame(benchmark::State& state) {
    // The tone file goes into a fresh home, and lame is found through that home as in way (a).
    BenchHome home;
    const QString wav = home.file("long.wav");
    {
        // 60 s of a tone, 16 kHz 16-bit mono.
        constexpr int kRate = 16000;
        // Two bytes per sample at 16000 samples a second for 60 s make 1,920,000 bytes of data.
        QByteArray data;
        data.reserve(kRate * 2 * 60);
        for (int i = 0; i < kRate * 60; ++i) {
            const auto v = static_cast<qint16>(6000 * std::sin(i * 0.07));
            // Each 16-bit sample is appended low byte first, the little-endian order of WAV data.
            data.append(static_cast<char>(v & 0xff)).append(static_cast<char>((v >> 8) & 0xff));
        }
        // The header gives the rate, one channel, 16 bits and the data length, and is written in
        // front of the samples.
        const WavHead h = WavHead::pcm(kRate, 1, 16, static_cast<qint32>(data.size()));
        QFile f(wav);
        f.open(QIODevice::WriteOnly);
        f.write(h.toBytes() + data);
    }
    encoder::Lame lame(encoder::findLame(home.path()));
    double cpu = 0;
    double wall = 0;
    // The ratio of own CPU to wall time shows what the waiting process itself uses while lame
    // encodes the same minute of audio, near 0 when it sleeps.
    for (auto _ : state) {
        const double cpuBefore = cpuSeconds();
        QElapsedTimer clock;
        clock.start();
        if (!lame.encode("32", wav, home.file("long.mp3")).ok()) {
            state.SkipWithError("the encoder failed");
            return;
        }
        wall += clock.nsecsElapsed() / 1e9;
        cpu += cpuSeconds() - cpuBefore;
    }
    state.counters["own_cpu_per_wait_second"] = cpu / wall;
}

} // namespace

// The open calls of the C library, counted on their way through.
extern "C" {
using OpenFunction = int (*)(const char*, int, ...);
using OpenAtFunction = int (*)(int, const char*, int, ...);

// Defines a function under the C library's own name, so opens that resolve by that name land here.
// The real function is looked up once with RTLD_NEXT. A mode argument exists only when O_CREAT or
// O_TMPFILE is set, so it is read from the variable arguments only then, and 0 is passed
// otherwise.
#define LEXIPHON_COUNTED_OPEN(name)                                                                \
    int name(const char* path, int flags, ...) {                                                   \
        static const auto real = reinterpret_cast<OpenFunction>(dlsym(RTLD_NEXT, #name));          \
        va_list args;                                                                              \
        va_start(args, flags);                                                                     \
        const mode_t mode = (flags & (O_CREAT | O_TMPFILE)) != 0 ? va_arg(args, mode_t) : 0;       \
        va_end(args);                                                                              \
        opens().count(path);                                                                       \
        return real(path, flags, mode);                                                            \
    }
// The same wrapper for openat, which also takes a directory descriptor. count sees only the path
// argument.
#define LEXIPHON_COUNTED_OPENAT(name)                                                              \
    int name(int dir, const char* path, int flags, ...) {                                          \
        static const auto real = reinterpret_cast<OpenAtFunction>(dlsym(RTLD_NEXT, #name));        \
        va_list args;                                                                              \
        va_start(args, flags);                                                                     \
        const mode_t mode = (flags & (O_CREAT | O_TMPFILE)) != 0 ? va_arg(args, mode_t) : 0;       \
        va_end(args);                                                                              \
        opens().count(path);                                                                       \
        return real(dir, path, flags, mode);                                                       \
    }
// The plain and the 64-bit names are both wrapped, so opens through either name are counted.
LEXIPHON_COUNTED_OPEN(open)
LEXIPHON_COUNTED_OPEN(open64)
LEXIPHON_COUNTED_OPENAT(openat)
LEXIPHON_COUNTED_OPENAT(openat64)
}

// Five cases: all three ways on engine 0, then two builders on the other two engines. Each case
// runs three iterations, and the rates use the totals over them.
BENCHMARK(BM_Run50Words)
    ->ArgNames({"way", "engine"})
    ->Args({LameProgram, 0})
    ->Args({InProcessOneBuilder, 0})
    ->Args({InProcessTwoBuilders, 0})
    ->Args({InProcessTwoBuilders, 1})
    ->Args({InProcessTwoBuilders, 2})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_CpuWhileWaitingForLame)->Unit(benchmark::kMillisecond)->Iterations(3);

// The Qt core application exists before any benchmark runs. After they finish, the summary reads
// the figure maps the benchmarks filled.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const auto& figures = wordsPerSecond();
    // Empty when that case was not run or was skipped, so a filtered run prints only the figures
    // it has.
    auto figure = [&figures](Way way, int engine) {
        const auto it = figures.find(way * kEngines + engine);
        return it == figures.end() ? std::optional<double>() : std::optional(it->second);
    };
    // Ratios are against way (a): (b) at 6 words/s against (a) at 4 prints 1.50x.
    if (const auto a = figure(LameProgram, 0)) {
        std::printf("words/s: (a) lame program, one builder %.2f", *a);
        if (const auto b = figure(InProcessOneBuilder, 0)) {
            std::printf("; (b) in process, one builder %.2f (%.2fx)", *b, *b / *a);
        }
        if (const auto c = figure(InProcessTwoBuilders, 0)) {
            std::printf("; (c) in process, two builders %.2f (%.2fx)", *c, *c / *a);
        }
        std::printf("\n");
    }
    std::printf("words/s with each engine's default English voice (in process, two builders):");
    for (int engine = 0; engine < kEngines; ++engine) {
        if (const auto w = figure(InProcessTwoBuilders, engine)) {
            std::printf(" %s %.2f;", kEnglishVoices[engine], *w);
        }
    }
    std::printf("\n");
    // Each line prints only if its case ran and was not skipped.
    printCoreUse(InProcessOneBuilder, 0, "(b) in process, one builder");
    printCoreUse(InProcessTwoBuilders, 0, "(c) in process, two builders");
    printFileOpens(InProcessTwoBuilders, 0, "(c) in process, two builders");
    return 0;
}
