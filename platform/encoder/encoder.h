#pragma once

#include "platform/result/result.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <utility>

// The MP3 encoder: libmp3lame in the program, or the lame program run as a
// separate process with an argument list (never through a shell). Both write
// the same bytes.
namespace encoder {

// lame in the given program folder, else the first lame on PATH; empty when
// neither exists.
QString findLame(const QString& programFolder);

// Deletes an older output before an encoder writes it, so that a failed run
// never leaves a file that could pass for its result; an output that is the
// input itself stays.
void removeOldOutput(const QString& input, const QString& output);

// The Encoder setting: "internal" or empty for libmp3lame in the program,
// "lame" for the lame program, or the absolute path of a lame program.
bool choosesLameProgram(const QString& setting);
// The lame program the setting names: for "lame" the one beside the running
// executable, then in the program folder, then on PATH. Empty when there is
// none (or the setting does not name the program).
QString lameProgramFor(const QString& setting, const QString& programFolder);

// What kind of failure an encoder call met; Ok on success.
enum class EncodeCode { Ok, NotFound, FailedToStart, Crashed, ExitCode, BadInput, BadOutput };

// The outcome of an encoder call: a Status whose failure also says its kind
// and, for ExitCode, the program's exit status. Callers that only show the
// message take it as a Status.
class [[nodiscard]] EncodeStatus : public Status {
  public:
    EncodeStatus() = default;
    static EncodeStatus failure(EncodeCode code, QString message, int exitCode = 0) {
        return EncodeStatus(code, Failure{std::move(message)}, exitCode);
    }

    EncodeCode code() const { return code_; }
    int exitCode() const { return exitCode_; }

  private:
    EncodeStatus(EncodeCode code, Failure failure, int exitCode)
        : Status(std::move(failure)), code_(code), exitCode_(exitCode) {}

    EncodeCode code_ = EncodeCode::Ok;
    int exitCode_ = 0;
};

// Mono, constant bit rate of bitRate kbps, written at 16 kHz. mp3Input reads
// the input as MP3 instead of WAV.
QStringList encodeArguments(const QString& bitRate, const QString& input, const QString& output,
                            bool mp3Input = false);
// MP3 to 16-bit PCM WAV.
QStringList decodeArguments(const QString& input, const QString& output);

// An MP3 made from 16-bit PCM handed over a piece at a time, as the audio
// arrives; one thread at a time uses it.
class Mp3Stream {
  public:
    virtual ~Mp3Stream() = default;
    // Appends interleaved little-endian sample bytes; a piece may end inside
    // a sample.
    virtual EncodeStatus add(const QByteArray& samples) = 0;
    // Encodes the rest and writes the MP3 to output (an older file there is
    // deleted first, as encode() does).
    virtual EncodeStatus finish(const QString& output) = 0;
};

// What a run asks of the encoder. One object serves one thread at a time;
// clone() gives another thread its own.
class Encoder {
  public:
    virtual ~Encoder() = default;
    virtual std::unique_ptr<Encoder> clone() const = 0;

    // Mono, constant bit rate of bitRate kbps, written at 16 kHz. mp3Input
    // reads the input as MP3 instead of WAV. The output is deleted first, so a
    // failed run never leaves an older file behind that could pass for its result.
    virtual EncodeStatus encode(const QString& bitRate, const QString& input, const QString& output,
                                bool mp3Input = false) = 0;
    // MP3 to 16-bit PCM WAV with sample data.
    virtual EncodeStatus decode(const QString& input, const QString& output) = 0;
    // encode then decode: the input as it sounds after MP3 at the bit rate, as
    // a 16 kHz PCM WAV. scratchMp3 is where an encoder that needs a file keeps
    // the MP3 in between; afterEncode, when given, runs between the two halves.
    virtual EncodeStatus roundtrip(const QString& bitRate, const QString& input,
                                   const QString& output, bool mp3Input, const QString& scratchMp3,
                                   const std::function<void()>& afterEncode);
    // Whether roundtripData works: the encoder takes audio in memory.
    virtual bool takesMemory() const { return false; }
    // roundtrip() of a file's bytes held in memory, giving the WAV's bytes
    // without writing a file; input and output name the two in messages.
    // Fails for an encoder that reads only files.
    virtual Result<QByteArray> roundtripData(const QString& bitRate, const QByteArray& file,
                                             const QString& input, const QString& output,
                                             bool mp3Input,
                                             const std::function<void()>& afterEncode);
    // The bytes encode() writes for a 16-bit PCM WAV of this format whose
    // data is every piece the stream is given. Null when the encoder reads
    // only whole files (the lame program): the caller then writes the WAV.
    virtual std::unique_ptr<Mp3Stream> stream(const QString& /*bitRate*/, int /*sampleRate*/,
                                              int /*channels*/) {
        return nullptr;
    }
};

// The lame program.
class Lame : public Encoder {
  public:
    // program: the lame to run, as findLame gives it; empty when there is none.
    explicit Lame(QString program) : program_(std::move(program)) {}
    std::unique_ptr<Encoder> clone() const override { return std::make_unique<Lame>(program_); }

    const QString& program() const { return program_; }
    bool available() const { return !program_.isEmpty(); }
    // Id of the process started last (0 before the first start).
    qint64 lastProcessId() const { return lastProcessId_; }

    // Runs lame with "--quiet" and the arguments and waits for it to end.
    EncodeStatus runlame(const QStringList& arguments);

    // runlame plus checks of the files: a WAV (or MP3) going in and an MP3
    // coming out. The output is deleted first, so a failed run never leaves
    // an older file behind that could pass for its result.
    EncodeStatus encode(const QString& bitRate, const QString& input, const QString& output,
                        bool mp3Input = false) override;
    // runlame plus a check that a PCM WAV with sample data came out.
    EncodeStatus decode(const QString& input, const QString& output) override;

  private:
    QString program_;
    qint64 lastProcessId_ = 0;
};

// libmp3lame in the program: the same bytes as the lame program, with no
// process started and no temporary file for a round trip. Files are written
// without being synced: they are work files or are renamed into place.
class InProcessEncoder : public Encoder {
  public:
    std::unique_ptr<Encoder> clone() const override { return std::make_unique<InProcessEncoder>(); }
    EncodeStatus encode(const QString& bitRate, const QString& input, const QString& output,
                        bool mp3Input = false) override;
    EncodeStatus decode(const QString& input, const QString& output) override;
    EncodeStatus roundtrip(const QString& bitRate, const QString& input, const QString& output,
                           bool mp3Input, const QString& scratchMp3,
                           const std::function<void()>& afterEncode) override;
    std::unique_ptr<Mp3Stream> stream(const QString& bitRate, int sampleRate,
                                      int channels) override;
    bool takesMemory() const override { return true; }
    Result<QByteArray> roundtripData(const QString& bitRate, const QByteArray& file,
                                     const QString& input, const QString& output, bool mp3Input,
                                     const std::function<void()>& afterEncode) override;
};

// The encoder the setting chooses; a lame program that is not there gives an
// encoder that fails every call with NotFound.
std::unique_ptr<Encoder> makeEncoder(const QString& setting, const QString& programFolder);

} // namespace encoder
