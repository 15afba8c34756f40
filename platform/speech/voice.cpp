/*
 * Renders speech markup to samples. The parsed items are applied in order to a SpeakState holding
 * voice, rate and a stack of volumes. Each text is synthesized by its voice's engine, scaled by
 * the current volume, resampled when needed, and pushed through a SampleStream that stops the
 * rendering once kMaxPartSeconds of audio have passed. renderInto is the shared core: render
 * collects its samples in memory, renderFormatted converts them run by run for the writers of
 * speakToFile and speakToWav, and renderSound and play split speaking so rendering can run on
 * another thread.
 */
#include "platform/speech/voice.h"

#include "platform/speech/markup.h"
#include "platform/wav/wavhead.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace speech {

namespace {

// Voice, rate and volume while a markup text is spoken.
struct SpeakState {
    VoiceToken voice;
    int rate = 0;
    // The volume in force is the last entry; the first 100 is the base level that </volume> never
    // removes.
    QList<int> volumes{100};
};

// Letters and digits a second that no engine outspeaks at rate 0.
constexpr double kFastestCharsPerSecond = 30;

Failure tooLong() {
    return Failure{QStringLiteral("The text is too long to speak: more than %1 minutes")
                       .arg(kMaxPartSeconds / 60)};
}

// The fewest seconds the markup can take: its pauses, and its letters and
// digits at a speed no engine reaches at their rate.
double shortestSeconds(const QList<MarkupItem>& items, int rate) {
    double seconds = 0;
    for (const MarkupItem& item : items) {
        if (item.kind == MarkupItem::Kind::Rate) {
            rate = item.number;
        } else if (item.kind == MarkupItem::Kind::Silence) {
            seconds += item.number / 1000.0;
        } else if (item.kind == MarkupItem::Kind::Text) {
            const auto spoken = std::count_if(item.text.begin(), item.text.end(),
                                              [](QChar c) { return c.isLetterOrNumber(); });
            // If speedOfRate gives 1 at rate 0, 18000 letters at 30 a second already take 600
            // seconds, the whole of kMaxPartSeconds.
            seconds += double(spoken) / (kFastestCharsPerSecond * speedOfRate(rate));
        }
    }
    return seconds;
}

// The samples of one rendering on their way out, counted against the
// longest part.
class SampleStream {
  public:
    using Output = std::function<Status(const qint16*, size_t)>;

    // The room is the part's length in samples: at 16000 Hz, 600 seconds give 9,600,000.
    SampleStream(int sampleRate, Output output)
        : room_(size_t(sampleRate) * kMaxPartSeconds), output_(std::move(output)) {}

    // False once the part is full or the output failed; status() says why.
    bool add(const qint16* samples, size_t count) {
        // With 10 samples of room and 15 offered, 10 go out and the status becomes tooLong, so the
        // caller stops with that message.
        const size_t taken = std::min(count, room_);
        // After a failure nothing more is written, and status_ keeps the first reason.
        if (status_ && taken > 0) {
            status_ = output_(samples, taken);
            room_ -= taken;
        }
        if (status_ && taken < count) {
            status_ = tooLong();
        }
        return status_.ok();
    }

    bool addSilence(size_t count) {
        // One shared block of zeros is sent 4096 samples at a time, so a long pause needs no
        // buffer of its own length.
        static const std::vector<qint16> zeros(4096);
        while (count > 0 && status_) {
            const size_t run = std::min(count, zeros.size());
            add(zeros.data(), run);
            count -= run;
        }
        return status_.ok();
    }

    const Status& status() const { return status_; }

