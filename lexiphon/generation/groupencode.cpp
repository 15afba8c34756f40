#include "lexiphon/generation/groupencode.h"

#include "platform/encoder/encoder.h"

#include <QElapsedTimer>
#include <chrono>

GroupEncode::GroupEncode(encoder::Encoder& encoder, const QString& bitRate, const QString& wav,
                         const QString& mp3) {
    double* seconds = seconds_.get();
    outcome_ = std::async(std::launch::async, [&encoder, bitRate, wav, mp3, seconds]() -> Status {
        QElapsedTimer clock;
        clock.start();
        Status encoded = encoder.encode(bitRate, wav, mp3);
        *seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
        return encoded;
    });
}

GroupEncode::~GroupEncode() {
    if (outcome_.valid()) {
        outcome_.wait();
    }
}

bool GroupEncode::ready() const {
    return outcome_.valid() &&
           outcome_.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

Status GroupEncode::wait() {
    return outcome_.get();
}
