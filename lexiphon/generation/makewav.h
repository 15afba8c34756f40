#pragma once

#include "lexiphon/generation/runfolders.h"
#include "lexiphon/generation/wordjob.h"
#include "platform/result/result.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <mutex>
#include <utility>

class Prompts;
class WavMerger;
class WorkFiles;
struct Settings;
namespace encoder {
class Encoder;
}
namespace speech {
class Voice;
}

// Decoded copies of the example sources that words clip their examples from,
// kept for the program's run so that a long lesson recording is decoded once.
// Copy n is temp folder + "/~stmp" + n. Builders on several threads share
// one cache: they hold its lock while they look up or make a copy.
class SampleCache {
  public:
    explicit SampleCache(RunFolders folders) : folders_(std::move(folders)) {}

    // The copy made for the source (exact comparison), or empty text.
    QString find(const QString& source) const;
    // The name the next copy gets.
    QString nextCopyPath() const;
    void add(const QString& source, const QString& copy) { pairs_.append({source, copy}); }
    int size() const { return static_cast<int>(pairs_.size()); }
    QStringList copies() const;
    // Deletes the copy files and forgets every pair.
    void clear();
    std::mutex& lock() { return lock_; }

  private:
    std::mutex lock_;
    RunFolders folders_;
    QList<QPair<QString, QString>> pairs_;
};

// Seconds spent waiting for outside work during a run.
struct WaitTimes {
    double lame = 0;
    double tts = 0;
};

// What the assembly of one word needs besides the word and the settings.
struct MakeWavContext {
    const RunFolders& folders;
    Prompts& prompts;
    WavMerger& merger;
    encoder::Encoder& encoder;
    const speech::Voice& voice;
    SampleCache& sampleCache;
    bool& ForceMp3Always;
    std::function<void(int)> setWordProgress; // per-word bar, 0..100; may be empty
    WaitTimes* waits = nullptr;               // may be null
    // Set when the run is cancelled: the word stops at its next step, unreported.
    const std::atomic<bool>* cancelled = nullptr;
    // Runs work when it is this word's turn to ask the user (after every
    // earlier word of the run); empty: at once.
    std::function<void(const std::function<void()>&)> atTurn;
    // Called before each text is spoken and once when the word will speak no
    // more: words of a run speak in list order. May be empty.
    std::function<void()> awaitSpeech;
    std::function<void()> speechDone;
    // Where the work files live: those of the temp folder in memory when
    // given (the merger must use the same); null: on disk.
    WorkFiles* files = nullptr;
};

// The text of a failure message: the description + " - " + where it arose.
QString failureText(const QString& description);

// A pause setting in whole seconds: rounded half to even, at least 1.
int pauseSeconds(double setting);

// Temp folder + "/~w" + id + "-" + a short hash of the word + ".wav": short
// whatever the word; words that differ in number or text get different names.
QString wordWavPath(const RunFolders& folders, const WordJob& job);

// Encoder round trip of one piece of audio into 16 kHz 16-bit mono PCM at
// the bit rate of the settings (through temp folder/~tmp.mp3 when the encoder
// is the lame program). Fails with the encoder's reason when it failed or
// wrote nothing usable; an output other than the input is then gone.
// afterEncode, when given, runs between the two encoder runs; the waits are
// added to waits->lame when waits is given. The files are those of files: an
// encoder that reads only files gets the input written to disk and its output
// taken back into memory.
[[nodiscard]] Status roundtrip(encoder::Encoder& encoder, const Settings& s,
                               const RunFolders& folders, WorkFiles& files, const QString& in,
                               const QString& out, bool mp3Input, WaitTimes* waits = nullptr,
                               const std::function<void()>& afterEncode = {});

// Builds the word's WAV (wordWavPath) in the temp folder and fills datalen,
// line2pos, line3pos, builtOrder and possibly samplecntime; for the orders 2, 4 and 5 the
// texts of mean and sample are exchanged afterwards, as the lyric writer
// expects. The settings are read as given: a run in order 5 passes them
// with the word and meaning counts and pauses exchanged.
//
// Failures are shown through the prompts, titled "Error in " + the stage.
// Returns false when the word's WAV could not be made or the run was
// cancelled (it is then absent);
// a missing meaning, example or translation only leaves that part out.
bool makewav(WordJob& job, const Settings& settings, MakeWavContext& context);

// The word spoken once and its example, each a 16 kHz PCM WAV among the work
// files (empty when it could not be made), by the same steps as makewav: the
// word's recording or the voice; the example's clip of its lesson recording,
// its recording or the voice, without its translation. No pause, spelling,
// meaning or repetition. Failures are shown as makewav shows them; a word
// that cannot be made still has its example made. The files stay until the
// next word of the same temp folder.
struct WordParts {
    QString word;
    QString example;
    bool hasExample = false; // the word has an example text or recording
};
WordParts makeparts(WordJob& job, const Settings& settings, MakeWavContext& context);
