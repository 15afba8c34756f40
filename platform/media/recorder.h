#pragma once

#include "platform/result/result.h"

#include <QString>

namespace media {

// The wave-audio device of the add-voice dialog's recorder: records from the
// default input into a file, plays a file back, and stops either. Every
// command is done when it returns.
class Recorder {
  public:
    virtual ~Recorder() = default;
    // False when there is no recording device: the recorder cannot be used.
    virtual bool available() const = 0;
    // Starts recording from the default input; stop() writes the file.
    virtual Status start(const QString& path) = 0;
    // Ends a recording or a playback. A recording is in its file, 16 kHz
    // 16-bit mono PCM WAV, created or replaced, once this returns.
    virtual Status stop() = 0;
    // Plays the file from its start; stop() ends it.
    virtual Status play(const QString& path) = 0;
    virtual bool recording() const = 0;
};

} // namespace media
