#pragma once

#include "platform/result/result.h"

#include <QString>

namespace encoder {

// What players show of an MP3: its title, album and track number.
struct Id3Tag {
    QString title;
    QString album;
    int track = 0; // 0: none
};

// Puts an ID3v2.3 tag in front of the MP3 file (TagLib): the texts in UTF-16
// with a byte order mark, so that players show Chinese; the track number as
// plain digits. Empty texts and track 0 are left out.
[[nodiscard]] Status tagMp3File(const QString& path, const Id3Tag& tag);

} // namespace encoder
