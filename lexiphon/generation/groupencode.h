#pragma once

#include "platform/result/result.h"
#include "platform/wav/wavhead.h"

#include <QByteArray>
#include <QString>
#include <memory>

namespace encoder {
class Encoder;
}

// The sample data of a WAV in memory as a WAV reader takes it: as much as
// its header gives, zeros past the end of the bytes.
QByteArray wavSamples(const QByteArray& wav);

// A whole WAV held in memory encoded to mp3: streamed into an encoder that
// takes memory, else written to wav for the encoder to read (and removed).
[[nodiscard]] Status encodeWav(encoder::Encoder& encoder, const QString& bitRate,
                               const QByteArray& bytes, const QString& wav, const QString& mp3);

// One group's MP3, encoded on a thread of its own while the run takes the
// group's words: each word's samples are handed over as the word is taken, so
// that the encoder works through the group meanwhile and the group's audio is
// never held whole. An encoder that reads only files (the lame program) gets
// the group's WAV, written to wav once the last word is in. The encoder is the
// group's alone until the encode ends.
class GroupEncode {
  public:
    // format: the header of the group's first word, which the group's WAV
    // keeps (with the data size of every word).
    GroupEncode(encoder::Encoder& encoder, const QString& bitRate, const WavHead& format,
                const QString& wav, const QString& mp3);
    // A group not yet closed is dropped: its files are written only when it
    // is finished. A finishing encode is waited for.
    ~GroupEncode();
    GroupEncode(const GroupEncode&) = delete;
    GroupEncode& operator=(const GroupEncode&) = delete;

    // Appends a word's sample data.
    void add(QByteArray samples);
    // No more words: the MP3 is finished on the encode's thread.
    void close();
    // Closed, and the MP3 finished or failed.
    bool ready() const;
    // The encoder's outcome; blocks until the encode has ended.
    [[nodiscard]] Status wait();
    // Seconds the encoder worked, once the encode has ended.
    double seconds() const;
    const QString& mp3() const;

  private:
    class Work;
    std::shared_ptr<Work> work_;
};
