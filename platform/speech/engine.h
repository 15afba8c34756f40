#pragma once

#include "platform/result/result.h"

#include <QString>
#include <QtGlobal>
#include <functional>

// The one text-to-speech engine of the process. It is started on first use and
// never shut down; every call is serialised, as the engine is not reentrant.
namespace speech::engine {

// The engine's output rate in Hz (mono, 16-bit); 0 when it cannot start.
int sampleRate();

// Takes the samples as the engine renders them, a run at a time; false
// stops the engine.
using SampleSink = std::function<bool(const qint16* samples, size_t count)>;

// Speaks plain text with the voice of the given engine language ("en-us",
// "en-gb", "cmn") at the given words per minute into the sink.
Status synthesize(const QString& language, int wordsPerMinute, const QString& text,
                  const SampleSink& sink);

// Words per minute bounds the engine accepts, and its usual speed.
int minimumWordsPerMinute();
int maximumWordsPerMinute();
int normalWordsPerMinute();

} // namespace speech::engine
