#pragma once

#include <QByteArray>
#include <QString>

// The fields of a canonical 44-byte WAV header and what follows it.
struct WavInfo {
    bool canonical = false; // RIFF/WAVE, 16-byte PCM fmt chunk, data at byte 44
    quint32 riffSize = 0;
    int channels = 0;
    int sampleRate = 0;
    quint32 byteRate = 0;
    int blockAlign = 0;
    int bits = 0;
    quint32 dataSize = 0;
    qint64 fileSize = 0;
    QByteArray data;

    double seconds() const { return byteRate ? double(dataSize) / byteRate : 0.0; }
    // Largest distance of a sample from silence, on a 0..32768 scale.
    int peak() const;
};

WavInfo readWav(const QString& path);
