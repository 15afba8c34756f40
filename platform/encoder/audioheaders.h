#pragma once

#include "platform/result/result.h"

#include <QByteArray>
#include <QString>
#include <optional>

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
// The same for a file's bytes.
bool isMp3Data(const QByteArray& bytes);

// A recorded voice file checked before it is used. A WAV (by its RIFF/WAVE
// id) needs a fmt chunk with channels, sampling rate and sample size, and a
// data chunk that holds at least one sample in the file. An MP3 (by its first
// frame header) needs that frame whole and followed by another frame, an ID3v1
// tag or the end of the file. A file that is neither passes: the encoder
// refuses it when it is used. The failure names the file.
Status checkRecording(const QString& path);

// How much of a damaged recording can be heard, against what its headers
// promise, in seconds.
struct RecordingDamage {
    double heard = 0;
    double promised = 0;
};
// A recording that passes checkRecording but whose audio ends before its
// headers say: a WAV whose data chunk claims more than the file holds (cut
// short, or a size field that lies), an MP3 that decodes to fewer samples
// than its Xing tag gives, or whose frames stop before the file ends (cut
// inside a frame, or followed by bytes that are no frames; a trailing ID3v1
// or APE tag is no damage). Nothing for a whole recording, a free-format MP3
// and a file that is neither.
std::optional<RecordingDamage> recordingDamage(const QString& path);

} // namespace encoder
