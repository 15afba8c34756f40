#pragma once

#include "platform/result/result.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <sndfile.h>

namespace encoder {

// A sound file in memory read as the lame program reads its WAV input: by
// libsndfile, as full-scale 32-bit integers. A file libsndfile does not take
// is read as raw 16-bit little-endian stereo PCM at 44.1 kHz, the program's
// defaults.
class PcmInput {
  public:
    static Result<PcmInput> open(const QByteArray& bytes, const QString& name);

    int channels() const { return info_.channels; }
    int sampleRate() const { return info_.samplerate; }
    sf_count_t frames() const { return info_.frames; }

    // Up to count samples of each channel (right is zero for mono): their
    // number, 0 at the end.
    int read(int left[], int right[], int count);

  private:
    struct Memory {
        QByteArray bytes;
        sf_count_t pos = 0;
    };
    struct Close {
        void operator()(SNDFILE* file) const { sf_close(file); }
    };

    static Memory& memoryOf(void* data) { return *static_cast<Memory*>(data); }
    static SF_VIRTUAL_IO virtualIo();

    explicit PcmInput(const QByteArray& bytes) : memory_(std::make_unique<Memory>(Memory{bytes})) {}
    bool openAs(int format);

    std::unique_ptr<Memory> memory_; // the callbacks keep its address
    std::unique_ptr<SNDFILE, Close> file_;
    SF_INFO info_{};
};

} // namespace encoder
