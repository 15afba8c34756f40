#include "lexiphon/generation/generationrun.h"

#include "lexiphon/generation/groupencode.h"
#include "lexiphon/generation/lrcwriter.h"
#include "lexiphon/generation/runbuilders.h"
#include "lexiphon/generation/subtitles.h"
#include "lexiphon/settings/settings.h"
#include "lexiphon/settings/voices.h"
#include "platform/encoder/encoder.h"
#include "platform/encoder/id3tag.h"
#include "platform/folders/folders.h"
#include "platform/prompts/prompts.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

namespace {

// Replaces `to` by `from` in one step, so that a reader sees the old file or
// the new one, never a part.
Status replaceFile(const QString& from, const QString& to) {
    std::error_code error;
    std::filesystem::rename(from.toStdString(), to.toStdString(), error);
    if (error) {
        return Failure{QStringLiteral("Cannot rename ") + from + QStringLiteral(" to ") + to +
                       QStringLiteral(": ") + QString::fromStdString(error.message())};
    }
    return Status::success();
}
// A group whose MP3 is being encoded while the run takes the next words:
// what finishing it needs, its words copied out of the job table that those
// words fill.
struct PendingGroup {
    std::unique_ptr<GroupEncode> encode;
    QString base;
    std::vector<WordJob> jobs;
    // The run's word counts when the group was complete: a group that fails
    // leaves them as they were then.
    int words = 0;
    int failedWords = 0;
    int warnedWords = 0;
};

// A word as a builder left it.
struct BuiltWord {
    WordJob job;
    QByteArray wav; // the word's WAV; empty when the word could not be built
    WaitTimes waits;
    bool warned = false; // built, but with a message
};

} // namespace

// One "Do!" run, from the first word to the end of the last group.
class GenerationRunner {
  public:
    GenerationRunner(Generator& g, RunPlan& plan, GenerationObserver& observer)
        : g_(g), plan_(plan), observer_(observer) {}

    GenerationSummary go();

  private:
    // A failure of the routines that return a Status ends the run.
    Status work();
    Status buildWords(const QString& builderRoot);
    Status takeWords(const QString& builderRoot);
    BuiltWord buildWord(int index, Builder& builder, WordChannel& channel);
    Status takeWord(BuiltWord built, int& k);
    Status addToGroup(const QByteArray& wav, int k);
    Status closeGroup(int count);
    Status settleGroup();
    QString groupWav();
    Status writeGroup(PendingGroup& group);
    Status writeSubtitles(std::span<const WordJob> jobs, const QString& base);
    Status writePlaylist();
    Status placeOutputText(const QString& target, const QByteArray& bytes);
    Status writeGroupFiles(PendingGroup& group, const QString& lrc);
    Status writeLyrics(const QString& path, std::span<const WordJob> jobs);
    void recordFile(const QString& path);
    void dropGroup(int count);
    QString outputBase(int last) const;
    Status tag(const QString& mp3, std::span<const WordJob> jobs);
    QString outputTemp(const QString& extension) const;
    bool cancelled() const { return plan_.cancel->load(); }
    void status(const QString& text) { observer_.setStatus(text); }

    Generator& g_;
    RunPlan& plan_;
    GenerationObserver& observer_;
    std::vector<Builder> builders_;
    QString workFolder_; // the run's own folder in tmp/, gone with the run
    // Group encodes run on threads of their own, each with a clone: the
    // group being taken (open_) and the one before it, finishing (pending_).
    std::array<std::unique_ptr<encoder::Encoder>, 2> groupEncoders_;
    std::unique_ptr<GroupEncode> open_;
    WavHead openHead_; // the open group's header as its words grow it
    std::optional<PendingGroup> pending_;
    int groupWavs_ = 0; // group WAVs named so far: two names alternate
    // Named before any work starts, so no failure is titled "Error in " alone.
    QString stage_ = QStringLiteral("Doing");
    GenerationSummary summary_;
    QHash<QString, double> groupSeconds_; // by lyric path, so that a replaced group counts once
};

