#pragma once

#include "lexiphon/generation/generationrun.h"
#include "lexiphon/generation/makewav.h"
#include "lexiphon/generation/runfolders.h"
#include "lexiphon/generation/wavmerge.h"
#include "lexiphon/generation/wordjob.h"
#include "platform/result/result.h"

#include <QString>
#include <atomic>
#include <memory>
#include <optional>

class Prompts;
class QLockFile;
class WordChannel;
struct Builder;
namespace encoder {
class Encoder;
}
namespace speech {
class Voice;
}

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
    // What makewav needs for word index on a builder of the run.
    MakeWavContext wordContext(Builder& builder, WordChannel& channel, int index, WaitTimes* waits,
                               const RunPlan& plan);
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
    bool forceMp3Always_ = false;
    std::atomic<bool> running_ = false;
};
