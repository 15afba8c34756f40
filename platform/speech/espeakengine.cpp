#include "platform/speech/espeakengine.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <espeak-ng/speak_lib.h>
#include <mutex>

namespace speech {

namespace {

// The sink of the call in progress; only touched with the engine's lock held.
const SampleSink* g_sink = nullptr;

// Returning 1 makes the engine stop.
int collect(short* wav, int count, espeak_EVENT*) {
    if (wav && count > 0 && g_sink) {
        return (*g_sink)(wav, size_t(count)) ? 0 : 1;
    }
    return 0;
}

// Voices by their files where espeak-ng can find them by name: that needs no
// list of all its voices, while choosing by language reads every voice file
// once. It lower-cases the name, so US English (gmw/en-US) cannot be found
// that way and, like any other, is chosen by its language property.
bool selectLanguage(const QByteArray& language) {
    static const QHash<QByteArray, QByteArray> files = {{"en-gb", "gmw/en"}, {"cmn", "sit/cmn"}};
    if (const auto file = files.value(language);
        !file.isEmpty() && espeak_SetVoiceByName(file.constData()) == EE_OK) {
        return true;
    }
    espeak_VOICE wanted;
    std::memset(&wanted, 0, sizeof wanted);
    wanted.languages = language.constData();
    return espeak_SetVoiceByProperties(&wanted) == EE_OK;
}

class EspeakEngine final : public Engine {
  public:
    QList<EngineVoice> voices() override {
        if (rate() == 0) {
            return {};
        }
        return {{QStringLiteral("eSpeak English (America)"), QStringLiteral("eSpeak-en-US"),
                 QStringLiteral("409"), QStringLiteral("en-us")},
                {QStringLiteral("eSpeak English (Great Britain)"), QStringLiteral("eSpeak-en-GB"),
                 QStringLiteral("809"), QStringLiteral("en-gb")},
                {QStringLiteral("eSpeak Chinese (Mandarin)"), QStringLiteral("eSpeak-zh-CN"),
                 QStringLiteral("804"), QStringLiteral("cmn")}};
    }

    int sampleRate(const QString&) override { return rate(); }

    Status synthesize(const QString& key, int rate, const QString& text,
                      const SampleSink& sink) override {
        std::lock_guard lock(mutex_);
        if (startedRate() == 0) {
            return Failure{QStringLiteral("The speech engine could not start")};
        }
        // A change of voice reloads its dictionary: made only when needed.
        if (key != selected_ && !selectLanguage(key.toUtf8())) {
            selected_.clear();
            return Failure{QStringLiteral("No speech voice for language %1").arg(key)};
        }
        selected_ = key;
        espeak_SetParameter(espeakRATE, wordsPerMinute(rate), 0);
        const QByteArray utf8 = text.toUtf8();
        g_sink = &sink;
        const espeak_ERROR result =
            espeak_Synth(utf8.constData(), size_t(utf8.size()) + 1, 0, POS_CHARACTER, 0,
                         espeakCHARS_UTF8, nullptr, nullptr);
        g_sink = nullptr;
        if (result != EE_OK) {
            return Failure{QStringLiteral("The speech engine failed to speak")};
        }
        return Status::success();
    }

  private:
    int rate() {
        std::lock_guard lock(mutex_);
        return startedRate();
    }

    // Started once, with the lock held by the caller.
    static int startedRate() {
        static const int rate = [] {
            const int r =
                espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT);
            if (r > 0) {
                espeak_SetSynthCallback(collect);
            }
            return r > 0 ? r : 0;
        }();
        return rate;
    }

    std::mutex mutex_;
    QString selected_; // the voice espeak-ng speaks with now
};

} // namespace

Engine& espeakEngine() {
    static EspeakEngine* engine = new EspeakEngine; // lives as long as the process
    return *engine;
}

int wordsPerMinute(int rate) {
    const double wpm = espeakRATE_NORMAL * std::pow(3.0, std::clamp(rate, -10, 10) / 10.0);
    return std::clamp(int(std::lround(wpm)), int(espeakRATE_MINIMUM), int(espeakRATE_MAXIMUM));
}

} // namespace speech
