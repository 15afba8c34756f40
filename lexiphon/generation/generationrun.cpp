#include "lexiphon/generation/generationrun.h"

#include "lexiphon/generation/lrcwriter.h"
#include "lexiphon/settings/settings.h"
#include "lexiphon/settings/voices.h"
#include "platform/encoder/encoder.h"
#include "platform/folders/folders.h"
#include "platform/prompts/prompts.h"
#include "platform/speech/voices.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QLockFile>
#include <algorithm>
#include <utility>

namespace {

// A failure that ends the run.
struct RunFailure {
    QString description;
};

void removeOrFail(const QString& path) {
    if (QFile::exists(path) && !QFile::remove(path)) {
        throw RunFailure{QStringLiteral("Cannot delete ") + path};
    }
}

} // namespace

// One "Do!" run, from the selection query to the end of the last group.
class GenerationRunner {
  public:
    GenerationRunner(Generator& g, const GenerationRequest& request, GenerationObserver& observer)
        : g_(g), request_(request), observer_(observer),
          exchange_(request.settings.readingOrder() == ReadingOrder::MeaningFirst) {}

    GenerationSummary go();

  private:
    // The live settings, with the exchange of order 5 kept for the whole run.
    Settings current() const {
        Settings s = request_.settings;
        if (exchange_) {
            std::swap(s.WordTimes, s.MeanTimes);
            std::swap(s.WordSpaceTime, s.MeanSpaceTime);
        }
        return s;
    }
    void buildWords(const QList<WordRecord>& rows);
    bool buildWord(int k, const WordRecord& row, int done, qsizetype total);
    void finishGroup(int last);
    void finishOne(int progressBefore);
    void merge(const QString& group, const QString& wav);
    void encode(const QString& wav, const QString& mp3);
    void writeLyrics(const QString& path, int count);
    void recordFile(const QString& path);
    QString outputBase(int last) const;
    void status(const QString& text) {
        observer_.setStatus(text);
        observer_.processEvents();
    }

    Generator& g_;
    const GenerationRequest& request_;
    GenerationObserver& observer_;
    const bool exchange_;
    // Named before any work starts, so no failure is titled "Error in " alone.
    QString stage_ = QStringLiteral("Doing");
    GenerationSummary summary_;
    QHash<QString, double> groupSeconds_; // by lyric path, so that a replaced group counts once
};

GenerationSummary GenerationRunner::go() {
    QElapsedTimer wall;
    wall.start();
    try {
        const QString folder = request_.outputFolder();
        if (!folders::folderexists(folder) && !QDir().mkdir(folder)) {
            throw RunFailure{QStringLiteral("Cannot make the output folder ") + folder};
        }
        QDir().mkpath(g_.folders_.temp());
        const Result<QList<WordRecord>> rows = request_.rows();
        if (!rows) {
            throw RunFailure{rows.error()};
        }
        stage_ = QStringLiteral("Doing");
        buildWords(*rows);
        status(QStringLiteral("(Finished)"));
        observer_.setOverallProgress(GenerationObserver::kProgressMax);
        g_.deleteRunFiles();
        summary_.completed = true;
    } catch (const RunFailure& failure) {
        g_.prompts_.message(failureText(failure.description), QStringLiteral("Error in ") + stage_,
                            Prompts::Icon::Critical);
    }
    summary_.wallSeconds = static_cast<double>(wall.nsecsElapsed()) / 1e9;
    return summary_;
}

void GenerationRunner::buildWords(const QList<WordRecord>& rows) {
    const int mergeNum = std::clamp(request_.settings.MergeNum, 1, WordJobTable::kSlots);
    observer_.setOverallProgress(0);
    int k = 0;
    int done = 0;
    for (const WordRecord& row : rows) {
        // A word whose audio could not be built has been reported; it takes no slot.
        if (buildWord(k, row, done, rows.size())) {
            if (mergeNum == 1) {
                finishOne(90);
            } else if (++k == mergeNum) {
                finishGroup(k - 1);
                k = 0;
            }
        }
        ++done;
        const int lines = std::max(request_.listLines, 1);
        observer_.setOverallProgress(std::min(done * GenerationObserver::kProgressMax / lines,
                                              GenerationObserver::kProgressMax));
    }
    if (k == 1) {
        status(QStringLiteral("(Merge Word)"));
        finishOne(0);
    } else if (k > 1) {
        finishGroup(k - 1);
    }
}

bool GenerationRunner::buildWord(int k, const WordRecord& row, int done, qsizetype total) {
    observer_.setWordProgress(0);
    const Settings s = current();
    WordJob& job = g_.jobs_[k];
    fillwordjob(job, row, s, request_.memAids);
    observer_.setCounter(QString::number(done + 1) + QLatin1Char('/') + QString::number(total));
    status(job.word);
    auto wordProgress = [this](int value) { observer_.setWordProgress(value); };
    MakeWavContext context{g_.folders_,        g_.prompts_,  g_.merger_,
                           g_.lame_,           g_.voice_,    g_.sampleCache_,
                           g_.forceMp3Always_, wordProgress, &summary_.waits};
    if (!makewav(job, s, context)) {
        ++summary_.failedWords;
        return false;
    }
    ++summary_.words;
    return true;
}

QString GenerationRunner::outputBase(int last) const {
    const WordJob& first = g_.jobs_[0];
    QString name = first.word;
    if (last > 0) {
        name += QLatin1Char('_') + g_.jobs_[last].word;
    }
    return folders::joinPath(request_.outputFolder(), filestem(name));
}

