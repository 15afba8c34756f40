#pragma once

#include "platform/result/result.h"

#include <QString>
#include <future>
#include <memory>

namespace encoder {
class Encoder;
}

// One group's WAV encoded to its MP3 on a thread of its own, so that the run
// goes on taking the next group's words meanwhile. The encoder is the
// group's alone until the encode ends; wait() gives its outcome once.
class GroupEncode {
  public:
    GroupEncode(encoder::Encoder& encoder, const QString& bitRate, const QString& wav,
                const QString& mp3);
    GroupEncode(GroupEncode&&) noexcept = default;
    GroupEncode& operator=(GroupEncode&&) noexcept = default;
    // Waits for an encode still going: its files are not left half written.
    ~GroupEncode();

    bool ready() const;
    // The encoder's outcome; blocks until the encode has ended.
    [[nodiscard]] Status wait();
    // Seconds the encode took, once it has ended.
    double seconds() const { return *seconds_; }

  private:
    std::unique_ptr<double> seconds_ = std::make_unique<double>(0);
    std::future<Status> outcome_;
};
