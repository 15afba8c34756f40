#pragma once

#include "platform/speech/engine.h"

namespace speech {

// espeak-ng in process: US and British English and Mandarin.
Engine& espeakEngine();

// Words per minute of a rate -10..10: espeak-ng's usual speed, times 3 per 10
// steps, clamped to what it accepts.
int wordsPerMinute(int rate);

} // namespace speech
