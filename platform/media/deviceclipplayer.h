#pragma once

#include "platform/media/clipplayer.h"
#include "platform/media/deviceoutput.h"

#include <memory>

class QAudioOutput;
class QMediaPlayer;

namespace media {

// Audio files on the default sound device through Qt Multimedia; without a
// device nothing is heard.
class DeviceClipPlayer : public ClipPlayer {
  public:
    DeviceClipPlayer();
    ~DeviceClipPlayer() override;
    void play(const QString& path, double startSeconds) override;
    void stop() override;
    double position() const override;
    QString unavailable() const override { return missingOutputDevice(); }

  private:
    std::unique_ptr<QAudioOutput> output_;
    std::unique_ptr<QMediaPlayer> player_;
    // The start waiting for the file to open, in milliseconds; -1 for none.
    qint64 pendingStart_ = -1;
};

} // namespace media
