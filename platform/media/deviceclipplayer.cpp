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

} // namespace

DeviceClipPlayer::DeviceClipPlayer()
    : output_(std::make_unique<QAudioOutput>()), player_(std::make_unique<QMediaPlayer>()) {
    player_->setAudioOutput(output_.get());
    // A position set before the file plays is dropped on the first play of a
    // file: "loaded" comes while the backend is still on its way to playing,
    // and reaching it starts from 0. The start is applied once the file is
    // buffered and playing, and again if the position shows it was lost or
    // the seek ended the clip at once (GStreamer does that now and then when
    // a WAV follows another file).
    QObject::connect(player_.get(), &QMediaPlayer::mediaStatusChanged, player_.get(),
                     [this](QMediaPlayer::MediaStatus status) {
                         if (status == QMediaPlayer::EndOfMedia) {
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
    player_->setSource(QUrl::fromLocalFile(path));
    player_->play();
}

void DeviceClipPlayer::stop() {
    pendingStart_ = -1;
    player_->stop();
}

double DeviceClipPlayer::position() const {
    return player_->position() / 1000.0;
}

void DeviceClipPlayer::seekWhenPlaying() {
    if (pendingStart_ < 0 || !seekDue_ || player_->mediaStatus() != QMediaPlayer::BufferedMedia ||
        player_->playbackState() != QMediaPlayer::PlayingState) {
        return;
    }
    seekDue_ = false;
    ++seeks_;
    player_->setPosition(pendingStart_);
}

void DeviceClipPlayer::retryAfterEnd() {
    if (pendingStart_ >= 0 && seeks_ > 0 && seeks_ < kMaxSeeks) {
        seekDue_ = true;
        player_->play();
    }
}

void DeviceClipPlayer::checkStart() {
    if (pendingStart_ < 0 || seeks_ == 0 ||
        player_->playbackState() != QMediaPlayer::PlayingState) {
        return;
    }
    const qint64 at = player_->position();
    if (at > pendingStart_) {
        pendingStart_ = -1; // playing goes on from the start
    } else if (at < pendingStart_ - kLostMs && seeks_ < kMaxSeeks) {
        ++seeks_;
        player_->setPosition(pendingStart_);
    }
}

} // namespace media
