#pragma once

#include "voiceindex/voiceindex.h"

#include <QFile>
#include <QStringView>
#include <functional>

// Reading an index file a piece at a time, so that a file of any size takes
// little memory. Internal to the voiceindex library (and its tests).
namespace voiceindex::detail {

inline constexpr qsizetype kPieceBytes = 256 * 1024;

// The encoding of the file's bytes from its position on, as bytesEncoding()
// gives it for all of them.
Encoding streamEncoding(QFile& in, qsizetype pieceBytes = kPieceBytes);

// Hands each line of the file to take, in order, as VoiceIndex::load reads
// the file (textcodec::decodeText, then textcodec::splitLines), until take
// returns false. False when the file cannot be opened or read.
bool forEachLine(const QString& path, const std::function<bool(QStringView line)>& take,
                 qsizetype pieceBytes = kPieceBytes);

} // namespace voiceindex::detail
