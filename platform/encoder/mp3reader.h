#pragma once

#include "platform/encoder/lamelib.h"
#include "platform/encoder/samplequeue.h"
#include "platform/result/result.h"

#include <QByteArray>
#include <QString>
#include <array>

namespace encoder {

// The most samples per channel that one MPEG audio frame holds.
inline constexpr int kMaxFrameSamples = 1152;
// A stream length that is not known.
inline constexpr unsigned long kUnknownLength = 0xFFFFFFFF;

// An MP3 read as the lame program reads MP3 input: by libmp3lame's decoder,
// the bytes fed in the same pieces, and the encoder delay and padding that the
// Xing/LAME tag gives (or the decoder's own delay) cut off.
class Mp3Reader {
  public:
    // The MPEG layer of the stream. The program looks for layer III frames
    // only with --mp3input (Layer3) and for any layer in a file named *.mp3
    // (Any); the first frame header it meets fixes the layer.
    enum class Layer { Any, Layer1, Layer2, Layer3 };

    // Reads up to the first frame header. Fails, naming the file, where the
    // program gives up on the file.
    static Result<Mp3Reader> open(const QByteArray& bytes, const QString& name, Layer layer);

    int channels() const { return channels_; }
    int sampleRate() const { return sampleRate_; }
    // The samples the stream holds after the cut, as the program counts
    // them: from the Xing tag, else estimated from the file size and bit
    // rate; kUnknownLength when neither is known.
    unsigned long length() const { return length_; }
    // Whether length() is the Xing tag's count rather than an estimate.
    bool lengthFromTag() const { return lengthFromTag_; }
    // The first ID3v2 tag of the file, which the program copies into the MP3
    // it encodes; empty when there is none.
    const QByteArray& id3v2Tag() const { return tag_; }

    // The next samples of each channel, at most kMaxFrameSamples: their
    // number, 0 or less at the end of the stream, and less than 0 when the
    // stream changes its channels or sampling rate.
    int read(short left[], short right[]);

  private:
    explicit Mp3Reader(const QByteArray& bytes) : bytes_(bytes) {}

    size_t readBytes(unsigned char* to, size_t count);
    void skipBytes(qint64 count);
    bool readHeaders();
    bool skipTags(unsigned char* head);
    bool findSync(unsigned char* head);
    bool isSyncword(const unsigned char* head);
    void measure();
    int decodeNext();
    int readFrame();

    QByteArray bytes_;
    qint64 pos_ = 0;
    Layer layer_ = Layer::Any;
    lamelib::Hip hip_;
    mp3data_struct data_{};
    int delay_ = 0;
    int padding_ = 0;
    int channels_ = 0;
    int sampleRate_ = 0;
    unsigned long length_ = kUnknownLength;
    bool lengthFromTag_ = false;
    QByteArray tag_;
    SampleQueue<short> queue_{0, 0};
    std::array<std::array<short, kMaxFrameSamples>, 2> frame_{};
};

} // namespace encoder
