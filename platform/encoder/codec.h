#pragma once

#include "platform/result/result.h"

#include <QByteArray>
#include <QString>
#include <memory>

// The work of the lame program done in process with libmp3lame (and
// libsndfile for WAV input), every output byte as the program writes it. All
// of it happens in memory. The routines may run on several threads at once.
namespace encoder {

// The MP3 file that `lame -a --cbr -b bitRate --resample 16 [--mp3input] input
// out` writes: mono, constant bit rate, 16 kHz. Like Lame::encode it refuses
// input that is not a WAV (hasRiffWaveHeader) or, with mp3Input, not an MP3
// (isMp3). Failures name the file.
Result<QByteArray> encodeMp3(const QString& bitRate, const QString& input, bool mp3Input = false);
// The same for a file already in memory; name is how failures call it.
Result<QByteArray> encodeFileData(const QString& bitRate, const QByteArray& file,
                                  const QString& name, bool mp3Input = false);
// The same for a WAV (RIFF/WAVE) file already in memory; name is how failures
// call it.
Result<QByteArray> encodeWavMp3(const QString& bitRate, const QByteArray& wav, const QString& name);

// The WAV file (16-bit PCM) that `lame --decode input.mp3 out` writes, from
// the MP3's bytes; name is how failures call it. It fails where the program
// fails: no MPEG audio frame found. A stream that yields no samples gives a
// WAV with an empty data chunk, as the program writes it.
Result<QByteArray> decodeMp3(const QByteArray& mp3, const QString& name = QStringLiteral("MP3"));
// The same from a file.
Result<QByteArray> decodeMp3File(const QString& input);

// 16-bit PCM encoded as it arrives, a piece at a time: the MP3 that
// encodeWavMp3 makes of a WAV of that format whose data is every piece added,
// in order (libmp3lame's output does not depend on how its input is cut).
class PcmMp3Encoder {
  public:
    ~PcmMp3Encoder();
    // Mono or stereo 16-bit little-endian PCM at sampleRate; name is how
    // failures call the audio.
    static Result<std::unique_ptr<PcmMp3Encoder>> start(const QString& bitRate, int sampleRate,
                                                        int channels, const QString& name);
    // Appends interleaved sample bytes; a piece may end inside a sample.
    Status add(const QByteArray& samples);
    // The whole MP3, its Info tag frame in place. The encoder is spent.
    Result<QByteArray> finish();

  private:
    struct State;
    explicit PcmMp3Encoder(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

} // namespace encoder
