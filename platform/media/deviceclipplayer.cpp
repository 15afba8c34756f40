#include "platform/media/deviceclipplayer.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QUrl>

namespace media {

DeviceClipPlayer::DeviceClipPlayer()
    : output_(std::make_unique<QAudioOutput>()), player_(std::make_unique<QMediaPlayer>()) {
    player_->setAudioOutput(output_.get());
    // The position can only be set once the player knows the file.
    QObject::connect(player_.get(), &QMediaPlayer::mediaStatusChanged, player_.get(),
                     [this](QMediaPlayer::MediaStatus status) {
                         const bool open = status == QMediaPlayer::LoadedMedia ||
                                           status == QMediaPlayer::BufferedMedia;
                         if (open && pendingStart_ >= 0) {
                             player_->setPosition(pendingStart_);
                             pendingStart_ = -1;
                         }
                     });
}

DeviceClipPlayer::~DeviceClipPlayer() {
    player_->stop();
}

void DeviceClipPlayer::play(const QString& path, double startSeconds) {
    player_->stop();
    pendingStart_ = startSeconds > 0 ? static_cast<qint64>(startSeconds * 1000) : -1;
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

} // namespace media
