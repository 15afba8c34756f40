#pragma once

#include "platform/media/recorder.h"

#include <QTemporaryDir>
#include <memory>

class QAudioInput;
class QMediaCaptureSession;
class QMediaRecorder;

namespace media {

class DeviceClipPlayer;

// The default audio input through Qt Multimedia (capture session, audio
// input, media recorder). The backend records in the input's own format, so
// stop() converts the capture to 16 kHz mono before it writes the file.
class DeviceRecorder : public Recorder {
  public:
    DeviceRecorder();
    ~DeviceRecorder() override;
    bool available() const override;
    Status start(const QString& path) override;
    Status stop() override;
    Status play(const QString& path) override;
    bool recording() const override { return !target_.isEmpty(); }

  private:
    void makeSession();
    Status finishCapture();

    std::unique_ptr<QMediaCaptureSession> session_;
    std::unique_ptr<QAudioInput> input_;
    std::unique_ptr<QMediaRecorder> recorder_;
    std::unique_ptr<DeviceClipPlayer> player_;
    std::unique_ptr<QTemporaryDir> capture_; // the backend's file while recording
    QString target_;                         // the file stop() writes; empty when idle
    bool finishing_ = false;                 // stop() is waiting for the backend
};

// A 16-bit PCM WAV file in any rate and channel count (as a recording backend
// writes it: chunks in any order) as 16 kHz 16-bit mono PCM WAV in `to`.
Status convertToSixteenKMono(const QString& from, const QString& to);

} // namespace media
