/*
 * Exports the chosen words as an Anki package in two steps. beginAnkiExport runs on the thread
 * that owns the databases: it checks that the target folder can take a file, reads the rows in run
 * order, drops repeated words, builds one note per kept word, and starts a sound run over exactly
 * those kept rows. runAnkiExport then makes the sounds in a temporary work folder, puts a sound
 * tag and a media entry on each note that got a sound, and writes the package. Notes, words and
 * the run's sounds are parallel lists read at the same index. exportAnki chains both steps on one
 * thread.
 */
#include "lexiphon/app/ankiexport.h"

#include "lexiphon/app/appcore.h"
#include "lexiphon/wordstore/examplefields.h"
#include "lexiphon/wordstore/memaid.h"
#include "platform/folders/outputfile.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <QTemporaryFile>

namespace {

// The target's folder must take a file before any sound is made.
Status checkTarget(const QString& path) {
    const Result<folders::OutputTarget> target = folders::outputTarget(path);
    if (!target) {
        return Failure{QStringLiteral("cannot write ") + path + QStringLiteral(": ") +
                       target.error()};
    }
    // An in-place target is written by copying bytes into it, not through a new file beside it, so
    // its folder needs no probe.
    if (target->inPlace) {
        return Status::success();
    }
    const QString folder = QFileInfo(target->file).absolutePath();
    if (!QFileInfo(folder).isDir()) {
        return Failure{QStringLiteral("cannot write ") + path + QStringLiteral(": the folder ") +
                       folder + QStringLiteral(" does not exist")};
    }
    // Opening a uniquely named temporary file proves the folder accepts a new file, the same kind
    // of sibling that writePackage later makes. The probe is removed when it goes out of scope.
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".~lexiphon-probe-XXXXXX")));
    if (!probe.open()) {
        return Failure{QStringLiteral("cannot write in the folder ") + folder +
                       QStringLiteral(": ") + probe.errorString()};
    }
    return Status::success();
}

// The Chinese part of the stored example becomes the Translation field. The two audio fields stay
// as the empty strings the list was made with until runAnkiExport fills them.
ankideck::Note noteOf(const WordRecord& row, const QString& memoryAid) {
    const ExampleParts example = splitExample(row.sample);
    QStringList fields(ankideck::kFieldCount);
    fields[ankideck::Word] = ankideck::fieldText(row.word.trimmed());
    fields[ankideck::Meaning] = ankideck::fieldText(row.mean.trimmed());
    fields[ankideck::Example] = ankideck::fieldText(example.english.trimmed());
    fields[ankideck::Translation] = ankideck::fieldText(example.chinese.trimmed());
    fields[ankideck::MemoryAid] = ankideck::fieldText(memoryAid.trimmed());
    return {ankideck::noteGuid(row.word), fields};
}

// Why a sound is missing: what was shown for the word, else that none came.
QString why(const WordSounds& sounds) {
    return sounds.messages.isEmpty() ? QStringLiteral("no audio was made")
                                     : sounds.messages.join(QStringLiteral("; "));
}

} // namespace

Result<AnkiExportPlan> beginAnkiExport(AppCore& core, const AnkiExportRequest& request) {
    if (const Status target = checkTarget(request.path); !target) {
        return Failure{target.error()};
    }
    // runRows returns a callable, so calling it at once reads the rows now, on this thread.
    const Result<QList<WordRecord>> rows = core.runRows(request.order)();
    if (!rows) {
        return Failure{QStringLiteral("cannot read the word list: ") + rows.error()};
    }
    // Counting the lines tells an empty list apart from a WordSelect that matches nothing, so the
    // message can say which.
    if (rows->isEmpty()) {
        const Result<int> lines = core.words().count();
        if (!lines) {
            return Failure{QStringLiteral("cannot read the word list: ") + lines.error()};
        }
        return Failure{*lines == 0 ? QStringLiteral("nothing to export: the word list is empty")
                                   : QStringLiteral("nothing to export: WordSelect %1 chooses "
                                                    "none of the words")
                                         .arg(core.settings().WordSelect)};
    }
    AnkiExportPlan plan;
    plan.path = request.path;
    plan.workFolder = core.tempFolder();
    plan.deck.name = request.deckName;
    const Settings& settings = core.settings();
    const bool memAids = core.memAidReady();
    QList<WordRecord> kept;
    QSet<QString> keys;
    // Only the first row with a given wordKey is kept. For example, "Apple" after "apple" goes to
    // skipped and gets no note.
    for (const WordRecord& row : *rows) {
        // The same word twice would give two notes of one GUID.
        if (keys.contains(ankideck::wordKey(row.word))) {
            plan.skipped.append(row.word);
            continue;
        }
        keys.insert(ankideck::wordKey(row.word));
        kept.append(row);
        // Without a usable memory-aid database the field is left empty instead of failing.
        const QString aid = memAids ? core.memAids().memaidtext(row.word.trimmed(), settings.MemAid,
                                                                settings.MemRoot)
                                    : QString();
        plan.deck.notes.append(noteOf(row, aid));
        plan.words.append(row.word);
    }
    // The run reads a copy of the kept rows in note order, not the full list. That is what lets
    // runAnkiExport pair made.sounds[i] with notes[i]. The request's cancel flag is shared with
    // the run.
    GenerationRequest sounds = core.runRequest(request.order, QString(), kept.size());
    sounds.rows = [kept] { return Result<QList<WordRecord>>(kept); };
    sounds.builders = request.builders;
    sounds.cancel = request.cancel;
    // This can fail, for example while another run holds the run lock; the plan then holds
    // nothing.
    Result<RunPlan> started = core.generator().beginSounds(sounds);
    if (!started) {
        return Failure{started.error()};
    }
    plan.sounds = std::move(*started);
    return plan;
}

