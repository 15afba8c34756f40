#pragma once

#include <QList>
#include <QString>

namespace speech {

// One step of a speech markup text. Understood tags:
//   <rate absspeed="n">            rate -10..10 for the text after it
//   <voice required="name=...">    voice for the text after it
//   <volume level="n"> ... </volume>  volume 0..100 for the enclosed text
//   <silence msec="n"/>           a pause of at most kMaxSilenceMsec
// Any other tag is skipped; text between tags is spoken. A "<" that starts
// no tag (not followed by a name, "/", "!" or "?", or not closed by a ">"
// before the next "<") is text: "one < two" is spoken as written.
// Longest pause one silence tag makes; a typed "99999999" must not ask for
// hours of samples.
inline constexpr int kMaxSilenceMsec = 60000;

struct MarkupItem {
    enum class Kind { Text, Rate, Voice, Volume, EndVolume, Silence };
    Kind kind = Kind::Text;
    QString text; // spoken text, or the voice name
    int number = 0;

    bool operator==(const MarkupItem&) const = default;
};

QList<MarkupItem> parseMarkup(const QString& markup);

} // namespace speech
