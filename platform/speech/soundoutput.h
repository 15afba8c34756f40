#pragma once

#include "platform/speech/audioformat.h"

#include <QBuffer>
#include <QByteArray>
#include <memory>

class QAudioSink;

namespace speech {

// Where spoken previews go. play() cuts whatever is still playing.
class SoundOutput {
  public:
    virtual ~SoundOutput() = default;
    virtual void play(const QByteArray& samples, const WaveFormat& format) = 0;
    virtual void stop() = 0;
};

// The default sound device through Qt Multimedia. Playback runs on the
// calling thread's event loop; without a device nothing happens.
class DeviceSoundOutput : public SoundOutput {
  public:
    DeviceSoundOutput();
    ~DeviceSoundOutput() override;
    void play(const QByteArray& samples, const WaveFormat& format) override;
    void stop() override;

  private:
    std::unique_ptr<QAudioSink> sink_;
    QBuffer buffer_;
};

} // namespace speech
