#pragma once

#include "lexiphon/ankideck/ankideck.h"
#include "lexiphon/generation/generator.h"
#include "lexiphon/wordstore/worddb.h"
#include "platform/result/result.h"

#include <QString>
#include <QStringList>
#include <atomic>
#include <memory>

class AppCore;

// An Anki deck of the words a run would take (WordSelect, in the run order):
// one note per word with its texts, the word spoken once and its example as
// MP3 files made by the run's own steps and builders.
struct AnkiExportRequest {
    QString deckName = QString::fromLatin1(ankideck::kDefaultDeckName);
    QString path; // the .apkg to write
    ListOrder order = ListOrder::Stored;
    int builders = 2;
    // Set it (from any thread) to stop the export; no package is written then.
    std::shared_ptr<std::atomic<bool>> cancel = std::make_shared<std::atomic<bool>>(false);
};

// An export that has started: its notes and the words to speak, copied on
// the thread that owns the databases. Holds the program folder's run lock.
struct AnkiExportPlan {
    RunPlan sounds;      // one job per note
    ankideck::Deck deck; // the notes, their sound fields still empty
    QStringList words;   // the word of each note, as messages name it
    QStringList skipped; // words left out as the same word again ("Apple" after "apple")
    QString path;
    QString workFolder; // the program's temp folder
};

struct AnkiExportSummary {
    bool written = false; // the package is at the path, whole
    bool cancelled = false;
    int notes = 0;
    int sounds = 0;        // sounds the deck holds
    int missingSounds = 0; // sounds that could not be made; their notes have none
    QStringList missing;   // for each: "WORD: which sound: why"
    QString failure;       // why the package was not written
};

// On the thread that owns the databases. Fails, saying why, when the target
// folder cannot take the file, when the run lock is held by a run, or when
// there is nothing to export (an empty list, or WordSelect choosing none).
Result<AnkiExportPlan> beginAnkiExport(AppCore& core, const AnkiExportRequest& request);

// May run on another thread (the window: a worker thread with the run's
// cross-thread prompts). Builds the sounds, shows their failures through the
// run's prompts, and writes the package whole or not at all. A note whose
// sound could not be made is exported without it and counted.
AnkiExportSummary runAnkiExport(Generator& generator, AnkiExportPlan plan,
                                GenerationObserver& observer);

// Both on the caller's thread (the command line, the tests).
Result<AnkiExportSummary> exportAnki(AppCore& core, const AnkiExportRequest& request,
                                     GenerationObserver& observer);
