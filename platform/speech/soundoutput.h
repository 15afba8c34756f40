#pragma once

#include "platform/speech/audioformat.h"

#include <QByteArray>
#include <QString>

namespace speech {

// Where spoken previews go. play() cuts whatever is still playing. The sound
// device lives in platform/media, so that programs without windows never load
// the multimedia libraries.
class SoundOutput {
  public:
    virtual ~SoundOutput() = default;
    virtual void play(const QByteArray& samples, const WaveFormat& format) = 0;
    virtual void stop() = 0;
    // Why what is played now would not be heard (no sound device), fit to
    // show; empty when it would.
    virtual QString unavailable() const { return {}; }
};

} // namespace speech
