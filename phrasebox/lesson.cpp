/*
 * Turns a recording and its LRC file into a lesson draft, and finds the lesson file pairs of a
 * folder. readLesson takes the recording's length from encoder::recordingSeconds, decodes and
 * parses the lyric text, then sorts each parsed sentence into the draft or its pastEnd list by
 * comparing it with that length in whole milliseconds (recordingMs). lessonFiles groups a folder's
 * MP3, WAV and LRC files by base name and orders the paired names with naturalLess, which reads
 * runs of digits as numbers.
 */
#include "phrasebox/lesson.h"

#include "platform/encoder/audiolength.h"
#include "platform/textcodec/textcodec.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <algorithm>
#include <cmath>

namespace phrasebox {

namespace {

// Messages are English; a window may install their Chinese (ChineseMessages).
QString tr(const char* text) {
    return QCoreApplication::translate("phrasebox", text);
}

// Names compared without regard to case, runs of digits by their value:
// "Lesson 2" comes before "lesson 10" in any locale.
bool naturalLess(const QString& a, const QString& b) {
    // i and j move apart because digit runs of equal value can differ in length: "a007x" and "a7y"
    // both read 7, then "x" is compared with "y".
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            const qsizetype si = i;
            const qsizetype sj = j;
            while (i < a.size() && a[i].isDigit()) {
                ++i;
            }
            while (j < b.size() && b[j].isDigit()) {
                ++j;
            }
            const qulonglong x = a.mid(si, i - si).toULongLong();
            const qulonglong y = b.mid(sj, j - sj).toULongLong();
            if (x != y) {
                return x < y;
            }
            continue;
        }
        const QChar x = a[i].toCaseFolded();
        const QChar y = b[j].toCaseFolded();
        if (x != y) {
            return x < y;
        }
        ++i;
        ++j;
    }
    // One name ran out: the one with fewer characters left comes first, so "Lesson" (0 left) comes
    // before "Lesson 1" (2 left); with both at 0 neither is less.
    return a.size() - i < b.size() - j;
}

} // namespace

qint64 recordingMs(double seconds) {
    // Compared before the conversion: a double beyond qint64 does not convert.
    if (!(seconds * 1000 < static_cast<double>(kLongestRecording))) {
        return seconds > 0 ? kLongestRecording : 0;
    }
    // 12.3456 s gives 12345 ms; a negative length gives 0.
    return std::max<qint64>(0, static_cast<qint64>(std::floor(seconds * 1000)));
}

Result<LessonDraft> readLesson(const QString& audio, const QString& lrc) {
    // The recording is read first, so a bad recording fails before the lyric file is opened.
    const Result<double> seconds = encoder::recordingSeconds(audio);
    if (!seconds) {
        return Failure{seconds.error()};
    }
    QString text;
    if (!textcodec::readTextFile(lrc, &text)) {
        return Failure{tr("Cannot read %1").arg(lrc)};
    }
    const LrcText parsed = parseLrc(text);
    LessonDraft draft;
    draft.name = parsed.title.isEmpty() ? QFileInfo(lrc).completeBaseName() : parsed.title;
    draft.audio = QFileInfo(audio).absoluteFilePath();
    draft.seconds = *seconds;
    draft.leftOut = parsed.leftOut;
    draft.badTimes = parsed.badTimes;
    const qint64 length = recordingMs(*seconds);
    for (const LrcSentence& s : parsed.sentences) {
        // For a 60 s recording (60000 ms), a sentence starting at 60000 goes to pastEnd.
        if (s.start >= length) {
            draft.pastEnd.append(s);
            continue;
        }
        // An end past the recording, and the last sentence's end 0, both mean to the end; 61500 ms
        // is stored as 61.5 s.
        const qint64 end = s.end > length ? 0 : s.end;
        draft.sentences.append({s.text, s.start / 1000.0, end / 1000.0});
    }
    if (draft.sentences.isEmpty()) {
        // Only the first bad time is named, and only when the parse found one.
        QString why =
            tr("No sentence of %1 lies within the %2 of %3").arg(lrc, lrcTime(length), audio);
        if (!draft.badTimes.isEmpty()) {
            const LrcBadTime& bad = draft.badTimes.first();
            why += tr("; line %1 [%2] is beyond the length of any recording")
                       .arg(bad.line)
                       .arg(bad.tag);
        }
        return Failure{why};
    }
    return draft;
}

FolderLessons lessonFiles(const QString& folder) {
    QMap<QString, QString> audio; // by base name
    QMap<QString, QString> lyrics;
    const QFileInfoList files = QDir(folder).entryInfoList(
        {QStringLiteral("*.mp3"), QStringLiteral("*.wav"), QStringLiteral("*.lrc")},
        QDir::Files | QDir::Readable, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& f : files) {
        const bool isLrc = f.suffix().compare(QLatin1String("lrc"), Qt::CaseInsensitive) == 0;
        QMap<QString, QString>& kind = isLrc ? lyrics : audio;
        // An MP3 and a WAV of one name: the first in name order is the lesson's.
        if (!kind.contains(f.completeBaseName())) {
            kind.insert(f.completeBaseName(), f.absoluteFilePath());
        }
    }
    FolderLessons found;
    QStringList names;
    // QMap walks its keys in order, so unpaired lists the lone recordings by base name, then the
    // lone lyric files.
    for (auto it = audio.cbegin(); it != audio.cend(); ++it) {
        if (lyrics.contains(it.key())) {
            names << it.key();
        } else {
            found.unpaired << it.value();
        }
    }
    for (auto it = lyrics.cbegin(); it != lyrics.cend(); ++it) {
        if (!audio.contains(it.key())) {
            found.unpaired << it.value();
        }
    }
    // The QMap's key order is replaced by natural order for the lessons.
    std::sort(names.begin(), names.end(), naturalLess);
    for (const QString& name : names) {
        found.lessons.append({audio.value(name), lyrics.value(name)});
    }
    return found;
}

} // namespace phrasebox
