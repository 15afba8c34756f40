// A "Do!" run over 50 spoken words with every part on (order 4, 25 words per
// file), and the CPU the process uses while it waits for the encoder.
#include "lexiphon/generation/generationrun.h"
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
#include <benchmark/benchmark.h>
#include <cmath>
#include <sys/resource.h>

namespace {

const char* const kWords[] = {
    "apple", "river",  "stone", "cloud", "green", "table", "light", "quick", "sleep", "water",
    "music", "paper",  "bread", "house", "smile", "train", "brave", "chair", "dream", "earth",
    "field", "glass",  "heart", "juice", "knife", "lemon", "money", "night", "ocean", "plant",
    "queen", "radio",  "sugar", "tiger", "uncle", "voice", "wheel", "youth", "zebra", "angle",
    "beach", "candle", "dance", "eagle", "flame", "grape", "honey", "index", "jelly", "kite",
};

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// A private program folder with the letters and an empty word database.
class BenchHome {
  public:
    BenchHome() {
        qputenv("LEXIPHON_REGISTRY", (dir_.path() + "/registry.ini").toUtf8());
        QDir().mkpath(folders::tempFolder(path()));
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

Settings allPartsOn() {
    Settings s = withInstalledVoices(defaultSettings());
    s.Spell = s.Sample = s.Mean = true;
    s.ECTTS = s.MeanAll = true;
    s.Sequence = 4;
    s.MergeNum = 25;
    s.WordSelect = 1;
    return s;
}

void BM_Run50SpokenWords(benchmark::State& state) {
    BenchHome home;
    WordDb db(QStringLiteral("bench"));
    if (!db.open(home.file("word.db"))) {
        state.SkipWithError("cannot open the word database");
        return;
    }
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
    const Settings settings = allPartsOn();
    ScriptedPrompts prompts;
    encoder::Lame lame(encoder::findLame(home.path()));
    const speech::Voice voice(speech::UserDefaults{speech::installedVoices().value(0), 0});
    Generator generator(prompts, lame, voice, RunFolders(home.path()));
    GenerationObserver observer;
    const QString output = home.file("output");
    const GenerationRequest request{
        [&db] { return db.runRows(WordFilter::All, ListOrder::Stored); }, nullptr, settings,
        output, static_cast<int>(std::size(kWords))};
    GenerationSummary total;
    double cpu = 0;
    for (auto _ : state) {
        const double cpuBefore = cpuSeconds();
        const GenerationSummary summary = generator.run(request, observer);
        cpu += cpuSeconds() - cpuBefore;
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
    const double wall = total.wallSeconds;
    state.counters["words_per_second"] = total.words / wall;
    state.counters["lame_wait_share"] = total.waits.lame / wall;
    state.counters["tts_share"] = total.waits.tts / wall;
    state.counters["own_share"] = (wall - total.waits.lame - total.waits.tts) / wall;
    // CPU of this process (speech included) against the wall time: a process
    // that spun while waiting for the encoder would come close to 1.
    state.counters["process_cpu_share"] = cpu / wall;
}

// One long encode: the process should sleep while lame works.
void BM_CpuWhileWaitingForLame(benchmark::State& state) {
    BenchHome home;
    const QString wav = home.file("long.wav");
    {
        // 60 s of a tone, 16 kHz 16-bit mono.
        constexpr int kRate = 16000;
        QByteArray data;
        data.reserve(kRate * 2 * 60);
        for (int i = 0; i < kRate * 60; ++i) {
            const auto v = static_cast<qint16>(6000 * std::sin(i * 0.07));
            data.append(static_cast<char>(v & 0xff)).append(static_cast<char>((v >> 8) & 0xff));
        }
        const WavHead h = WavHead::pcm(kRate, 1, 16, static_cast<qint32>(data.size()));
        QFile f(wav);
        f.open(QIODevice::WriteOnly);
        f.write(h.toBytes() + data);
    }
    encoder::Lame lame(encoder::findLame(home.path()));
    double cpu = 0;
    double wall = 0;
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

BENCHMARK(BM_Run50SpokenWords)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CpuWhileWaitingForLame)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
