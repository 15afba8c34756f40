#include "platform/media/deviceclipplayer.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QUrl>

namespace media {

namespace {

// A seek can be lost while the backend changes state; it is made again, but
// never endlessly for a file that does not seek.
constexpr int kMaxSeeks = 4;
// A position this far before the start means the seek did not take.
constexpr qint64 kLostMs = 300;

bool isLoaded(QMediaPlayer::MediaStatus status) {
    return status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferedMedia ||
           status == QMediaPlayer::EndOfMedia;
}

} // namespace

DeviceClipPlayer::DeviceClipPlayer()
    : output_(std::make_unique<QAudioOutput>()), player_(std::make_unique<QMediaPlayer>()) {
    player_->setAudioOutput(output_.get());
    // The backend drops a position set before it has loaded the file, and
    // one set while it is still on its way from "loaded" to playing; a file
    // told to play at once plays from 0 meanwhile (up to a second here). So a
    // clip with a start waits for its file to load, then plays, and seeks
    // once the player says it is buffered and playing. It seeks again when
    // the position shows the seek was lost or the clip ended at once
    // (GStreamer does that now and then when a WAV follows another file).
    QObject::connect(player_.get(), &QMediaPlayer::mediaStatusChanged, player_.get(),
                     [this](QMediaPlayer::MediaStatus status) {
                         if (status == QMediaPlayer::LoadedMedia && playWhenLoaded_) {
                             playWhenLoaded_ = false;
                             player_->play();
                         } else if (status == QMediaPlayer::EndOfMedia) {
                             retryAfterEnd();
                         }
                         seekWhenPlaying();
                     });
    QObject::connect(player_.get(), &QMediaPlayer::playbackStateChanged, player_.get(),
                     [this] { seekWhenPlaying(); });
    QObject::connect(player_.get(), &QMediaPlayer::positionChanged, player_.get(),
                     [this] { checkStart(); });
}

DeviceClipPlayer::~DeviceClipPlayer() {
    player_->stop();
}

void DeviceClipPlayer::play(const QString& path, double startSeconds) {
    player_->stop();
    pendingStart_ = startSeconds > 0 ? static_cast<qint64>(startSeconds * 1000) : -1;
    seeks_ = 0;
    seekDue_ = pendingStart_ >= 0;
    playWhenLoaded_ = false;
    player_->setSource(QUrl::fromLocalFile(path));
    // The same file again is loaded already.
    if (pendingStart_ < 0 || isLoaded(player_->mediaStatus())) {
        player_->play();
    } else {
        playWhenLoaded_ = true;
    }
}

void DeviceClipPlayer::stop() {
    pendingStart_ = -1;
    playWhenLoaded_ = false;
    player_->stop();
}

double DeviceClipPlayer::position() const {
    return player_->position() / 1000.0;
}

bool DeviceClipPlayer::playing() const {
    return player_->mediaStatus() == QMediaPlayer::BufferedMedia &&
           player_->playbackState() == QMediaPlayer::PlayingState;
}

void DeviceClipPlayer::seekWhenPlaying() {
    if (pendingStart_ >= 0 && seekDue_ && playing()) {
        seekDue_ = false;
        seek();
    }
}

void DeviceClipPlayer::seek() {
    ++seeks_;
    // The player reports the new position while it seeks: not a check yet.
    seeking_ = true;
    player_->setPosition(pendingStart_);
    seeking_ = false;
}

void DeviceClipPlayer::retryAfterEnd() {
    if (pendingStart_ >= 0 && seeks_ > 0 && seeks_ < kMaxSeeks) {
        seekDue_ = true;
        player_->play();
    }
}

void DeviceClipPlayer::checkStart() {
    if (seeking_ || pendingStart_ < 0 || seekDue_ || !playing()) {
        return;
    }
    const qint64 at = player_->position();
    if (at > pendingStart_) {
        pendingStart_ = -1; // playing goes on from the start
    } else if (at < pendingStart_ - kLostMs && seeks_ < kMaxSeeks) {
        seek();
    }
}

} // namespace media
