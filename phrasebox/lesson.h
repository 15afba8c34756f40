#pragma once

#include "phrasebox/lrcfile.h"
#include "platform/result/result.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace phrasebox {

// A sentence of a lesson as nce stores it: seconds in the recording, end 0 to the end.
struct LessonSentence {
    QString sentence;
    double starttime = 0;
    double endtime = 0;
    bool operator==(const LessonSentence&) const = default;
};

// A lesson read from its recording and lyric file, not stored yet.
struct LessonDraft {
    QString name;  // the LRC's [ti:], else the lyric file's name without extension
    QString audio; // complete path of the recording
    double seconds = 0;
    QList<LessonSentence> sentences;
    // Sentences that start at or after the end of the recording: left out.
    QList<LrcSentence> pastEnd;
    // Chinese lines without an English line of their time: left out.
    QList<LrcLeftOut> leftOut;
    // Times and offsets beyond any recording: left out.
    QList<LrcBadTime> badTimes;
};

// A recording's length in whole milliseconds, at most kLongestRecording.
qint64 recordingMs(double seconds);

// Reads a lesson: the recording's length from its headers and the sentences
// of its LRC file (GBK or UTF-8, any line ending). A sentence that ends
// after the recording plays to its end (end 0). Fails, saying why, when a
// file cannot be read, the recording is no MP3 or WAV, or no sentence is left
// (naming the first time beyond any recording, when the file gives one).
Result<LessonDraft> readLesson(const QString& audio, const QString& lrc);

// The lessons of a folder: each NAME.mp3 or NAME.wav with its NAME.lrc,
// in natural order of the names (Lesson 2 before Lesson 10, in any letter case).
struct LessonFiles {
    QString audio;
    QString lrc;
};
struct FolderLessons {
    QList<LessonFiles> lessons;
    QStringList unpaired; // files of either kind without their partner
};
FolderLessons lessonFiles(const QString& folder);

} // namespace phrasebox
