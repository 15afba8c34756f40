#pragma once

#include "platform/result/result.h"

#include <QByteArray>
#include <QString>

namespace encoder {

// What players show of an MP3: its title, album and track number.
struct Id3Tag {
    QString title;
    QString album;
    int track = 0; // 0: none
};

// An ID3v2.3 tag: the texts in UTF-16 with a byte order mark, so that players
// show Chinese; the track number as plain digits.
QByteArray id3v2Tag(const Id3Tag& tag);

// Puts the tag in front of the MP3 file, which is written again whole.
[[nodiscard]] Status tagMp3File(const QString& path, const Id3Tag& tag);

} // namespace encoder
