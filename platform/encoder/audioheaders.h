#pragma once

#include "platform/result/result.h"

#include <QString>

// Quick looks at the first bytes of audio files. lame exits with status 0 for
// input it could not make sense of, so its results are judged by their headers.
namespace encoder {

// How far past a leading ID3v2 tag the first MPEG frame is looked for. The
// decoder skips any padding between tag and frames; a file whose audio starts
// later than this is not taken for an MP3.
inline constexpr qint64 kMp3SyncWindow = 64 * 1024;

// "RIFF" .... "WAVE" at the start of the file.
bool hasRiffWaveHeader(const QString& path);
// A PCM WAV header (format tag 1) whose data chunk is not empty.
bool isPcmWavWithData(const QString& path);
// An MPEG audio frame header at the start, or within kMp3SyncWindow bytes
// after a leading ID3v2 tag.
bool isMp3(const QString& path);

// A recorded voice file checked before it is used. A WAV (by its RIFF/WAVE
// id) needs a fmt chunk with channels, sampling rate and sample size, and a
// data chunk that holds at least one sample in the file. An MP3 (by its first
// frame header) needs that frame whole and followed by another frame, an ID3v1
// tag or the end of the file. A file that is neither passes: the encoder
// refuses it when it is used. The failure names the file.
Status checkRecording(const QString& path);

} // namespace encoder
