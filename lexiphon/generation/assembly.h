#pragma once

#include "lexiphon/generation/makewav.h"
#include "lexiphon/generation/wavmerge.h"
#include "lexiphon/generation/workfiles.h"
#include "lexiphon/settings/settings.h"
#include "platform/prompts/prompts.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QString>
#include <functional>
#include <utility>

// The assembly of one word (makewav, makeparts), in two files: the parts'
// sources and round trips (makewav.cpp) and the joining of the parts into the
// word's WAV (assemble.cpp).

// A voice file counts when the path is not empty, does not end with a
// separator and names an existing file.
inline bool present(const QString& path) {
    return !path.isEmpty() && !path.endsWith(QLatin1Char('/')) &&
           !path.endsWith(QLatin1Char('\\')) && QFileInfo(path).isFile();
}

// The extension test is exact: ".MP3" is read as a WAV.
inline bool endsMp3(const QString& path) {
    return path.endsWith(QStringLiteral(".mp3"), Qt::CaseSensitive);
}

inline const QString kWordStage = QStringLiteral("wordsound to wav");
inline const QString kMeaningStage = QStringLiteral("meansound to wav");
inline const QString kExampleStage = QStringLiteral("samplesound to wav");
// A copy of a work file, not synced to the disk (QFile::copy syncs).
[[nodiscard]] Status copyScratch(const QString& from, const QString& to);

template <typename F> auto timed(double* total, F&& work) {
    QElapsedTimer clock;
    clock.start();
    auto result = work();
    if (total) {
        *total += static_cast<double>(clock.nsecsElapsed()) / 1e9;
    }
    return result;
}

class Assembly {
  public:
    Assembly(WordJob& job, const Settings& settings, MakeWavContext& context)
        : job_(job), s_(settings), c_(context), w_(wordWavPath(context.folders, job)),
          files_(context.files ? *context.files : onDisk_) {}

    bool run();
    WordParts parts();

  private:
    WordParts partsUnguarded();
    Status guarded(const std::function<Status()>& step);
    void abandon(const Status& failure = Status::success());
    // The steps that return a Status end the word when they fail.
    Status wordSource();
    void meaningSource();
    void exampleSource();
    void translationSource();
    Status wordToWav();
    void meaningToWav();
    void exampleToWav();
    Status orderFiveExchange();
    Status assemble();
    QString clip();
    // The decoded copy of the example's source, made when the cache has none.
    Result<QString> clipSource();
    void joinTranslation();
    void spell();
    void appendPart(const QString& part, int times, double pause);

    QString tempFile(const QString& name) const { return c_.folders.tempFile(name); }
    // A copy of a work file.
    Status copyWork(const QString& from, const QString& to) {
        if (!files_.inMemory(to)) {
            return copyScratch(from, to);
        }
        const std::optional<QByteArray> bytes = files_.read(from);
        if (!bytes) {
            return Failure{QStringLiteral("Cannot copy ") + from + QStringLiteral(" to ") + to};
        }
        return files_.write(to, *bytes);
    }
    Status speak(const QString& name, const QString& markup, int language) const;
    // speak, reporting a failure that names the text (the meaning, the
    // example ...) and the word.
    bool tts(const QString& name, const QString& markup, int language, const QString& text);
    // The word in quotes, cut short when it is long.
    QString shownWord() const;
    bool piece(const QString& in, const QString& out, bool mp3Input, int barEncoded,
               int barDecoded);
    bool askForceMp3(const QString& path);
    bool askForceMp3Now(const QString& path);
    // A voice file that is present and whose header can be right. One that
    // cannot is reported under the stage of its part, which is then spoken
    // as if the file were missing. One whose audio ends before its headers
    // say is used as far as it goes, with a warning under that stage; a
    // recording that examples are clipped from (whole false) is measured
    // against the clip instead.
    bool recording(const QString& path, const QString& stage, bool whole = true);
    // A merge that fails has been reported by the merger; the word goes on
    // without what it would have added.
    void append(const QString& target, const QString& source) {
        static_cast<void>(c_.merger.LinkWav(target, source));
    }
    void link(const QString& source) { append(w_, source); }
    void pause(double setting) { c_.merger.setPauseSeconds(pauseSeconds(setting)); }
    qint32 dataSize(const QString& path) const { return c_.merger.readwavhead(path).dataSize; }
    void bar(int value) const {
        if (c_.setWordProgress) {
            c_.setWordProgress(value);
        }
    }
    void finishSpeech() {
        if (!spoken_ && c_.speechDone) {
            c_.speechDone();
        }
        spoken_ = true;
    }
    bool cancelled() const { return c_.cancelled && c_.cancelled->load(); }
    void report(const QString& description) const {
        c_.prompts.message(failureText(description), QStringLiteral("Error in ") + stage_,
                           Prompts::Icon::Critical);
    }
    Status rename(const QString& from, const QString& to) {
        if (!files_.rename(tempFile(from), tempFile(to))) {
            return Failure{QStringLiteral("Cannot rename ") + from + QStringLiteral(" to ") + to};
        }
        return Status::success();
    }

    WordJob& job_;
    Settings s_;
    MakeWavContext& c_;
    const QString w_;
    WorkFiles onDisk_; // the work files when the context gives none
    WorkFiles& files_;
    QString stage_ = kWordStage;
    QString wordAudio_, meanAudio_, exampleAudio_, translationAudio_;
    QString meanWav_, exampleWav_;
    bool translationDone_ = false;
    bool spoken_ = false;    // the word has said everything it speaks
    bool partsOnly_ = false; // the word once and its example, nothing else
};
