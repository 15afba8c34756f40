// Time to render one word and one sentence into a 16 kHz 16-bit mono file,
// and time and peak memory of a text that runs into the ten-minute limit.
#include "platform/speech/voice.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

namespace {

constexpr int k16kHz16BitMono = 18;

void renderToFile(benchmark::State& state, const QString& markup) {
    QTemporaryDir dir;
    const speech::Voice voice(speech::UserDefaults{speech::installedVoices().value(0), 0});
    const QString path = dir.filePath("bench.wav");
    for (auto _ : state) {
        if (!voice.speakToFile(markup, path, k16kHz16BitMono)) {
            state.SkipWithError("speaking failed");
            break;
        }
    }
}

void BM_RenderWord(benchmark::State& state) {
    renderToFile(state, "apple");
}

void BM_RenderSentence(benchmark::State& state) {
    renderToFile(state, "I like apples very much, and I eat one every morning before work.");
}

// A 270 KB example at the highest rate: rendered up to ten minutes of speech
// in 48 kHz 16-bit stereo, then refused. Peak memory stays near that of a
// short text, as the audio goes to the file while it is rendered.
void BM_RenderTextPastTheLimit(benchmark::State& state) {
    QTemporaryDir dir;
    const speech::Voice voice(speech::UserDefaults{speech::installedVoices().value(0), 0});
    QString text = R"(<rate absspeed="10">)";
    while (text.size() < 270000) {
        text += "The quick brown fox jumps over the lazy dog, again and again. ";
    }
    constexpr int k48kHz16BitStereo = 39;
    for (auto _ : state) {
        const Status spoken = voice.speakToFile(text, dir.filePath("long.wav"), k48kHz16BitStereo);
        if (spoken) {
            state.SkipWithError("the text was not refused");
            break;
        }
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_MiB"] = double(usage.ru_maxrss) / 1024;
}

} // namespace

BENCHMARK(BM_RenderWord)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderSentence)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderTextPastTheLimit)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK_MAIN();
