#pragma once

#include "platform/media/recorder.h"
#include "tests/support/testenv.h"

#include <QStringList>

// The wave-audio device without a device: a recording is a short tone
// written into its file when it stops.
class FakeRecorder : public media::Recorder {
  public:
    bool present = true;
    QStringList played;

    bool available() const override { return present; }
    Status start(const QString& path) override {
        target_ = path;
        return Status::success();
    }
    Status stop() override {
        if (!target_.isEmpty()) {
            writeTestWav(target_, 0.25);
            target_.clear();
        }
        return Status::success();
    }
    Status play(const QString& path) override {
        played << path;
        return Status::success();
    }
    bool recording() const override { return !target_.isEmpty(); }

  private:
    QString target_;
};
