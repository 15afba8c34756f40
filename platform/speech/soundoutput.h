#pragma once

#include "platform/speech/audioformat.h"

#include <QByteArray>

namespace speech {

// Where spoken previews go. play() cuts whatever is still playing. The sound
// device lives in platform/media, so that programs without windows never load
// the multimedia libraries.
class SoundOutput {
  public:
    virtual ~SoundOutput() = default;
    virtual void play(const QByteArray& samples, const WaveFormat& format) = 0;
    virtual void stop() = 0;
};

} // namespace speech
