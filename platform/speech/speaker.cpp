#include "platform/speech/speaker.h"

#include "platform/speech/voice.h"

namespace speech {

Speaker::Speaker(Voice& voice, QObject* parent) : QObject(parent), voice_(voice) {
    // One rendering at a time, in the order asked.
    renderer_.setMaxThreadCount(1);
}

Speaker::~Speaker() {
    renderer_.clear();
    renderer_.waitForDone();
}

void Speaker::say(const QString& markup) {
    const quint64 ticket = ++ticket_;
    voice_.stop();
    // Texts queued before this one are not heard any more.
    renderer_.clear();
    if (markup.isEmpty() || (busy_ && busy_())) {
        return;
    }
    const int formatType = voice_.outputFormatType();
    const Voice& voice = voice_;
    // The destructor waits for the rendering, so this object outlives it; a
    // hand-over still queued when it goes is dropped with it.
    renderer_.start([this, ticket, markup, formatType, &voice] {
        const Result<QByteArray> sound = voice.renderSound(markup, formatType);
        QMetaObject::invokeMethod(
            this, [this, ticket, sound, formatType] { handOver(ticket, sound, formatType); },
            Qt::QueuedConnection);
    });
}

void Speaker::handOver(quint64 ticket, const Result<QByteArray>& sound, int formatType) {
    if (ticket != ticket_) {
        return; // a newer text has cut this one
    }
    if (sound) {
        voice_.play(*sound, formatType);
        emit spoken(Status::success());
    } else {
        emit spoken(Failure{sound.error()});
    }
}

} // namespace speech
