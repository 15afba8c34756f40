/*
 * Exports a deck's sounds: for each planned word an MP3 of the word and one of its example,
 * written to the target folder. work makes a temporary work folder holding one builder per thread
 * and a pipeline whose build callback runs makeparts and encodes both parts on that builder; the
 * calling thread takes the results in list order and drives the observer's progress. go turns
 * memory exhaustion during work into a shown failure, and a cancelled export returns no sounds.
 */
#include "lexiphon/generation/groupencode.h"
#include "lexiphon/generation/runbuilders.h"
#include "lexiphon/settings/settings.h"
#include "platform/folders/folders.h"
#include "platform/prompts/prompts.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

// The sounds of a deck: each word once and its example, built by the run's
// builders and encoded on them; taken in list order like a run's words.
class SoundsRunner {
  public:
    SoundsRunner(Generator& g, RunPlan& plan, const QString& folder, GenerationObserver& observer)
        : g_(g), plan_(plan), folder_(folder), observer_(observer) {}

    SoundsSummary go();

  private:
    SoundsSummary work();
    WordSounds build(int index, Builder& builder, WordChannel& channel);
    // The part's WAV as folder/<index>-<kind>.mp3; empty when it fails (shown).
    QString encodePart(const QString& wav, int index, const QString& kind, Builder& builder,
                       WaitTimes& waits);
    bool cancelled() const { return plan_.cancel->load(); }

    Generator& g_;
    RunPlan& plan_;
    const QString folder_;
    GenerationObserver& observer_;
    std::vector<Builder> builders_;
};

// An allocation failure anywhere in work ends up here; the summary then carries only the failure
// text.
SoundsSummary SoundsRunner::go() {
    try {
        return work();
    } catch (const std::bad_alloc&) {
        const QString failure = QStringLiteral("Not enough memory to go on with the export");
        g_.prompts_.message(failureText(failure), QStringLiteral("Error in Doing"),
                            Prompts::Icon::Critical);
        SoundsSummary summary;
        summary.failure = failure;
        return summary;
    }
}

SoundsSummary SoundsRunner::work() {
    SoundsSummary summary;
    auto fail = [&](const QString& description) {
        summary.failure = description;
        g_.prompts_.message(failureText(description), QStringLiteral("Error in Doing"),
                            Prompts::Icon::Critical);
        return summary;
    };
    // The builders' folders are made inside this one, and QTemporaryDir removes it with its
    // contents when work returns.
    QTemporaryDir work(g_.folders_.tempFile(QStringLiteral("run-XXXXXX")));
    if (!work.isValid()) {
        return fail(QStringLiteral("Cannot make a work folder in ") + g_.folders_.temp() +
                    QStringLiteral(": ") + work.errorString());
    }
    // Runs before any builder exists, when the plan gives one.
    if (plan_.awaitPreview) {
        plan_.awaitPreview();
    }
    const int count = static_cast<int>(plan_.jobs.size());
    // At least one builder, even when the plan asks for none.
    const int threads = std::max(1, plan_.builders);
    if (const Status made = makeBuilders(builders_, g_.folders_, work.path(), threads, g_.encoder_);
        !made) {
        return fail(made.error());
    }
    // The callback hands the pipeline itself to build as the word's channel, with builder b doing
    // word index.
    WordPipeline<WordSounds> pipeline(count, threads, threads + 1, [&](int index, int b) {
        return build(index, builders_[static_cast<std::size_t>(b)], pipeline);
    });
    // Must precede start: build dereferences each builder's prompts, which are null until now.
    wireBuilders(builders_, pipeline, g_.prompts_, g_.merger_);
    pipeline.start();
    observer_.setOverallProgress(0);
    // take waits for word done, so results arrive in list order whatever the builder count.
    // Progress example: with 4 words, after the second it is 2 * kProgressMax / 4, half the bar.
    for (int done = 0; done < count && !cancelled(); ++done) {
        observer_.setWordProgress(0);
        observer_.setCounter(QString::number(done + 1) + QLatin1Char('/') + QString::number(count));
        observer_.setStatus(plan_.jobs.at(done).word);
        WordSounds sounds = pipeline.take(done, [this](int v) { observer_.setWordProgress(v); });
        summary.sounds.append(std::move(sounds));
        observer_.setOverallProgress((done + 1) * GenerationObserver::kProgressMax /
                                     std::max(count, 1));
    }
    // Stopped on both the finished and the cancelled path before returning.
    pipeline.stop();
    if (cancelled()) {
        summary.cancelled = true;
        // Drops the sounds taken so far; no MP3 already written to the folder is removed here.
        summary.sounds.clear();
        observer_.setStatus(QStringLiteral("(Cancelled)"));
        return summary;
    }
    observer_.setStatus(QStringLiteral("(Finished)"));
    summary.completed = true;
    return summary;
}

