#pragma once

#include "platform/result/result.h"

#include <QString>
#include <QtGlobal>
#include <vector>

// The one text-to-speech engine of the process. It is started on first use and
// never shut down; every call is serialised, as the engine is not reentrant.
namespace speech::engine {

// The engine's output rate in Hz (mono, 16-bit); 0 when it cannot start.
int sampleRate();

// Speaks plain text with the voice of the given engine language ("en-us",
// "en-gb", "cmn") at the given words per minute, appending the samples.
Status synthesize(const QString& language, int wordsPerMinute, const QString& text,
                  std::vector<qint16>* samples);

// Words per minute bounds the engine accepts, and its usual speed.
int minimumWordsPerMinute();
int maximumWordsPerMinute();
int normalWordsPerMinute();

} // namespace speech::engine