GenerationSummary GenerationRunner::go() {
    QElapsedTimer wall;
    wall.start();
    Status worked;
    try {
        worked = work();
    } catch (const std::bad_alloc&) {
        worked = Failure{QStringLiteral("Not enough memory to go on with the run")};
    } catch (const std::system_error& error) {
        // A thread that cannot be started (no memory left for its stack).
        worked = Failure{QStringLiteral("The run cannot go on: ") +
                         QString::fromLocal8Bit(error.what())};
    }
    if (!worked) {
        g_.prompts_.message(failureText(worked.error()), QStringLiteral("Error in ") + stage_,
                            Prompts::Icon::Critical);
    }
    summary_.wallSeconds = static_cast<double>(wall.nsecsElapsed()) / 1e9;
    return summary_;
}

Status GenerationRunner::work() {
    // The builders' work files live in a folder of this run, gone with it
    // (the encoder's intermediate MP3 among them).
    QTemporaryDir folder(g_.folders_.tempFile(QStringLiteral("run-XXXXXX")));
    if (!folder.isValid()) {
        return Failure{QStringLiteral("Cannot make a work folder in ") + g_.folders_.temp() +
                       QStringLiteral(": ") + folder.errorString()};
    }
    workFolder_ = folder.path();
    if (plan_.awaitPreview) {
        plan_.awaitPreview();
    }
    groupEncoders_ = {g_.encoder_.clone(), g_.encoder_.clone()};
    if (const Status built = takeWords(folder.path()); !built) {
        return built;
    }
    if (cancelled()) {
        summary_.cancelled = true;
        status(QStringLiteral("(Cancelled)"));
    } else {
        if (plan_.settings.Playlist && summary_.groups > 0) {
            if (const Status listed = writePlaylist(); !listed) {
                return listed;
            }
        }
        status(QStringLiteral("(Finished)"));
        observer_.setOverallProgress(GenerationObserver::kProgressMax);
        summary_.completed = true;
    }
    return Status::success();
}

// The words taken, then the group still being encoded finished: an earlier
// group's failure is the one reported, as it came first in the list.
Status GenerationRunner::takeWords(const QString& builderRoot) {
    const Status built = buildWords(builderRoot);
    const Status settled = settleGroup();
    // A group still open here was cut short by a failure: it is dropped.
    open_.reset();
    return settled ? built : settled;
}

Status GenerationRunner::buildWords(const QString& builderRoot) {
    const int count = static_cast<int>(plan_.jobs.size());
    const int threads = std::max(1, plan_.builders);
    if (const Status made = makeBuilders(builders_, g_.folders_, builderRoot, threads, g_.encoder_);
        !made) {
        return made;
    }
    // Builders run a word ahead each, not a group: a built word waits in
    // memory, so a group of any size costs the memory of a few words. Its
    // merge and encode go on as its words are taken.
    const int mergeNum = std::clamp(plan_.settings.MergeNum, 1, WordJobTable::kSlots);
    const int ahead = threads + 1;
    WordPipeline<BuiltWord> pipeline(count, threads, ahead, [&](int index, int b) {
        return buildWord(index, builders_[static_cast<std::size_t>(b)], pipeline);
    });
    wireBuilders(builders_, pipeline, g_.prompts_, g_.merger_);
    pipeline.start();
    observer_.setOverallProgress(0);
    int k = 0;
    for (int done = 0; done < count && !cancelled(); ++done) {
        if (pending_ && pending_->encode->ready()) {
            if (const Status settled = settleGroup(); !settled) {
                return settled;
            }
        }
        observer_.setWordProgress(0);
        observer_.setCounter(QString::number(done + 1) + QLatin1Char('/') + QString::number(count));
        status(plan_.jobs.at(done).word);
        BuiltWord built = pipeline.take(done, [this](int v) { observer_.setWordProgress(v); });
        if (cancelled()) {
            break;
        }
        if (const Status taken = takeWord(std::move(built), k); !taken) {
            return taken;
        }
        if (k > 0 && (mergeNum == 1 || k == mergeNum)) {
            if (mergeNum == 1) {
                observer_.setWordProgress(90);
            } else {
                status(QStringLiteral("(Merge Word)"));
            }
            if (const Status closed = closeGroup(k); !closed) {
                return closed;
            }
            k = 0;
        }
        const int lines = std::max(plan_.listLines, 1);
        observer_.setOverallProgress(std::min((done + 1) * GenerationObserver::kProgressMax / lines,
                                              GenerationObserver::kProgressMax));
    }
    pipeline.stop();
    if (cancelled()) {
        // The group before is whole: it is written.
        if (const Status settled = settleGroup(); !settled) {
            return settled;
        }
        dropGroup(k);
    } else if (k > 0) {
        status(QStringLiteral("(Merge Word)"));
        return closeGroup(k);
    }
    return Status::success();
}

