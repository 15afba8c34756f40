#include "platform/speech/voice.h"

#include "platform/speech/engine.h"
#include "platform/speech/markup.h"

#include <algorithm>
#include <cmath>

namespace speech {

int wordsPerMinute(int rate) {
    const double wpm =
        engine::normalWordsPerMinute() * std::pow(3.0, std::clamp(rate, -10, 10) / 10.0);
    return std::clamp(int(std::lround(wpm)), engine::minimumWordsPerMinute(),
                      engine::maximumWordsPerMinute());
}

namespace {

// Voice, rate and volume while a markup text is spoken.
struct SpeakState {
    VoiceToken voice;
    int rate = 0;
    QList<int> volumes{100};
};

Status speakText(const SpeakState& state, const QString& text, Pcm& pcm) {
    if (text.trimmed().isEmpty()) {
        return Status::success();
    }
    const size_t start = pcm.samples.size();
    if (Status spoken = engine::synthesize(engineLanguage(state.voice), wordsPerMinute(state.rate),
                                           text, &pcm.samples);
        !spoken) {
        return spoken;
    }
    const int volume = state.volumes.last();
    if (volume < 100) {
        std::for_each(pcm.samples.begin() + qsizetype(start), pcm.samples.end(),
                      [volume](qint16& s) { s = qint16(s * volume / 100); });
    }
    return Status::success();
}

Status apply(const MarkupItem& item, SpeakState& state, Pcm& pcm) {
    using Kind = MarkupItem::Kind;
    switch (item.kind) {
    case Kind::Text:
        return speakText(state, item.text, pcm);
    case Kind::Rate:
        state.rate = item.number;
        break;
    case Kind::Voice:
        if (const auto voice = findVoiceByName(item.text)) {
            state.voice = *voice;
            break;
        }
        return Failure{QStringLiteral("Voice not found: %1").arg(item.text)};
    case Kind::Volume:
        state.volumes.append(item.number);
        break;
    case Kind::EndVolume:
        if (state.volumes.size() > 1) {
            state.volumes.removeLast();
        }
        break;
    case Kind::Silence:
        pcm.samples.resize(pcm.samples.size() +
                           size_t(qint64(item.number) * pcm.sampleRate / 1000));
        break;
    }
    return Status::success();
}

} // namespace

Voice::Voice(UserDefaults defaults, std::unique_ptr<SoundOutput> output)
    : defaults_(std::move(defaults)), output_(std::move(output)) {}

Result<Pcm> Voice::render(const QString& markup) const {
    Pcm pcm;
    pcm.sampleRate = engine::sampleRate();
    if (pcm.sampleRate == 0) {
        return Failure{QStringLiteral("The speech engine could not start")};
    }
    SpeakState state{defaults_.voice, defaults_.rate, {100}};
    for (const MarkupItem& item : parseMarkup(markup)) {
        if (Status done = apply(item, state, pcm); !done) {
            return Failure{done.error()};
        }
    }
    return pcm;
}

Status Voice::speakToFile(const QString& markup, const QString& path, int formatType) const {
    const auto format = formatOfType(formatType);
    if (!format) {
        return Failure{QStringLiteral("Unknown audio format type %1").arg(formatType)};
    }
    const Result<Pcm> pcm = render(markup);
    if (!pcm) {
        return Failure{pcm.error()};
    }
    return writeWav(path, *format, convertPcm(*pcm, *format));
}

Status Voice::speak(const QString& markup) {
    stop();
    const Result<Pcm> pcm = render(markup);
    if (!pcm) {
        return Failure{pcm.error()};
    }
    if (output_) {
        const WaveFormat format = *formatOfType(outputType_);
        output_->play(convertPcm(*pcm, format), format);
    }
    return Status::success();
}

void Voice::stop() {
    if (output_) {
        output_->stop();
    }
}

void Voice::setOutputFormatType(int formatType) {
    if (formatOfType(formatType)) {
        outputType_ = formatType;
    }
}

} // namespace speech
