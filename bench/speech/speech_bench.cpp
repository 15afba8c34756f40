// Time to render one word and one sentence into a 16 kHz 16-bit mono file.
#include "platform/speech/voice.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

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

} // namespace

BENCHMARK(BM_RenderWord)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderSentence)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
