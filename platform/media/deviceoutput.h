#pragma once

#include "platform/speech/soundoutput.h"

#include <QBuffer>
#include <memory>

class QAudioSink;

namespace media {

// Empty while there is a sound device to play to; else what to tell the user.
QString missingOutputDevice();

// The default sound device through Qt Multimedia. Playback runs on the
// calling thread's event loop; without a device nothing happens.
class DeviceSoundOutput : public speech::SoundOutput {
  public:
    DeviceSoundOutput();
    ~DeviceSoundOutput() override;
    void play(const QByteArray& samples, const speech::WaveFormat& format) override;
    void stop() override;
    QString unavailable() const override { return missingOutputDevice(); }

  private:
    std::unique_ptr<QAudioSink> sink_;
    QBuffer buffer_;
};

} // namespace media
