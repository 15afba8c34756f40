#pragma once

#include "platform/result/result.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <memory>
#include <optional>
#include <vector>

namespace folders {
class OutputFile;
}

namespace speech {

// The speech audio format types: 4 (8 kHz 8-bit mono) ... 39 (48 kHz 16-bit
// stereo), four per sampling rate in the order 8-bit mono, 8-bit stereo,
// 16-bit mono, 16-bit stereo.
inline constexpr int kFirstFormatType = 4;
inline constexpr int kLastFormatType = 39;

struct WaveFormat {
    int sampleRate = 0;
    int bitsPerSample = 0;
    int channels = 0;
    int blockAlign() const { return channels * bitsPerSample / 8; }
};

// nullopt for a type outside 4..39.
std::optional<WaveFormat> formatOfType(int formatType);

// Mono 16-bit samples as the engine renders them.
struct Pcm {
    int sampleRate = 0;
    std::vector<qint16> samples;
    double seconds() const { return sampleRate ? double(samples.size()) / sampleRate : 0.0; }
};

// Resamples the signal to the format's rate and converts it to the format's
// sample size and channel count: the bytes of a WAV file's data chunk.
QByteArray convertPcm(const Pcm& pcm, const WaveFormat& format);

// convertPcm piece by piece: the samples are given in runs as they are
// rendered, and the bytes of each run come back at once, so that a long
// signal is never held whole. The runs' bytes together equal convertPcm of
// the whole signal.
class PcmConverter {
  public:
    PcmConverter(int inputRate, const WaveFormat& format);
    ~PcmConverter();
    PcmConverter(const PcmConverter&) = delete;
    PcmConverter& operator=(const PcmConverter&) = delete;

    Result<QByteArray> convert(const qint16* samples, size_t count);
    // The bytes the resampler still holds; the converter is done after it.
    Result<QByteArray> finish();

  private:
    Result<QByteArray> resampled(const qint16* samples, size_t count, bool last);
    QByteArray toBytes(const qint16* samples, size_t count) const;

    WaveFormat format_;
    double ratio_ = 1;
    void* resampler_ = nullptr; // soxr_t, null when the rates are equal
};

// A WAV file written in pieces: the samples go to a new file as they come,
// and commit() completes the header and gives the file its name as every
// output takes it (folders::OutputFile). Without commit() nothing is changed.
// The file is not synced to the disk: most are work files of a run, read
// back at once.
class WavFileWriter {
  public:
    WavFileWriter(const QString& path, const WaveFormat& format);
    ~WavFileWriter();
    WavFileWriter(const WavFileWriter&) = delete;
    WavFileWriter& operator=(const WavFileWriter&) = delete;

    Status open();
    Status write(const QByteArray& data);
    Status commit();

  private:
    Status notWritten(const Status& why) const;

    QString path_;
    std::unique_ptr<folders::OutputFile> file_;
    WaveFormat format_;
    qint64 dataSize_ = 0;
};

// The canonical 44-byte PCM WAV header for dataSize bytes of samples.
QByteArray wavHeader(const WaveFormat& format, quint32 dataSize);

// Writes header and data, creating or replacing the file as a whole.
Status writeWav(const QString& path, const WaveFormat& format, const QByteArray& data);

} // namespace speech
