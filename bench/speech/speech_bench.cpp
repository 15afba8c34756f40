// Time to render one word and one sentence into a 16 kHz 16-bit mono file,
// time and peak memory of a text that runs into the ten-minute limit, and
// for each engine's voices the time per sentence and the real-time factor.
#include "platform/speech/voice.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <thread>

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

const char* const kEngineVoices[] = {
    "eSpeak English (America)",
    "Festival slt HTS (English, US female)",
    "Festival kal diphone (English, US male)",
    "Flite rms (English, US male)",
    "Flite kal16 (English, US male)",
    "Flite awb (English, Scottish male)",
    "Flite slt (English, US female)",
    "eSpeak Chinese (Mandarin)",
};

// One example sentence in a voice, after a first rendering that loads it:
// milliseconds per sentence, and the rendering time over the audio's length.
void BM_SentenceByVoice(benchmark::State& state) {
    const QString name = QString::fromUtf8(kEngineVoices[state.range(0)]);
    state.SetLabel(kEngineVoices[state.range(0)]);
    const QString text = name.contains(QLatin1String("Chinese"))
                             ? QStringLiteral("我每天早上上班前吃一个苹果。")
                             : QStringLiteral("I eat an apple every morning before work.");
    const QString markup = QStringLiteral("<voice required=\"name=%1\">").arg(name) + text;
    const speech::Voice voice(speech::UserDefaults{speech::installedVoices().value(0), 0});
    if (!voice.render(markup)) {
        state.SkipWithError("the voice cannot speak");
        return;
    }
    double audio = 0;
    QElapsedTimer clock;
    clock.start();
    for (auto _ : state) {
        const Result<speech::Pcm> pcm = voice.render(markup);
        if (!pcm) {
            state.SkipWithError("speaking failed");
            return;
        }
        audio += pcm->seconds();
    }
    // Wall time: festival renders in a process of its own.
    state.counters["real_time_factor"] = double(clock.nsecsElapsed()) / 1e9 / audio;
}

// Two example sentences with the default voice (festival's HTS voice): one
// caller after the other (1), or two callers at once (2), as two builders of
// a run speak. On two cores two at once take about the time of one.
void BM_TwoFestivalTexts(benchmark::State& state) {
    const auto token =
        speech::findVoiceByName(QStringLiteral("Festival slt HTS (English, US female)"));
    if (!token) {
        state.SkipWithError("festival is not installed");
        return;
    }
    const speech::Voice voice(speech::UserDefaults{*token, 0});
    const QString texts[] = {QStringLiteral("I eat an apple every morning before work."),
                             QStringLiteral("The children walk to school along the river.")};
    auto speak = [&voice](const QString& text) { return voice.render(text).ok(); };
    // Both festivals started and their voice loaded.
    std::thread warm([&] { speak(texts[0]); });
    speak(texts[1]);
    warm.join();
    for (auto _ : state) {
        if (state.range(0) == 1) {
            speak(texts[0]);
            speak(texts[1]);
        } else {
            std::thread other([&] { speak(texts[0]); });
            speak(texts[1]);
            other.join();
        }
    }
}

} // namespace

BENCHMARK(BM_TwoFestivalTexts)->Arg(1)->Arg(2)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SentenceByVoice)->DenseRange(0, 7)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderWord)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderSentence)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderTextPastTheLimit)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK_MAIN();
