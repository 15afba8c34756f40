#pragma once

#include "phrasebox/lesson.h"
#include "phrasebox/samplestore.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace phrasebox {

// A lesson that was stored, with what was left out of it.
struct AddedLesson {
    int id = 0;
    LessonDraft draft;
};

// A lesson file pair that could not be added, and why.
struct FailedLesson {
    QString lrc;
    QString reason;
};

struct FolderImport {
    QList<AddedLesson> added;
    QList<FailedLesson> failed;
    QStringList unpaired;
    bool cancelled = false; // the lessons added before stay
};

// Told before each lesson (done of total, the lyric file); false cancels.
using FolderProgress = std::function<bool(int done, int total, const QString& lrc)>;

// Adds every lesson of the folder (lessonFiles), one book row and one
// transaction per lesson, numbered after the lessons already stored. A
// lesson that cannot be read or stored is reported and the next one follows.
FolderImport addLessonFolder(SampleStore& store, const QString& folder,
                             const FolderProgress& progress = {});

// Reads and stores one lesson; name, when given, replaces the name from the files.
Result<AddedLesson> addLesson(SampleStore& store, const QString& audio, const QString& lrc,
                              const QString& name = {});

} // namespace phrasebox
