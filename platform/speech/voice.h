#pragma once

#include "platform/speech/audioformat.h"
#include "platform/speech/markup.h"
#include "platform/speech/soundoutput.h"
#include "platform/speech/voices.h"

#include <QString>
#include <functional>
#include <memory>

namespace speech {

// The longest audio one rendering makes; a longer text fails with a message.
inline constexpr int kMaxPartSeconds = 10 * 60;

// A voice object: speaks markup (see markup.h) starting with its own voice
// and rate, into a WAV file or to the sound device.
class Voice {
  public:
    // Starts with the user's defaults; previews go to the given output (the
    // sound device of platform/media in the windows). Without one, speaking
    // only renders: nothing is heard.
    explicit Voice(UserDefaults defaults, std::unique_ptr<SoundOutput> output = nullptr);

    const UserDefaults& defaults() const { return defaults_; }

    // Renders the markup at the engine's rate. Fails for an unknown voice name,
    // when the engine fails, or when the audio would be longer than
    // kMaxPartSeconds.
    Result<Pcm> render(const QString& markup) const;

    // Speaks into the file in the given format type (4..39), creating or
    // replacing it; the file is left alone when speaking fails. The audio is
    // written as it is rendered, so a long text takes no more memory than a
    // short one.
    Status speakToFile(const QString& markup, const QString& path, int formatType) const;
    // The bytes speakToFile writes, kept in memory.
    Result<QByteArray> speakToWav(const QString& markup, int formatType) const;

    // Speaks to the sound output in the output format, cutting the speech in
    // progress. Returns once the sound is handed over.
    Status speak(const QString& markup);
    void stop();

    // The two halves of speak(), for a caller that renders on another thread:
    // the markup as samples in a format type (4..39), and those samples to the
    // sound output, cutting the speech in progress.
    Result<QByteArray> renderSound(const QString& markup, int formatType) const;
    void play(const QByteArray& sound, int formatType);
    // Why speech to the sound output would not be heard; empty when it would
    // (or when there is no output: speaking then only renders).
    QString outputUnavailable() const { return output_ ? output_->unavailable() : QString(); }

    // The format type of the sound output; an unknown type is ignored.
    void setOutputFormatType(int formatType);
    int outputFormatType() const { return outputType_; }

  private:
    // Renders the markup at the sample rate into the output, a run at a time.
    Status renderInto(const QList<MarkupItem>& items, int sampleRate,
                      const std::function<Status(const qint16*, size_t)>& output) const;
    // Renders the markup converted to the format, handing each run's bytes to
    // write.
    Status renderFormatted(const QString& markup, const WaveFormat& format,
                           const std::function<Status(const QByteArray&)>& write) const;

    UserDefaults defaults_;
    std::unique_ptr<SoundOutput> output_;
    int outputType_ = 22; // 22 kHz 16-bit mono
};

} // namespace speech
