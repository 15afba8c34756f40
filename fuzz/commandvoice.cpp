// The command-voice file reader: a voice it accepts has every value it needs
// within range, and its command writes a WAV.
#include "platform/speech/commandvoice.h"
#include "fuzz/support.h"

#include <climits>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(fuzz::bytesOf(data, size));
    const auto voice = speech::parseCommandVoice(text, QStringLiteral("fuzz.voice"));
    if (!voice) {
        FUZZ_CHECK(!voice.error().isEmpty(), text);
        return 0;
    }
    FUZZ_CHECK(!voice->name.isEmpty() && !voice->language.isEmpty(), text);
    FUZZ_CHECK(voice->sampleRate > 0, QString::number(voice->sampleRate));
    FUZZ_CHECK(voice->timeoutSeconds > 0 && voice->timeoutSeconds <= speech::kMaxCommandTimeout,
               QString::number(voice->timeoutSeconds));
    // Its milliseconds fit the clock's int.
    FUZZ_CHECK(voice->timeoutSeconds <= INT_MAX / 1000, QString::number(voice->timeoutSeconds));
    FUZZ_CHECK(!voice->command.isEmpty(), text);
    FUZZ_CHECK(voice->command.mid(1).join(QLatin1Char(' ')).contains(QLatin1String("{wav}")), text);
    return 0;
}
