#pragma once

#include "platform/wav/wavhead.h"

#include <QByteArray>
#include <QString>

// A WAV file as written: its header, size and sample bytes.
struct WavInfo {
    WavHead head;
    qint64 fileSize = 0;
    QByteArray data; // everything after the 44-byte header

    // The header WavHead::pcm makes for the file's format and data size.
    bool canonical() const;
    double seconds() const { return head.byteRate ? double(head.dataSize) / head.byteRate : 0.0; }
    // Largest distance of a sample from silence, on a 0..32768 scale.
    int peak() const;
};

WavInfo readWav(const QString& path);
