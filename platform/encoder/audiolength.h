#pragma once

#include "platform/result/result.h"

#include <QString>

namespace encoder {

// How long a recording plays, in seconds, read from its headers without
// decoding the audio: a WAV by its format and frame count, an MP3 as the
// decoder counts it (the Xing tag's frame count, else the file size at the
// first frame's bit rate, less the encoder delay the decoder drops). Fails,
// naming the file, for a missing file or one that is neither.
Result<double> recordingSeconds(const QString& path);

} // namespace encoder
