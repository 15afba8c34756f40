#pragma once

#include <QString>

// Quick looks at the first bytes of audio files. lame exits with status 0 for
// input it could not make sense of, so its results are judged by their headers.
namespace encoder {

// "RIFF" .... "WAVE" at the start of the file.
bool hasRiffWaveHeader(const QString& path);
// A PCM WAV header (format tag 1) whose data chunk is not empty.
bool isPcmWavWithData(const QString& path);
// An MPEG audio frame sync at the start, or after a leading ID3v2 tag.
bool isMp3(const QString& path);

} // namespace encoder