AnkiExportSummary runAnkiExport(Generator& generator, AnkiExportPlan plan,
                                GenerationObserver& observer) {
    AnkiExportSummary summary;
    // Held until the package is written: a run would remove the work folder.
    const std::shared_ptr<QLockFile> lock = plan.sounds.lock;
    const std::shared_ptr<std::atomic<bool>> cancel = plan.sounds.cancel;
    // The folder and the MP3s in it are deleted when this function returns, which is after
    // writePackage has read them.
    QTemporaryDir folder(QDir(plan.workFolder).filePath(QStringLiteral("run-XXXXXX")));
    if (!folder.isValid()) {
        summary.failure = QStringLiteral("cannot make a work folder in ") + plan.workFolder +
                          QStringLiteral(": ") + folder.errorString();
        return summary;
    }
    const SoundsSummary made =
        generator.makeSounds(std::move(plan.sounds), folder.path(), observer);
    // The flag is read again so that a cancel arriving after makeSounds returned still stops
    // before anything is written.
    if (made.cancelled || cancel->load()) {
        summary.cancelled = true;
        summary.failure = QStringLiteral("cancelled: no deck was written");
        return summary;
    }
    if (!made.completed) {
        summary.failure = made.failure;
        return summary;
    }
    ankideck::Deck& deck = plan.deck;
    for (qsizetype i = 0; i < deck.notes.size(); ++i) {
        const QString& word = plan.words.at(i);
        const WordSounds& sounds = made.sounds.at(i);
        auto place = [&](const QString& mp3, ankideck::Field field, const QString& kind) {
            const QString name = ankideck::mediaName(word, kind);
            deck.media.append({name, mp3});
            deck.notes[i].fields[field] = ankideck::soundTag(name);
        };
        // A missing word sound is always counted. A missing example sound is counted only when the
        // row has an example.
        if (!sounds.wordMp3.isEmpty()) {
            place(sounds.wordMp3, ankideck::WordAudio, QStringLiteral("word"));
        } else {
            summary.missing.append(word + QStringLiteral(": no word sound: ") + why(sounds));
        }
        if (!sounds.exampleMp3.isEmpty()) {
            place(sounds.exampleMp3, ankideck::ExampleAudio, QStringLiteral("example"));
        } else if (sounds.hasExample) {
            summary.missing.append(word + QStringLiteral(": no example sound: ") + why(sounds));
        }
    }
    summary.notes = static_cast<int>(deck.notes.size());
    // This counts media entries, at most two per note.
    summary.sounds = static_cast<int>(deck.media.size());
    summary.missingSounds = static_cast<int>(summary.missing.size());
    observer.setStatus(QStringLiteral("(Writing the deck)"));
    if (const Status written = ankideck::writePackage(deck, plan.path); !written) {
        summary.failure = written.error();
        return summary;
    }
    summary.written = true;
    return summary;
}

Result<AnkiExportSummary> exportAnki(AppCore& core, const AnkiExportRequest& request,
                                     GenerationObserver& observer) {
    Result<AnkiExportPlan> plan = beginAnkiExport(core, request);
    if (!plan) {
        return Failure{plan.error()};
    }
    return runAnkiExport(core.generator(), std::move(*plan), observer);
}
