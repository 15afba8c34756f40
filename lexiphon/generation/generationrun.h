#pragma once

#include "lexiphon/generation/makewav.h"
#include "lexiphon/generation/wordjob.h"
#include "lexiphon/settings/settings.h"
#include "lexiphon/wordstore/wordrecord.h"
#include "platform/result/result.h"

#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class MemAidDb;
class QLockFile;

// What a run shows while it works. The main window maps these onto its
// counter label (Label7), status label (Label8) and the per-word and overall
// progress bars (ProgressBar1, ProgressBar2); the command line prints them.
class GenerationObserver {
  public:
    static constexpr int kProgressMax = 100; // both bars run 0..kProgressMax

    virtual ~GenerationObserver() = default;
    virtual void setCounter(const QString& /*text*/) {} // "i/n"
    virtual void setStatus(const QString& /*text*/) {}
    virtual void setWordProgress(int /*value*/) {}
    virtual void setOverallProgress(int /*value*/) {}
};

// The words of a run, read when it starts (after the output folder is made).
using RowSource = std::function<Result<QList<WordRecord>>()>;

struct GenerationRequest {
    RowSource rows;
    const MemAidDb* memAids = nullptr; // null while the memory-aid database is not open
    // Copied when the run starts: a setting changed during a run counts from
    // the next one. Never written by the run.
    Settings settings;
    QString outputFolder;
    int listLines = 0; // lines of the word list; the overall bar is measured against them
    // Threads that build words at once; 1 builds them one after the other on
    // the run's thread. The output is the same.
    int builders = 2;
    // The run's own stop request: set it (from any thread, or from a signal
    // handler) to stop this run and no other.
    std::shared_ptr<std::atomic<bool>> cancel = std::make_shared<std::atomic<bool>>(false);
    // Called on the run's thread before its first text is spoken: waits for
    // a preview still being rendered, so that it is finished before the run
    // speaks. May be empty.
    std::function<void()> awaitPreview = {};
};

struct GenerationSummary {
    bool completed = false; // false when a failure ended the run early or it was cancelled
    bool cancelled = false;
    int words = 0;       // words whose audio was built into a file that was written
    int failedWords = 0; // words whose audio could not be built (each reported)
    // Words built with a fallback or a part left out (each reported): speech
    // for an unusable recording, a part that could not be made, a wrong clip.
    int warnedWords = 0;
    int groups = 0;    // MP3 and LRC pairs written
    QStringList files; // MP3 and LRC files written and still there, in order
    // Files of an earlier group that a later group of the same name replaced.
    QStringList replaced;
    double seconds = 0; // audio length of the MP3 files, from their lyric end tags
    WaitTimes waits;    // seconds spent waiting for the encoder and the speech engine
    double wallSeconds = 0;
};

// A run that has started: its words and settings, copied on the thread that
// owns the databases. Holds the run lock of the program folder.
struct RunPlan {
    QList<WordJob> jobs;
    Settings settings; // with the exchange of order 5 made
    QString outputFolder;
    int listLines = 0;
    int builders = 1;
    std::shared_ptr<QLockFile> lock;
    std::shared_ptr<std::atomic<bool>> cancel; // the request's
    std::function<void()> awaitPreview;        // the request's
};

// One word's sounds for a deck: MP3 files, each empty when it could not be
// made (the messages say why).
struct WordSounds {
    QString wordMp3;
    QString exampleMp3;
    bool hasExample = false; // the word has an example text or recording
    QStringList messages;    // what was shown for the word (failures, warnings)
};

struct SoundsSummary {
    bool completed = false; // false when a failure ended the work early or it was cancelled
    bool cancelled = false;
    QString failure;          // what ended the work early, also shown
    QList<WordSounds> sounds; // one per planned word, in plan order, when completed
};
