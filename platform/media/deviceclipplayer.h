#pragma once

#include "platform/media/clipplayer.h"
#include "platform/media/deviceoutput.h"

#include <memory>

class QAudioOutput;
class QMediaPlayer;

namespace media {

// Audio files on the default sound device through Qt Multimedia; without a
// device nothing is heard. Every clip of the suite plays through it, so the
// start of a clip is applied in one place.
class DeviceClipPlayer : public ClipPlayer {
  public:
    DeviceClipPlayer();
    ~DeviceClipPlayer() override;
    void play(const QString& path, double startSeconds) override;
    void stop() override;
    double position() const override;
    QString unavailable() const override { return missingOutputDevice(); }

  private:
    // Buffered and playing: a seek now takes.
    bool playing() const;
    // Seeks to the pending start once the player plays the loaded file.
    void seekWhenPlaying();
    void seek();
    // Keeps the start until the position shows that playing goes on from it.
    void checkStart();
    // A clip that ended before its start took plays again, to seek anew.
    void retryAfterEnd();

    std::unique_ptr<QAudioOutput> output_;
    std::unique_ptr<QMediaPlayer> player_;
    // The start waiting to be applied, in milliseconds; -1 for none.
    qint64 pendingStart_ = -1;
    // Seeks made for the pending start; a lost one is made again, a few times.
    int seeks_ = 0;
    // The seek waits for the player to play.
    bool seekDue_ = false;
    bool seeking_ = false;
    // A clip with a start is told to play once its file is loaded.
    bool playWhenLoaded_ = false;
};

} // namespace media
