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

bool failWith(QString* error, const QString& why) {
    if (error) {
        *error = why;
    }
    return false;
}

// Voice, rate and volume while a markup text is spoken.
struct SpeakState {
    VoiceToken voice;
    int rate = 0;
    QList<int> volumes{100};
};

bool speakText(const SpeakState& state, const QString& text, Pcm& pcm, QString* error) {
    if (text.trimmed().isEmpty()) {
        return true;
    }
    const size_t start = pcm.samples.size();
    if (!engine::synthesize(engineLanguage(state.voice), wordsPerMinute(state.rate), text,
                            &pcm.samples, error)) {
        return false;
    }
    const int volume = state.volumes.last();
    if (volume < 100) {
        std::for_each(pcm.samples.begin() + qsizetype(start), pcm.samples.end(),
                      [volume](qint16& s) { s = qint16(s * volume / 100); });
    }
    return true;
}

bool apply(const MarkupItem& item, SpeakState& state, Pcm& pcm, QString* error) {
    using Kind = MarkupItem::Kind;
    switch (item.kind) {
    case Kind::Text:
        return speakText(state, item.text, pcm, error);
    case Kind::Rate:
        state.rate = item.number;
        return true;
    case Kind::Voice:
        if (const auto voice = findVoiceByName(item.text)) {
            state.voice = *voice;
            return true;
        }
        return failWith(error, QStringLiteral("Voice not found: %1").arg(item.text));
    case Kind::Volume:
        state.volumes.append(item.number);
        return true;
    case Kind::EndVolume:
        if (state.volumes.size() > 1) {
            state.volumes.removeLast();
        }
        return true;
    case Kind::Silence:
        pcm.samples.resize(pcm.samples.size() +
                           size_t(qint64(item.number) * pcm.sampleRate / 1000));
        return true;
    }
    return true;
}

} // namespace

Voice::Voice(UserDefaults defaults, std::unique_ptr<SoundOutput> output)
    : defaults_(std::move(defaults)), output_(std::move(output)) {}

std::optional<Pcm> Voice::render(const QString& markup, QString* error) const {
    Pcm pcm;
    pcm.sampleRate = engine::sampleRate();
    if (pcm.sampleRate == 0) {
        failWith(error, QStringLiteral("The speech engine could not start"));
        return std::nullopt;
    }
    SpeakState state{defaults_.voice, defaults_.rate, {100}};
    for (const MarkupItem& item : parseMarkup(markup)) {
        if (!apply(item, state, pcm, error)) {
            return std::nullopt;
        }
    }
    return pcm;
}

bool Voice::speakToFile(const QString& markup, const QString& path, int formatType,
                        QString* error) const {
    const auto format = formatOfType(formatType);
    if (!format) {
        return failWith(error, QStringLiteral("Unknown audio format type %1").arg(formatType));
    }
    const auto pcm = render(markup, error);
    return pcm && writeWav(path, *format, convertPcm(*pcm, *format), error);
}

bool Voice::speak(const QString& markup, QString* error) {
    stop();
    const auto pcm = render(markup, error);
    if (!pcm) {
        return false;
    }
    if (output_) {
        const WaveFormat format = *formatOfType(outputType_);
        output_->play(convertPcm(*pcm, format), format);
    }
    return true;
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