BuiltWord GenerationRunner::buildWord(int index, Builder& builder, WordChannel& channel) {
    BuiltWord built{plan_.jobs.at(index), {}, {}};
    builder.prompts->setIndex(index);
    MakeWavContext context = g_.wordContext(builder, channel, index, &built.waits, plan_);
    if (makewav(built.job, plan_.settings, context)) {
        built.wav =
            builder.files->take(wordWavPath(builder.folders, built.job)).value_or(QByteArray());
        built.warned = builder.prompts->messages() > 0;
    }
    return built;
}

// A word that could not be built has been reported; it takes no slot. A
// word whose audio cannot join its group ends the run: the group's MP3
// would be cut off.
Status GenerationRunner::takeWord(BuiltWord built, int& k) {
    summary_.waits.lame += built.waits.lame;
    summary_.waits.tts += built.waits.tts;
    if (built.wav.isEmpty()) {
        ++summary_.failedWords;
        return Status::success();
    }
    summary_.warnedWords += built.warned ? 1 : 0;
    g_.jobs_[k] = std::move(built.job);
    ++summary_.words;
    if (const Status added = addToGroup(built.wav, k); !added) {
        return added;
    }
    ++k;
    return Status::success();
}

// The first word of a group starts its encode, with that word's header;
// the others are merged into it as into a WAV file (the messages name the
// word).
Status GenerationRunner::addToGroup(const QByteArray& wav, int k) {
    if (k == 0) {
        openHead_ = WavHead::fromBytes(wav);
        const QString rate = BitRateList().value(plan_.settings.Mp3Rate, QStringLiteral("32"));
        auto& encoder = groupEncoders_[static_cast<std::size_t>(groupWavs_ % 2)];
        open_ = std::make_unique<GroupEncode>(*encoder, rate, openHead_, groupWav(),
                                              outputTemp(QStringLiteral(".mp3")));
        open_->add(wavSamples(wav));
        return Status::success();
    }
    const Result<QByteArray> data =
        g_.merger_.dataToAppend(groupWav(), openHead_, g_.jobs_[k].word, wav);
    if (!data) {
        return Failure{data.error()};
    }
    openHead_.setDataSize(static_cast<qint32>(openHead_.dataSize + data->size()));
    open_->add(*data);
    return Status::success();
}

// The words of an unfinished group are not counted as written.
void GenerationRunner::dropGroup(int count) {
    open_.reset();
    summary_.words -= count;
}

QString GenerationRunner::outputBase(int last) const {
    QString name = g_.jobs_[0].word;
    if (last > 0) {
        name += QLatin1Char('_') + g_.jobs_[last].word;
    }
    if (plan_.settings.NumberFiles) {
        // The group's number first, so that players list the files in run order.
        name = QStringLiteral("%1 ").arg(summary_.groups + 1, 2, 10, QLatin1Char('0')) + name;
    }
    return folders::joinPath(plan_.outputFolder, filestem(name));
}