// Runs on a builder's thread; the job is copied because makeparts takes it by non-const reference.
WordSounds SoundsRunner::build(int index, Builder& builder, WordChannel& channel) {
    WordJob job = plan_.jobs.at(index);
    WaitTimes waits;
    // Ties this builder's messages to the word so they wait for its turn.
    builder.prompts->setIndex(index);
    MakeWavContext context = g_.wordContext(builder, channel, index, &waits, plan_);
    const WordParts parts = makeparts(job, plan_.settings, context);
    WordSounds sounds;
    sounds.hasExample = parts.hasExample;
    // An empty path means the part could not be made, so it is not encoded and its MP3 field stays
    // empty.
    if (!parts.word.isEmpty()) {
        sounds.wordMp3 = encodePart(parts.word, index, QStringLiteral("word"), builder, waits);
    }
    if (!parts.example.isEmpty()) {
        sounds.exampleMp3 =
            encodePart(parts.example, index, QStringLiteral("example"), builder, waits);
    }
    // The word's bar is filled only after both parts are encoded.
    channel.progress(index, GenerationObserver::kProgressMax);
    sounds.messages = builder.prompts->messageTexts();
    return sounds;
}

QString SoundsRunner::encodePart(const QString& wav, int index, const QString& kind,
                                 Builder& builder, WaitTimes& waits) {
    // Index 3 and kind "example" give folder/3-example.mp3.
    const QString mp3 =
        folders::joinPath(folder_, QStringLiteral("%1-%2.mp3").arg(index).arg(kind));
    // A setting outside the bit rate list falls back to "32".
    const QString rate = BitRateList().value(plan_.settings.Mp3Rate, QStringLiteral("32"));
    QElapsedTimer clock;
    clock.start();
    encoder::Encoder& encoder = builder.encoder ? *builder.encoder : g_.encoder_;
    // A missing WAV gives empty bytes, passed on to the encoder as they are.
    const QByteArray bytes = builder.files->take(wav).value_or(QByteArray());
    Status encoded;
    try {
        encoded = encodeWav(encoder, rate, bytes, wav, mp3);
    } catch (const std::bad_alloc&) {
        encoded = Failure{QStringLiteral("Not enough memory to encode ") + mp3};
    }
    // The encoding time counts towards waits.lame whether or not it succeeded.
    waits.lame += static_cast<double>(clock.nsecsElapsed()) / 1e9;
    if (!encoded) {
        builder.prompts->message(failureText(encoded.error()),
                                 QStringLiteral("Error in ") + kind + QStringLiteral(" to mp3"),
                                 Prompts::Icon::Critical);
        // Any partial MP3 is removed and the part reported as empty.
        QFile::remove(mp3);
        return {};
    }
    return mp3;
}

SoundsSummary runSounds(Generator& g, RunPlan& plan, const QString& folder,
                        GenerationObserver& observer) {
    return SoundsRunner(g, plan, folder, observer).go();
}
