#include "platform/encoder/pcminput.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace encoder {

namespace {

// The raw format the program falls back to: its defaults for -r input (16
// bits, little-endian, signed) and the channels and rate it assumes before it
// has read a header.
constexpr int kRawFormat = SF_FORMAT_RAW | SF_ENDIAN_LITTLE | SF_FORMAT_PCM_16;
constexpr int kRawChannels = 2;
constexpr int kRawRate = 44100;

} // namespace

Result<PcmInput> PcmInput::open(const QByteArray& bytes, const QString& name) {
    PcmInput input(bytes);
    if (!input.openAs(0) && !input.openAs(kRawFormat)) {
        return Failure{QStringLiteral("The sound file cannot be read: ") + name};
    }
    // Scales float samples to the full integer range; the call gives the
    // previous setting, not a status.
    sf_command(input.file_.get(), SFC_SET_SCALE_FLOAT_INT_READ, nullptr, SF_TRUE);
    return input;
}

// format 0: whatever the header says.
bool PcmInput::openAs(int format) {
    info_ = {};
    if (format != 0) {
        info_.format = format;
        info_.channels = kRawChannels;
        info_.samplerate = kRawRate;
        info_.seekable = 1;
    }
    memory_->pos = 0;
    static SF_VIRTUAL_IO io = virtualIo();
    file_.reset(sf_open_virtual(&io, SFM_READ, &info_, memory_.get()));
    return file_ != nullptr;
}

SF_VIRTUAL_IO PcmInput::virtualIo() {
    SF_VIRTUAL_IO io{};
    io.get_filelen = [](void* data) -> sf_count_t { return memoryOf(data).bytes.size(); };
    io.seek = [](sf_count_t offset, int whence, void* data) -> sf_count_t {
        Memory& m = memoryOf(data);
        const sf_count_t base = whence == SEEK_SET   ? 0
                                : whence == SEEK_CUR ? m.pos
                                                     : m.bytes.size();
        m.pos = std::clamp<sf_count_t>(base + offset, 0, m.bytes.size());
        return m.pos;
    };
    io.read = [](void* to, sf_count_t count, void* data) -> sf_count_t {
        Memory& m = memoryOf(data);
        const sf_count_t n = std::clamp<sf_count_t>(m.bytes.size() - m.pos, 0, count);
        std::memcpy(to, m.bytes.constData() + m.pos, static_cast<size_t>(n));
        m.pos += n;
        return n;
    };
    io.write = [](const void*, sf_count_t, void*) -> sf_count_t { return 0; };
    io.tell = [](void* data) -> sf_count_t { return memoryOf(data).pos; };
    return io;
}

int PcmInput::read(int left[], int right[], int count) {
    const int channels = info_.channels;
    std::vector<int> samples(static_cast<size_t>(channels) * static_cast<size_t>(count));
    const auto got = static_cast<int>(
        sf_read_int(file_.get(), samples.data(), static_cast<sf_count_t>(samples.size())) /
        channels);
    for (int i = 0; i < got; ++i) {
        left[i] = samples[static_cast<size_t>(i * channels)];
        right[i] = channels > 1 ? samples[static_cast<size_t>(i * channels + 1)] : 0;
    }
    return got;
}

} // namespace encoder
