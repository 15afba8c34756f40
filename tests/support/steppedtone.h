#pragma once

#include "platform/wav/wavhead.h"

#include <QByteArray>
#include <QtEndian>
#include <cmath>

// A WAV file of a 16 kHz mono tone whose pitch steps up every second (300,
// 400, ... Hz): where playing starts decides what is heard, so a clip from the
// wrong second sounds wrong.
inline QByteArray steppedToneWav(int seconds) {
    constexpr int rate = 16000;
    QByteArray data(rate * seconds * 2, '\0');
    for (int i = 0; i < rate * seconds; ++i) {
        const double hz = 300 + 100 * (i / rate);
        const auto sample = static_cast<qint16>(8000 * std::sin(2 * M_PI * hz * i / rate));
        qToLittleEndian(sample, data.data() + 2 * i);
    }
    return WavHead::pcm(rate, 1, 16, static_cast<qint32>(data.size())).toBytes() + data;
}
