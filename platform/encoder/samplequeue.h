#pragma once

#include <algorithm>
#include <array>
#include <vector>

namespace encoder {

// Decoded samples on their way to the user of a stream, two channels: drops
// the first skipStart samples and holds back the last skipEnd, as lame's
// reader of MP3 input does to cut the encoder's delay and padding.
template <class T> class SampleQueue {
  public:
    SampleQueue(int skipStart, int skipEnd) : skipStart_(skipStart), skipEnd_(skipEnd) {}

    // Appends count samples of each channel (none when count < 0) and gives
    // how many may be taken: all but the held-back end.
    int add(const T* left, const T* right, int count) {
        if (count >= 0 && skipStart_ >= count) {
            skipStart_ -= count;
        } else if (count >= 0) {
            append(0, left, count);
            append(1, right, count);
            skipStart_ = 0;
        }
        return static_cast<int>(channels_[0].size()) - skipEnd_;
    }

    // Moves up to min(count, most) samples of each channel out; gives that
    // number, or count itself when it is not positive.
    int take(T* left, T* right, int count, int most) {
        count = std::min(count, most);
        if (count > 0) {
            move(0, left, count);
            move(1, right, count);
        }
        return count;
    }

  private:
    void append(int channel, const T* from, int count) {
        channels_[channel].insert(channels_[channel].end(), from + skipStart_, from + count);
    }
    void move(int channel, T* to, int count) {
        std::vector<T>& held = channels_[channel];
        std::copy_n(held.begin(), count, to);
        held.erase(held.begin(), held.begin() + count);
    }

    std::array<std::vector<T>, 2> channels_;
    int skipStart_;
    int skipEnd_;
};

} // namespace encoder
