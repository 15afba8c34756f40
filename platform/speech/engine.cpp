#include "platform/speech/engine.h"

#include <cstring>
#include <espeak-ng/speak_lib.h>
#include <mutex>

namespace speech::engine {

namespace {

std::mutex& engineMutex() {
    static std::mutex m;
    return m;
}

// The sink of the call in progress; only touched with the mutex held.
const SampleSink* g_sink = nullptr;

// Returning 1 makes the engine stop.
int collect(short* wav, int count, espeak_EVENT*) {
    if (wav && count > 0 && g_sink) {
        return (*g_sink)(wav, size_t(count)) ? 0 : 1;
    }
    return 0;
}

// Started once, with the mutex held by the caller.
int startedRate() {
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

// Some languages are not accepted as voice names, so voices are chosen by
// their language property.
bool selectLanguage(const QByteArray& language) {
    espeak_VOICE wanted;
    std::memset(&wanted, 0, sizeof wanted);
    wanted.languages = language.constData();
    return espeak_SetVoiceByProperties(&wanted) == EE_OK;
}

} // namespace

int sampleRate() {
    std::lock_guard lock(engineMutex());
    return startedRate();
}

Status synthesize(const QString& language, int wordsPerMinute, const QString& text,
                  const SampleSink& sink) {
    std::lock_guard lock(engineMutex());
    if (startedRate() == 0) {
        return Failure{QStringLiteral("The speech engine could not start")};
    }
    if (!selectLanguage(language.toUtf8())) {
        return Failure{QStringLiteral("No speech voice for language %1").arg(language)};
    }
    espeak_SetParameter(espeakRATE, wordsPerMinute, 0);
    const QByteArray utf8 = text.toUtf8();
    g_sink = &sink;
    const espeak_ERROR result = espeak_Synth(utf8.constData(), size_t(utf8.size()) + 1, 0,
                                             POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, nullptr);
    g_sink = nullptr;
    if (result != EE_OK) {
        return Failure{QStringLiteral("The speech engine failed to speak")};
    }
    return Status::success();
}

int minimumWordsPerMinute() {
    return espeakRATE_MINIMUM;
}
int maximumWordsPerMinute() {
    return espeakRATE_MAXIMUM;
}
int normalWordsPerMinute() {
    return espeakRATE_NORMAL;
}

} // namespace speech::engine
