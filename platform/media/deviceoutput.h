#pragma once

#include "platform/speech/soundoutput.h"

#include <QBuffer>
#include <memory>

class QAudioSink;

namespace media {

// The default sound device through Qt Multimedia. Playback runs on the
// calling thread's event loop; without a device nothing happens.
class DeviceSoundOutput : public speech::SoundOutput {
  public:
    DeviceSoundOutput();
    ~DeviceSoundOutput() override;
    void play(const QByteArray& samples, const speech::WaveFormat& format) override;
    void stop() override;

  private:
    std::unique_ptr<QAudioSink> sink_;
    QBuffer buffer_;
};

} // namespace media