// Slots 0..last (last >= 1) become one MP3 and its lyrics.
void GenerationRunner::finishGroup(int last) {
    status(QStringLiteral("(Merge Word)"));
    QString group = g_.folders_.tempFile(
        filestem(g_.jobs_[0].word + QLatin1Char('_') + g_.jobs_[last].word) + ".wav");
    const QString firstWav = wordWavPath(g_.folders_, g_.jobs_[0]);
    // The group's name can be that of one of its words' WAVs (the last word
    // "7" after the first word "a" with id 7): the group then grows in the
    // first word's WAV, so that no word's audio is deleted before it is merged.
    bool collides = false;
    for (int i = 0; i <= last; ++i) {
        collides = collides || wordWavPath(g_.folders_, g_.jobs_[i]) == group;
    }
    if (collides) {
        group = firstWav;
    } else {
        removeOrFail(group);
        if (!QFile::rename(firstWav, group)) {
            throw RunFailure{QStringLiteral("Cannot rename ") + firstWav + QStringLiteral(" to ") +
                             group};
        }
    }
    for (int i = 1; i <= last; ++i) {
        const QString wav = wordWavPath(g_.folders_, g_.jobs_[i]);
        merge(group, wav);
        removeOrFail(wav);
    }
    const QString base = outputBase(last);
    encode(group, base + ".mp3");
    removeOrFail(group);
    observer_.setWordProgress(GenerationObserver::kProgressMax);
    writeLyrics(base + ".lrc", last + 1);
}

// Slot 0 alone: every word when MergeNum is 1, or a last group of one word.
void GenerationRunner::finishOne(int progressBefore) {
    if (progressBefore > 0) {
        observer_.setWordProgress(progressBefore);
    }
    const QString wav = wordWavPath(g_.folders_, g_.jobs_[0]);
    const QString base = outputBase(0);
    encode(wav, base + ".mp3");
    removeOrFail(wav);
    observer_.setWordProgress(GenerationObserver::kProgressMax);
    writeLyrics(base + ".lrc", 1);
}

// A group whose audio cannot be merged whole (a full temp folder) ends the
// run: its MP3 would be cut off.
void GenerationRunner::merge(const QString& group, const QString& wav) {
    if (!g_.merger_.LinkWav(group, wav)) {
        throw RunFailure{QStringLiteral("Cannot merge ") + wav + QStringLiteral(" into ") + group};
    }
}

// The same arguments serve a full group and the last one. An MP3 that cannot
// be written whole (a full output folder) ends the run; no part of it stays
// under the group's name.
void GenerationRunner::encode(const QString& wav, const QString& mp3) {
    const QString rate = BitRateList().value(request_.settings.Mp3Rate, QStringLiteral("32"));
    QElapsedTimer clock;
    clock.start();
    const encoder::LameResult r = g_.lame_.encode(rate, wav, mp3);
    summary_.waits.lame += static_cast<double>(clock.nsecsElapsed()) / 1e9;
    if (!r.ok()) {
        QFile::remove(mp3);
        summary_.files.removeAll(mp3); // an earlier group's file of that name is gone too
        throw RunFailure{r.message};
    }
    recordFile(mp3);
}

void GenerationRunner::writeLyrics(const QString& path, int count) {
    const std::span<const WordJob> jobs = g_.jobs_.first(count);
    if (const Status written = writelrc(path, jobs, current(), g_.merger_.MergeByteRate());
        !written) {
        summary_.files.removeAll(path);
        throw RunFailure{written.error()};
    }
    recordFile(path);
    double bytes = 0;
    for (const WordJob& job : jobs) {
        bytes += job.datalen;
    }
    groupSeconds_.insert(path, bytes / g_.merger_.MergeByteRate());
    summary_.seconds = 0;
    for (const double seconds : std::as_const(groupSeconds_)) {
        summary_.seconds += seconds;
    }
}

// A file written again in the run (a later group of the same name) counts once.
void GenerationRunner::recordFile(const QString& path) {
    if (summary_.files.removeAll(path) > 0 && !summary_.replaced.contains(path)) {
        summary_.replaced.append(path);
    }
    summary_.files.append(path);
}

Generator::Generator(Prompts& prompts, encoder::Lame& lame, const speech::Voice& voice,
                     RunFolders folders)
    : prompts_(prompts), lame_(lame), voice_(voice), folders_(std::move(folders)),
      merger_(prompts,
              [this] {
                  if (observer_) {
                      observer_->processEvents();
                  }
              }),
      sampleCache_(folders_) {}

GenerationSummary Generator::run(const GenerationRequest& request, GenerationObserver& observer) {
    if (request.listLines <= 0 || running_) {
        return {};
    }
    // One run per program folder: another one (a second window or the command
    // line) would overwrite this run's work files. A lock left by a killed
    // process is taken over.
    QDir().mkpath(folders_.temp());
    QLockFile lock(folders_.tempFile(QStringLiteral("run.lock")));
    lock.setStaleLockTime(0);
    if (!lock.tryLock(0)) {
        prompts_.message(QStringLiteral("另一个 MP3 生成正在使用此程序文件夹（") +
                             folders_.program() + QStringLiteral("），请等它结束后再生成。"),
                         QStringLiteral("Do!"), Prompts::Icon::Warning);
        return {};
    }
    running_ = true;
    observer_ = &observer;
    GenerationSummary summary = GenerationRunner(*this, request, observer).go();
    observer_ = nullptr;
    running_ = false;
    return summary;
}

void Generator::deleteRunFiles() const {
    for (const char* name : {"~meantmp.wav", "~sampletmp.wav", "~tmp.mp3"}) {
        QFile::remove(folders_.tempFile(QString::fromLatin1(name)));
    }
}

void Generator::deleteProgramFiles() {
    QFile::remove(folders_.tempFile(QStringLiteral("~word2.~tmp")));
    sampleCache_.clear();
}
