#pragma once

#include <QList>
#include <QString>

namespace phrasebox {

// The longest a recording can last, in milliseconds: a thousand hours, far
// beyond any lesson. A time tag or an offset beyond it is a bad line; keeping
// every time within it keeps the time arithmetic far from overflowing.
inline constexpr qint64 kLongestRecording = 1000LL * 3600 * 1000;

// One sentence of a lesson's lyric file, times in milliseconds of the
// recording. end is the next time tag after start of a line that is not a
// translation (an English line, or one that gives no sentence such as an
// empty or music line), 0 for the last one: to the end.
struct LrcSentence {
    qint64 start = 0;
    qint64 end = 0;
    // The English sentence, followed by a space and its Chinese translation
    // when the file gives one (the form of an example in the word list).
    QString text;
    int line = 0; // 1-based line of the file
    bool operator==(const LrcSentence&) const = default;
};

// A Chinese line that no English line of the same time takes as translation;
// it is left out.
struct LrcLeftOut {
    int line = 0;
    qint64 time = 0;
    QString text;
    bool operator==(const LrcLeftOut&) const = default;
};

// A time tag or [offset:] beyond kLongestRecording (or beyond what a number
// can hold): the time gives no sentence, the offset is not applied.
struct LrcBadTime {
    int line = 0;
    QString tag;  // as written between the brackets
    QString text; // the line's text after its tags
    bool operator==(const LrcBadTime&) const = default;
};

struct LrcText {
    QString title;                // [ti:], "" when the file has none
    QList<LrcSentence> sentences; // by time, lines of one time in file order
    QList<LrcLeftOut> leftOut;
    QList<LrcBadTime> badTimes; // in file order
};

// Reads the text of an LRC file. Every time tag at the start of a line
// ([mm:ss], [mm:ss.xx], [mm:ss:xx], several on one line) gives the line's text
// at that time; [offset:ms] moves every time (a positive offset shows lines
// earlier); other tags ([ti:], [ar:], ...) and lines without a time tag are
// no sentences. A time or offset beyond kLongestRecording is left out
// (badTimes). A line whose text starts with Chinese is the translation of
// an English line of the same time (the first English lines of that time
// without one take them in file order); a line holding both is taken as it
// stands. A translation line's time tag ends no sentence. Empty lines and lines without a letter or
// digit (music marks) are skipped, as are lines that only say "music".
LrcText parseLrc(const QString& text);

// "mm:ss.xx" for a time in milliseconds.
QString lrcTime(qint64 ms);

} // namespace phrasebox
