#pragma once

#include <QList>
#include <QString>

namespace phrasebox {

// One sentence of a lesson's lyric file, times in milliseconds of the
// recording. end is the next time tag of the file after start (of any line,
// also one that gives no sentence), 0 for the last one: to the end.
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

struct LrcText {
    QString title;                // [ti:], "" when the file has none
    QList<LrcSentence> sentences; // by time, lines of one time in file order
    QList<LrcLeftOut> leftOut;
};

// Reads the text of an LRC file. Every time tag at the start of a line
// ([mm:ss], [mm:ss.xx], [mm:ss:xx], several on one line) gives the line's text
// at that time; [offset:ms] moves every time (a positive offset shows lines
// earlier); other tags ([ti:], [ar:], ...) and lines without a time tag are
// no sentences. A line whose text starts with Chinese is the translation of
// an English line of the same time (the first English lines of that time
// without one take them in file order); a line holding both is taken as it
// stands. Empty lines and lines without a letter or digit (music marks) are
// skipped, as are lines that only say "music".
LrcText parseLrc(const QString& text);

// "mm:ss.xx" for a time in milliseconds.
QString lrcTime(qint64 ms);

} // namespace phrasebox