  private:
    size_t room_;
    Output output_;
    Status status_;
};

// Speaks the text in the state's voice; a voice whose engine renders at
// another rate is brought to the rendering's rate.
Status speakText(const SpeakState& state, const QString& text, SampleStream& stream,
                 int sampleRate) {
    // Blank text is never sent to the engine and makes no sound.
    if (text.trimmed().isEmpty()) {
        return Status::success();
    }
    const int volume = state.volumes.last();
    std::vector<qint16> scaled;
    const SampleSink out = [&](const qint16* samples, size_t count) {
        if (volume >= 100) {
            return stream.add(samples, count);
        }
        scaled.assign(samples, samples + count);
        for (qint16& s : scaled) {
            // Scaled in int before narrowing: 20000 at volume 50 gives 10000, and volume 0 gives
            // silence.
            s = qint16(s * volume / 100);
        }
        return stream.add(scaled.data(), count);
    };
    const int voiceRate = voiceSampleRate(state.voice);
    // A rate of 0 means the voice is not in the installed table or its engine gave no rate.
    if (voiceRate == 0) {
        return Failure{QStringLiteral("The voice %1 cannot speak").arg(state.voice.name)};
    }
    if (voiceRate == sampleRate) {
        // Samples go straight to the stream; a false return from the sink stops the engine.
        const Status spoken = synthesize(state.voice, state.rate, text, out);
        // A stream that stopped the engine says why.
        return stream.status() ? spoken : stream.status();
    }
    Pcm part{voiceRate, {}};
    const size_t room = size_t(voiceRate) * kMaxPartSeconds;
    const Status spoken =
        synthesize(state.voice, state.rate, text, [&part, room](const qint16* s, size_t n) {
            // At most one sample past the room is kept, enough to tell afterwards that the text
            // was longer than a part.
            part.samples.insert(part.samples.end(), s, s + std::min(n, room + 1));
            return part.samples.size() <= room;
        });
    // An engine failure within the room is returned as is; when the sink stopped it for length,
    // the overflow goes through out so the stream reports tooLong.
    if (!spoken && part.samples.size() <= room) {
        return spoken;
    }
    // Converted in one piece to the rendering's rate as 16-bit mono, then scaled and counted like
    // samples rendered directly.
    const QByteArray bytes = convertPcm(part, WaveFormat{sampleRate, 16, 1});
    out(reinterpret_cast<const qint16*>(bytes.constData()), size_t(bytes.size()) / 2);
    return stream.status();
}

Status apply(const MarkupItem& item, SpeakState& state, SampleStream& stream, int sampleRate) {
    using Kind = MarkupItem::Kind;
    switch (item.kind) {
    case Kind::Text:
        return speakText(state, item.text, stream, sampleRate);
    case Kind::Rate:
        state.rate = item.number;
        break;
    case Kind::Voice:
        // An unknown voice name ends the whole rendering with a failure instead of keeping the
        // previous voice.
        if (const auto voice = findVoiceByName(item.text)) {
            state.voice = *voice;
            break;
        }
        return Failure{QStringLiteral("Voice not found: %1").arg(item.text)};
    case Kind::Volume:
        state.volumes.append(item.number);
        break;
    case Kind::EndVolume:
        // Extra </volume> tags are ignored, so the base level always stays.
        if (state.volumes.size() > 1) {
            state.volumes.removeLast();
        }
        break;
    case Kind::Silence:
        // The product is taken in 64 bits: 60000 ms at 48000 Hz is 2,880,000,000, past int; 500 ms
        // at 16000 Hz gives 8000 samples.
        stream.addSilence(size_t(qint64(item.number) * sampleRate / 1000));
        return stream.status();
    }
    return Status::success();
}

// The rate of the voice that speaks first: the rendering is made at it, so a
// text in one voice is never resampled.
int renderingRate(const QList<MarkupItem>& items, const VoiceToken& start) {
    VoiceToken voice = start;
    for (const MarkupItem& item : items) {
        if (item.kind == MarkupItem::Kind::Voice) {
            // Voice tags before the first non-blank text pick the starting voice; a name not
            // installed keeps the previous one.
            voice = findVoiceByName(item.text).value_or(voice);
        } else if (item.kind == MarkupItem::Kind::Text && !item.text.trimmed().isEmpty()) {
            break;
        }
    }
    return voiceSampleRate(voice);
}

} // namespace

Voice::Voice(UserDefaults defaults, std::unique_ptr<SoundOutput> output)
    : defaults_(std::move(defaults)), output_(std::move(output)) {}

Status Voice::renderInto(const QList<MarkupItem>& items, int sampleRate,
                         const std::function<Status(const qint16*, size_t)>& output) const {
    // A text that cannot fit is refused before the engine spends time on it.
    if (shortestSeconds(items, defaults_.rate) > kMaxPartSeconds) {
        return tooLong();
    }
    SampleStream stream(sampleRate, output);
    // Each rendering starts from the user's defaults, so no state carries over between calls.
    SpeakState state{defaults_.voice, defaults_.rate, {100}};
    for (const MarkupItem& item : items) {
        if (Status done = apply(item, state, stream, sampleRate); !done) {
            return done;
        }
    }
    return Status::success();
}

