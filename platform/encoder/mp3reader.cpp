#include "platform/encoder/mp3reader.h"

#include <QCoreApplication>
#include <algorithm>
#include <cstring>

namespace encoder {

namespace {

constexpr size_t kHeadSize = 4;
constexpr size_t kId3HeadSize = 10;
// The pieces in which the program feeds the decoder: while it looks for the
// first header, and after.
constexpr size_t kHeaderPiece = 100;
constexpr size_t kStreamPiece = 1024;
// The decoder's own delay, in samples: layer III, layers I and II.
constexpr int kLayer3Delay = 528 + 1;
constexpr int kLayer12Delay = 240 + 1;

size_t id3Length(const unsigned char* size) {
    size_t length = 0;
    for (int i = 0; i < 4; ++i) {
        length = (length << 7) + (size[i] & 127U);
    }
    return length;
}

} // namespace

Result<Mp3Reader> Mp3Reader::open(const QByteArray& bytes, const QString& name, Layer layer) {
    Mp3Reader reader(bytes);
    reader.layer_ = layer;
    if (!reader.readHeaders()) {
        return Failure{
            QCoreApplication::translate("encoder", "No MPEG audio frame could be read in %1")
                .arg(name)};
    }
    reader.measure();
    return reader;
}

// fread on the file.
size_t Mp3Reader::readBytes(unsigned char* to, size_t count) {
    const qint64 held = std::clamp<qint64>(bytes_.size() - pos_, 0, static_cast<qint64>(count));
    std::memcpy(to, bytes_.constData() + std::min<qint64>(pos_, bytes_.size()), held);
    pos_ += held;
    return static_cast<size_t>(held);
}

// fseek from the current place: it may pass the end, but not the start.
void Mp3Reader::skipBytes(qint64 count) {
    if (pos_ + count >= 0) {
        pos_ += count;
    }
}

// The decoder is set up anew as long as the first header it parses gives no
// bit rate (and the stream is not free format).
bool Mp3Reader::readHeaders() {
    std::array<unsigned char, kHeaderPiece> piece{};
    for (;;) {
        hip_ = lamelib::newHip();
        data_ = {};
        if (!hip_ || !skipTags(piece.data()) || !findSync(piece.data())) {
            return false;
        }
        const bool freeFormat = (piece[2] & 0xF0) == 0;
        size_t length = kHeadSize;
        do {
            if (lamelib::decodeFrame(hip_.get(), piece.data(), length, frame_[0].data(),
                                     frame_[1].data(), &data_, &delay_, &padding_) == -1) {
                return false;
            }
            length = kHeaderPiece;
        } while (!data_.header_parsed && readBytes(piece.data(), length) == length);
        if (!data_.header_parsed) {
            return false;
        }
        if (data_.bitrate != 0 || freeFormat) {
            return true;
        }
    }
}

// Skips ID3v2 tags, keeping the first, and an "AiD" album id; leaves the next
// four bytes in head.
bool Mp3Reader::skipTags(unsigned char* head) {
    if (readBytes(head, kHeadSize) != kHeadSize) {
        return false;
    }
    while (std::memcmp(head, "ID3", 3) == 0) {
        if (readBytes(head + kHeadSize, kId3HeadSize - kHeadSize) != kId3HeadSize - kHeadSize) {
            return false;
        }
        size_t length = id3Length(head + 6);
        if (tag_.isEmpty()) {
            if (bytes_.size() - pos_ < static_cast<qint64>(length)) {
                return false;
            }
            tag_ = QByteArray(reinterpret_cast<const char*>(head), kId3HeadSize) +
                   bytes_.mid(pos_, static_cast<qsizetype>(length));
            pos_ += static_cast<qint64>(length);
            length = 0;
        }
        skipBytes(static_cast<qint64>(length));
        if (readBytes(head, kHeadSize) != kHeadSize) {
            return false;
        }
    }
    if (std::memcmp(head, "AiD\1", 4) == 0) {
        if (readBytes(head, 2) != 2) {
            return false;
        }
        skipBytes(head[0] + 256 * head[1] - 6);
        return readBytes(head, kHeadSize) == kHeadSize;
    }
    return true;
}

// Moves on byte by byte until head holds a frame header.
bool Mp3Reader::findSync(unsigned char* head) {
    while (!isSyncword(head)) {
        std::memmove(head, head + 1, kHeadSize - 1);
        if (readBytes(head + kHeadSize - 1, 1) != 1) {
            return false;
        }
    }
    return true;
}

bool Mp3Reader::isSyncword(const unsigned char* head) {
    // Layer II bit rates that a channel mode does not allow, by mode bit.
    static constexpr std::array<unsigned char, 16> kLayer2Modes = {0, 7, 7, 7, 0, 7, 0, 0,
                                                                   0, 0, 0, 8, 8, 8, 8, 8};
    if (head[0] != 0xFF || (head[1] & 0xE0) != 0xE0 || (head[1] & 0x18) == 0x08) {
        return false;
    }
    static constexpr std::array<Layer, 4> kLayers = {Layer::Any, Layer::Layer3, Layer::Layer2,
                                                     Layer::Layer1};
    const Layer layer = kLayers[(head[1] >> 1) & 3];
    if (layer == Layer::Any || (layer_ != Layer::Any && layer_ != layer)) {
        return false;
    }
    layer_ = layer;
    const bool badLayer2 = (head[1] & 0x18) == 0x18 && layer == Layer::Layer2 &&
                           (kLayer2Modes[head[2] >> 4] & (1 << (head[3] >> 6))) != 0;
    return (head[2] & 0xF0) != 0xF0 && (head[2] & 0x0C) != 0x0C && !badLayer2 && (head[3] & 3) != 2;
}

// The format, the length and the samples to cut, as the program takes them
// from the first header.
void Mp3Reader::measure() {
    channels_ = data_.stereo;
    sampleRate_ = data_.samplerate;
    lengthFromTag_ = data_.totalframes > 0;
    unsigned long samples = lengthFromTag_ ? data_.nsamp : kUnknownLength;
    if (samples == kUnknownLength && data_.bitrate > 0) {
        const double seconds = static_cast<double>(bytes_.size()) * 8.0 / (1000.0 * data_.bitrate);
        samples = static_cast<unsigned long>(seconds * sampleRate_);
    }
    int skipStart = kLayer12Delay;
    int skipEnd = 0;
    if (layer_ == Layer::Layer3) {
        // Without a Xing tag the decoder leaves delay and padding at 0, the
        // program's starting values. A Xing tag without LAME's gives -1 for
        // both, and the program adds the encoder delay that its encoder
        // reports before its set-up: 0.
        const bool tagged = delay_ > -1 || padding_ > -1;
        skipStart = !tagged ? kLayer3Delay : (delay_ > -1 ? delay_ + kLayer3Delay : 0);
        skipEnd = padding_ > -1 ? padding_ - kLayer3Delay : 0;
    }
    skipStart = std::max(skipStart, 0);
    skipEnd = std::max(skipEnd, 0);
    queue_ = SampleQueue<short>(skipStart, skipEnd);
    const unsigned long cut = static_cast<unsigned long>(skipStart + skipEnd);
    length_ = samples == kUnknownLength ? samples : (samples > cut ? samples - cut : 0);
}

int Mp3Reader::read(short left[], short right[]) {
    int decoded = 0;
    int ready = 0;
    do {
        decoded = readFrame();
        ready = queue_.add(frame_[0].data(), frame_[1].data(), decoded);
    } while (ready <= 0 && decoded > 0);
    if (decoded < 0) {
        return decoded;
    }
    return queue_.take(left, right, ready, kMaxFrameSamples);
}

// The samples of the next frame; 0 at the end or on an error, less than 0 when
// the format changes.
int Mp3Reader::readFrame() {
    const int decoded = decodeNext();
    if (decoded < 0) {
        return 0;
    }
    return data_.stereo == channels_ && data_.samplerate == sampleRate_ ? decoded : -1;
}

// One frame: first from what the decoder holds, then feeding it the file.
int Mp3Reader::decodeNext() {
    std::array<unsigned char, kStreamPiece> piece{};
    int delay = 0;
    int padding = 0;
    auto decode = [&](size_t length) {
        return lamelib::decodeFrame(hip_.get(), piece.data(), length, frame_[0].data(),
                                    frame_[1].data(), &data_, &delay, &padding);
    };
    int decoded = decode(0);
    while (decoded == 0) {
        const size_t length = readBytes(piece.data(), piece.size());
        decoded = decode(length);
        if (length == 0) {
            return decoded > 0 ? decoded : -1;
        }
    }
    return decoded;
}

} // namespace encoder