// Title: the group's words; album: the Album setting; track: the group's number.
Status GenerationRunner::tag(const QString& mp3, std::span<const WordJob> jobs) {
    if (!plan_.settings.Id3Tags) {
        return Status::success();
    }
    QStringList words;
    for (const WordJob& job : jobs) {
        words << job.word;
    }
    const QString album = plan_.settings.Album.trimmed();
    const encoder::Id3Tag id3{words.join(QStringLiteral(", ")),
                              album.isEmpty() ? QStringLiteral("Lexiphon") : album,
                              summary_.groups + 1};
    return encoder::tagMp3File(mp3, id3);
}

// Where a group's file is written before it takes its name. A short name,
// as the group's own may already be as long as the file system allows.
QString GenerationRunner::outputTemp(const QString& extension) const {
    return folders::joinPath(plan_.outputFolder,
                             QStringLiteral(".~lexiphon-") +
                                 QString::number(QCoreApplication::applicationPid()) + extension);
}

// Named by the run, not by its words: those may fill a file name already.
// Used only when the encoder reads whole files; the group before may still be
// read by its encode, so two names alternate.
QString GenerationRunner::groupWav() {
    const bool second = groupWavs_ % 2 == 1;
    return folders::joinPath(workFolder_,
                             second ? QStringLiteral("group-2.wav") : QStringLiteral("group.wav"));
}

// The open group of count words has all its words: the group before is
// finished first (so that files are named and written in list order), then
// this one's encode finishes on its thread while the run takes the next words.
Status GenerationRunner::closeGroup(int count) {
    if (const Status settled = settleGroup(); !settled) {
        open_.reset();
        return settled;
    }
    open_->close();
    ++groupWavs_;
    const std::span<const WordJob> jobs = g_.jobs_.first(count);
    pending_.emplace(PendingGroup{std::move(open_),
                                  outputBase(count - 1),
                                  {jobs.begin(), jobs.end()},
                                  summary_.words,
                                  summary_.failedWords,
                                  summary_.warnedWords});
    observer_.setWordProgress(GenerationObserver::kProgressMax);
    return Status::success();
}

// Waits for the group being encoded, if any, and writes the rest of its
// files. A group that fails leaves no file and the word counts as they were
// when it was complete.
Status GenerationRunner::settleGroup() {
    if (!pending_) {
        return Status::success();
    }
    PendingGroup group = std::move(*pending_);
    pending_.reset();
    if (const Status written = writeGroup(group); !written) {
        summary_.words = group.words;
        summary_.failedWords = group.failedWords;
        summary_.warnedWords = group.warnedWords;
        return written;
    }
    return Status::success();
}

// The group's MP3 and lyrics are written under temporary names and renamed
// when both are whole: a file of the same name from an earlier run stays
// until its replacement is complete.
Status GenerationRunner::writeGroup(PendingGroup& group) {
    const QString lrc = outputTemp(QStringLiteral(".lrc"));
    if (const Status written = writeGroupFiles(group, lrc); !written) {
        QFile::remove(group.encode->mp3());
        QFile::remove(lrc);
        return written;
    }
    const QString& base = group.base;
    recordFile(base + ".mp3");
    recordFile(base + ".lrc");
    double bytes = 0;
    for (const WordJob& job : group.jobs) {
        bytes += job.datalen;
    }
    groupSeconds_.insert(base + ".lrc", bytes / g_.merger_.MergeByteRate());
    summary_.seconds = 0;
    for (const double seconds : std::as_const(groupSeconds_)) {
        summary_.seconds += seconds;
    }
    ++summary_.groups;
    return Status::success();
}