Result<Pcm> Voice::render(const QString& markup) const {
    const QList<MarkupItem> items = parseMarkup(markup);
    Pcm pcm;
    pcm.sampleRate = renderingRate(items, defaults_.voice);
    // 0 means the starting voice has no sample rate, so nothing can be rendered.
    if (pcm.sampleRate == 0) {
        return Failure{QStringLiteral("The speech engine could not start")};
    }
    const Status done =
        renderInto(items, pcm.sampleRate, [&pcm](const qint16* samples, size_t count) {
            pcm.samples.insert(pcm.samples.end(), samples, samples + count);
            return Status::success();
        });
    if (!done) {
        return Failure{done.error()};
    }
    return pcm;
}

Status Voice::renderFormatted(const QString& markup, const WaveFormat& format,
                              const std::function<Status(const QByteArray&)>& write) const {
    const QList<MarkupItem> items = parseMarkup(markup);
    const int sampleRate = renderingRate(items, defaults_.voice);
    if (sampleRate == 0) {
        return Failure{QStringLiteral("The speech engine could not start")};
    }
    // Rendered and converted a run at a time: a long text never needs its
    // whole signal at the engine's rate in memory.
    PcmConverter converter(sampleRate, format);
    auto written = [&write](const Result<QByteArray>& bytes) {
        return bytes ? write(*bytes) : Status(Failure{bytes.error()});
    };
    const Status done = renderInto(items, sampleRate, [&](const qint16* samples, size_t count) {
        return written(converter.convert(samples, count));
    });
    // finish flushes what the converter still holds, and runs only after every run was written.
    return done ? written(converter.finish()) : done;
}

Status Voice::speakToFile(const QString& markup, const QString& path, int formatType) const {
    const auto format = formatOfType(formatType);
    if (!format) {
        return Failure{QStringLiteral("Unknown audio format type %1").arg(formatType)};
    }
    // Written as it is rendered, so a long text takes no more memory than a
    // short one.
    WavFileWriter file(path, *format);
    Status done = file.open();
    if (done) {
        done = renderFormatted(markup, *format,
                               [&file](const QByteArray& bytes) { return file.write(bytes); });
    }
    // The file is committed only when opening and the whole rendering succeeded; otherwise the
    // first failure is returned.
    return done ? file.commit() : done;
}

Result<QByteArray> Voice::speakToWav(const QString& markup, int formatType) const {
    const auto format = formatOfType(formatType);
    if (!format) {
        return Failure{QStringLiteral("Unknown audio format type %1").arg(formatType)};
    }
    QByteArray data;
    const Status done = renderFormatted(markup, *format, [&data](const QByteArray& bytes) {
        // Checked before appending, so the data never grows past what the WAV header's size field
        // allows.
        if (data.size() + bytes.size() > WavHead::kMaxDataSize) {
            return Status(Failure{QStringLiteral("The audio is too long for a WAV file")});
        }
        data += bytes;
        return Status::success();
    });
    if (!done) {
        return Failure{done.error()};
    }
    // The header carries the final data size, known only once the rendering is done.
    return wavHeader(*format, static_cast<quint32>(data.size())) + data;
}

Status Voice::speak(const QString& markup) {
    // Stopped first, because rendering happens on this thread and the old speech would otherwise
    // go on meanwhile.
    stop();
    const Result<QByteArray> sound = renderSound(markup, outputType_);
    if (!sound) {
        return Failure{sound.error()};
    }
    play(*sound, outputType_);
    return Status::success();
}

Result<QByteArray> Voice::renderSound(const QString& markup, int formatType) const {
    const auto format = formatOfType(formatType);
    if (!format) {
        return Failure{QStringLiteral("Unknown audio format type %1").arg(formatType)};
    }
    const Result<Pcm> pcm = render(markup);
    if (!pcm) {
        return Failure{pcm.error()};
    }
    return convertPcm(*pcm, *format);
}

void Voice::play(const QByteArray& sound, int formatType) {
    const auto format = formatOfType(formatType);
    // Without an output, or with an unknown format type, nothing is played and nothing is
    // reported.
    if (output_ && format) {
        output_->play(sound, *format);
    }
}

void Voice::stop() {
    if (output_) {
        output_->stop();
    }
}

void Voice::setOutputFormatType(int formatType) {
    // An unknown type keeps the current one.
    if (formatOfType(formatType)) {
        outputType_ = formatType;
    }
}

} // namespace speech
