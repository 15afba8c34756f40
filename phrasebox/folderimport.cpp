/*
 * Adds lessons, each an audio file with its lrc file, to a SampleStore, either one at a time or
 * for every pair found in a folder.
 */
#include "phrasebox/folderimport.h"

namespace phrasebox {

// A non-empty name replaces the draft's; the result pairs the store's new id with the draft that
// was stored.
Result<AddedLesson> addLesson(SampleStore& store, const QString& audio, const QString& lrc,
                              const QString& name) {
    Result<LessonDraft> draft = readLesson(audio, lrc);
    if (!draft) {
        return Failure{draft.error()};
    }
    if (!name.isEmpty()) {
        draft->name = name;
    }
    const Result<int> id = store.addLesson(*draft);
    if (!id) {
        return Failure{id.error()};
    }
    return AddedLesson{*id, *draft};
}

// Each pair is added on its own: a failure is recorded with its lrc path and the rest go on.
// Cancelling returns the lessons already added, and the unpaired files, with cancelled set.
FolderImport addLessonFolder(SampleStore& store, const QString& folder,
                             const FolderProgress& progress) {
    const FolderLessons files = lessonFiles(folder);
    FolderImport done;
    done.unpaired = files.unpaired;
    const auto total = static_cast<int>(files.lessons.size());
    for (int i = 0; i < total; ++i) {
        const LessonFiles& lesson = files.lessons[i];
        if (progress && !progress(i, total, lesson.lrc)) {
            done.cancelled = true;
            return done;
        }
        Result<AddedLesson> added = addLesson(store, lesson.audio, lesson.lrc);
        if (added) {
            done.added.append(*added);
        } else {
            done.failed.append({lesson.lrc, added.error()});
        }
    }
    if (progress) {
        progress(total, total, QString());
    }
    return done;
}

} // namespace phrasebox
