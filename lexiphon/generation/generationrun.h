#pragma once

#include "lexiphon/generation/makewav.h"
#include "lexiphon/generation/wavmerge.h"
#include "lexiphon/generation/wordjob.h"
#include "lexiphon/wordstore/wordrecord.h"
#include "platform/result/result.h"

#include <QString>
#include <QStringList>
#include <functional>

class MemAidDb;
class Prompts;
struct Settings;
namespace encoder {
class Lame;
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
    // Lets pending window events run; called after the labels change and once per merge.
    virtual void processEvents() {}
};

// The words of a run, read when it starts (after the output folder is made).
using RowSource = std::function<Result<QList<WordRecord>>()>;

struct GenerationRequest {
    RowSource rows;
    const MemAidDb* memAids = nullptr; // null while the memory-aid database is not open
    // The live settings, read again for every word; never written by the run.
    const Settings& settings;
    // Read again at every group, so a folder chosen during a run takes effect.
    std::function<QString()> outputFolder;
    int listLines = 0; // lines of the word list; the overall bar is measured against them
};

struct GenerationSummary {
    bool completed = false; // false when a failure ended the run early
    int words = 0;          // words whose audio was built
    int failedWords = 0;    // words whose audio could not be built (each reported)
    QStringList files;      // MP3 and LRC files written and still there, in order
    // Files of an earlier group that a later group of the same name replaced.
    QStringList replaced;
    double seconds = 0; // audio length of the MP3 files, from their lyric end tags
    WaitTimes waits;    // seconds spent waiting for the encoder and the speech engine
    double wallSeconds = 0;
};

// The "Do!" run. One object lives for the program's run: it keeps what the
// runs share (the word job slots, the merge time base, the clip cache and the
// force-MP3 choice). The caller asks the save question and disables its
// controls before run() and enables them after it.
class Generator {
  public:
    // The run's letter recordings and work files are found in folders.
    Generator(Prompts& prompts, encoder::Lame& lame, const speech::Voice& voice,
              RunFolders folders);

    // Builds the MP3 and LRC pairs of the words that WordSelect names, in the
    // list order given. Failures are shown through the prompts; a failure
    // that ends the run is titled "Error in " + the stage. A group whose MP3
    // or LRC cannot be written whole ends the run. The word database is only
    // read.
    GenerationSummary run(const GenerationRequest& request, GenerationObserver& observer);

    bool running() const { return running_; }
    WordJobTable& jobs() { return jobs_; }
    const WavMerger& merger() const { return merger_; }
    SampleCache& sampleCache() { return sampleCache_; }
    bool& ForceMp3Always() { return forceMp3Always_; }

    // The work files left in the temp folder at the end of a run.
    void deleteRunFiles() const;
    // What the program deletes at exit: the repetition copy and the clip copies.
    void deleteProgramFiles();

  private:
    friend class GenerationRunner;

    Prompts& prompts_;
    encoder::Lame& lame_;
    const speech::Voice& voice_;
    const RunFolders folders_;
    GenerationObserver* observer_ = nullptr;
    WavMerger merger_;
    WordJobTable jobs_;
    SampleCache sampleCache_;
    bool forceMp3Always_ = false;
    bool running_ = false;
};
