#pragma once

#include "platform/result/result.h"
#include "platform/wav/wavhead.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <memory>

class Prompts;
class WorkFiles;

// Reads the first 44 bytes of the file. A missing or short file gives zeros
// where it has no bytes, without a message; a file that exists but cannot be
// read is reported ("Read WAV head Error! " + path) and gives all zeros.
WavHead readwavhead(const QString& path, Prompts& prompts);
WavHead readwavhead(const QString& path, Prompts& prompts, const WorkFiles& files);

// Grows WAV files in place by appending the sample data of another WAV file or
// a stretch of silence. Owned by whoever runs a generation: the byte rate of
// the first target becomes the time base for the rest of the program's run.
class WavMerger {
  public:
    // The files merged are those of files, or on disk when it is null.
    explicit WavMerger(Prompts& prompts, WorkFiles* files = nullptr);
    ~WavMerger();

    WavHead readwavhead(const QString& path) const;

    // Appends the source's sample data to the target, or PauseSeconds() of
    // silence when the source is empty text. The target keeps its format.
    // Failures are reported through the prompts, titled by the step that
    // failed; the result says whether the data was appended ("Cannot merge
    // SOURCE into TARGET" when not).
    [[nodiscard]] Status LinkWav(const QString& target, const QString& source);
    // What LinkWav appends from a source whose whole file is given to a
    // target whose header is given, without touching either file; it
    // reports and fails as LinkWav does. The names are for the messages.
    [[nodiscard]] Result<QByteArray> dataToAppend(const QString& target, const WavHead& h1,
                                                  const QString& source,
                                                  const QByteArray& sourceFile);

    // Bytes per second of the first target merged (0 before the first merge).
    qint32 MergeByteRate() const { return mergeByteRate_->load(); }
    // From now on this merger and the other keep one time base, whichever
    // merges first (the word builders of a run work on several threads).
    void shareTimeBase(const WavMerger& other) { mergeByteRate_ = other.mergeByteRate_; }
    // Whole seconds of silence that LinkWav appends for an empty source.
    void setPauseSeconds(int seconds) { pauseSeconds_ = static_cast<qint16>(seconds); }
    qint16 PauseSeconds() const { return pauseSeconds_; }

  private:
    Status fail(const QString& stage, const QString& target, const QString& source) const;

    Prompts& prompts_;
    std::unique_ptr<WorkFiles> onDisk_; // when no work files were given
    WorkFiles& files_;
    std::shared_ptr<std::atomic<qint32>> mergeByteRate_ = std::make_shared<std::atomic<qint32>>(0);
    qint16 pauseSeconds_ = 1;
};
