#pragma once

#include <QString>

namespace media {

// Plays one audio file from a start position. Ending a clip early is the
// caller's: it watches position() and calls stop().
class ClipPlayer {
  public:
    virtual ~ClipPlayer() = default;
    // Starts the file; a start above 0 is applied once the file plays, so the
    // first play of a file starts there too.
    virtual void play(const QString& path, double startSeconds) = 0;
    virtual void stop() = 0;
    // Where playback is, in seconds.
    virtual double position() const = 0;
    // Why a clip played now would not be heard (no sound device), fit to
    // show; empty when it would.
    virtual QString unavailable() const { return {}; }
};

} // namespace media