// The steps of writeGroup once its encode has ended; the first that fails
// ends it. An MP3 that cannot be written whole (a full output folder) ends
// the run.
Status GenerationRunner::writeGroupFiles(PendingGroup& group, const QString& lrc) {
    const Status encoded = group.encode->wait();
    summary_.waits.lame += group.encode->seconds();
    if (!encoded) {
        return encoded;
    }
    const QString& mp3 = group.encode->mp3();
    if (const Status tagged = tag(mp3, group.jobs); !tagged) {
        return tagged;
    }
    if (const Status written = writeLyrics(lrc, group.jobs); !written) {
        return written;
    }
    if (const Status moved = replaceFile(mp3, group.base + ".mp3"); !moved) {
        return moved;
    }
    if (const Status moved = replaceFile(lrc, group.base + ".lrc"); !moved) {
        return moved;
    }
    return writeSubtitles(group.jobs, group.base);
}

// The group's lyrics as SRT and WebVTT files beside its MP3, as the
// Subtitles setting asks, each under a temporary name first.
Status GenerationRunner::writeSubtitles(std::span<const WordJob> jobs, const QString& base) {
    const qint32 byteRate = g_.merger_.MergeByteRate();
    double bytes = 0;
    for (const WordJob& job : jobs) {
        bytes += job.datalen;
    }
    const QList<subtitles::LyricLine> lines =
        subtitles::lyricLines(composelrc(jobs, plan_.settings, byteRate));
    for (const QString& format : subtitles::formatsOf(plan_.settings.Subtitles)) {
        const QString text = format == QLatin1String("srt")
                                 ? subtitles::toSrt(lines, bytes / byteRate)
                                 : subtitles::toVtt(lines, bytes / byteRate);
        if (const Status written = placeOutputText(base + QLatin1Char('.') + format, text.toUtf8());
            !written) {
            return written;
        }
    }
    return Status::success();
}

// The run's MP3s in order, with their lengths, as lexiphon.m3u8 in the
// output folder.
Status GenerationRunner::writePlaylist() {
    QList<subtitles::PlaylistEntry> entries;
    for (const QString& file : std::as_const(summary_.files)) {
        if (!file.endsWith(QLatin1String(".mp3"))) {
            continue;
        }
        const QString base = file.left(file.size() - 4);
        entries.append({QFileInfo(file).fileName(), groupSeconds_.value(base + ".lrc"),
                        QFileInfo(base).fileName()});
    }
    return placeOutputText(folders::joinPath(plan_.outputFolder, QStringLiteral("lexiphon.m3u8")),
                           subtitles::toM3u8(entries).toUtf8());
}

// A whole text file or none, written under a temporary name and then given
// its own; a short write is reported with its reason.
Status GenerationRunner::placeOutputText(const QString& target, const QByteArray& bytes) {
    const QString path = outputTemp(QLatin1Char('.') + QFileInfo(target).suffix());
    QFile file(path);
    Status done = file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)
                      ? folders::writeAll(file, bytes)
                      : Status(Failure{file.errorString()});
    file.close();
    if (done && file.error() != QFileDevice::NoError) {
        done = Failure{file.errorString()};
    }
    if (!done) {
        QFile::remove(path);
        return Failure{QStringLiteral("Cannot write ") + path + QStringLiteral(": ") +
                       done.error()};
    }
    if (const Status moved = replaceFile(path, target); !moved) {
        QFile::remove(path);
        return moved;
    }
    recordFile(target);
    return Status::success();
}

Status GenerationRunner::writeLyrics(const QString& path, std::span<const WordJob> jobs) {
    return writelrc(path, jobs, plan_.settings, g_.merger_.MergeByteRate());
}

// A file written again in the run (a later group of the same name) counts once.
void GenerationRunner::recordFile(const QString& path) {
    if (summary_.files.removeAll(path) > 0 && !summary_.replaced.contains(path)) {
        summary_.replaced.append(path);
    }
    summary_.files.append(path);
}

GenerationSummary runGeneration(Generator& g, RunPlan& plan, GenerationObserver& observer) {
    return GenerationRunner(g, plan, observer).go();
}
