#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <limits>
#include <optional>

// The 44-byte canonical PCM WAV header, field by field in file order. The
// fields are taken by position and never checked by fromBytes.
struct WavHead {
    static constexpr int kSize = 44;
    // The largest data chunk whose RIFF size still fits its signed 32-bit field.
    static constexpr qint64 kMaxDataSize = std::numeric_limits<qint32>::max() - (kSize - 8);

    QByteArray riffId; // 4 bytes each
    qint32 riffSize = 0;
    QByteArray waveId;
    QByteArray fmtId;
    qint32 fmtSize = 0;
    qint16 formatTag = 0;
    qint16 channels = 0;
    qint32 sampleRate = 0;
    qint32 byteRate = 0;
    qint16 blockAlign = 0;
    qint16 bitsPerSample = 0;
    QByteArray dataId;
    qint32 dataSize = 0;

    // The header of a PCM file whose data chunk holds dataSize bytes.
    static WavHead pcm(int sampleRate, int channels, int bitsPerSample, qint32 dataSize);

    // Bytes beyond the end of the given ones read as zero.
    static WavHead fromBytes(const QByteArray& bytes);
    QByteArray toBytes() const;

    // Sets the data chunk's size and the RIFF size that follows from it.
    void setDataSize(qint32 size);

    // "RIFF" .... "WAVE" at the start.
    bool isRiffWave() const;
    // A RIFF/WAVE header with a PCM fmt chunk (format tag 1) and a data chunk
    // that is not empty.
    bool isPcmWithData() const;
};

// The first 44 bytes of the file, zeros where the file has none; nullopt when
// the file is missing or cannot be read.
std::optional<WavHead> readHead(const QString& path);
