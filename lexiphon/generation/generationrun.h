#pragma once

#include "lexiphon/generation/makewav.h"
#include "lexiphon/generation/wavmerge.h"
#include "lexiphon/generation/wordjob.h"
#include "lexiphon/settings/settings.h"
#include "lexiphon/wordstore/wordrecord.h"
#include "platform/result/result.h"

#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class MemAidDb;
class QLockFile;
class Prompts;
struct Settings;
namespace encoder {
class Encoder;
}
namespace speech {
class Voice;
}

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

// The "Do!" run. One object lives for the program's run: it keeps what the
// runs share (the jobs of the last group, the merge time base, the clip cache
// and the force-MP3 choice). The caller asks the save question and disables
// its controls before a run and enables them after it.
class Generator {
  public:
    // The run's letter recordings and work files are found in folders. The
    // encoder serves the run's own thread; each builder and the group
    // encodes get a clone.
    Generator(Prompts& prompts, encoder::Encoder& encoder, const speech::Voice& voice,
              RunFolders folders);
    ~Generator();

    // Builds the MP3 and LRC pairs of the words that WordSelect names, in the
    // list order given: begin() then execute() on this thread.
    GenerationSummary run(const GenerationRequest& request, GenerationObserver& observer);

    // Takes the program folder's run lock, makes the output folder and copies
    // the words, their memory aids and the settings. Nothing when the run
    // cannot start; the reason has been shown (none for an empty list).
    std::optional<RunPlan> begin(const GenerationRequest& request);
    // Builds the planned words; may run on another thread than begin(). The
    // prompts and the observer are used on this thread only. A failure that
    // ends the run is titled "Error in " + the stage. A group is written whole
    // (its MP3 and LRC under temporary names, renamed when both are complete)
    // or not at all. The word database is never touched.
    GenerationSummary execute(RunPlan plan, GenerationObserver& observer);

    // The sounds of a deck, made by the run's own steps and builders (the
    // program folder's run lock is held meanwhile, so no run shares the work
    // files). beginSounds() copies the words on the thread that owns the
    // databases and makes no output folder; it shows nothing: the failure
    // says why. makeSounds() may run on another thread: each planned word,
    // spoken once, and its example (makeparts) are encoded as MP3 files at the
    // bit rate of the settings into folder, named "<n>-word.mp3" and
    // "<n>-example.mp3" for the word at plan position n.
    Result<RunPlan> beginSounds(const GenerationRequest& request);
    SoundsSummary makeSounds(RunPlan plan, const QString& folder, GenerationObserver& observer);

    // A run stops when its request's cancel is set: the groups written stay,
    // the group in progress is dropped.
    bool running() const { return running_.load(); }
    WordJobTable& jobs() { return jobs_; }
    const WavMerger& merger() const { return merger_; }
    SampleCache& sampleCache() { return sampleCache_; }
    bool& ForceMp3Always() { return forceMp3Always_; }

    // What the program deletes at exit: the clip copies.
    void deleteProgramFiles();

  private:
    friend class GenerationRunner;
    friend class SoundsRunner;
    std::optional<RunPlan> makePlan(const GenerationRequest& request);
    // The plan's words from the request's rows; takes over the run lock.
    Result<RunPlan> planWords(const GenerationRequest& request, const QString& outputFolder,
                              std::shared_ptr<QLockFile> lock);

    Prompts& prompts_;
    encoder::Encoder& encoder_;
    const speech::Voice& voice_;
    const RunFolders folders_;
    WavMerger merger_;
    WordJobTable jobs_;
    SampleCache sampleCache_;
    std::mutex speechLock_;
    bool forceMp3Always_ = false;
    std::atomic<bool> running_ = false;
};
