/*
 * Sets up the per-thread builders of a run and the context each word is assembled with.
 * makeBuilders gives each builder its own work folder, work files over one shared letter reader,
 * and an encoder clone when there are several threads; wireBuilders must follow before any word is
 * built, giving each builder its turn-ordered prompts and a merger on its own files; wordContext
 * then ties a builder to one word's index in the channel.
 */
#include "lexiphon/generation/runbuilders.h"

#include "platform/encoder/encoder.h"

#include <QDir>

Status makeBuilders(std::vector<Builder>& builders, const RunFolders& folders, const QString& root,
                    int threads, const encoder::Encoder& encoder) {
    // One reader of the letter folder, shared by every builder's work files.
    auto letters = std::make_shared<SharedReads>(folders.letters());
    for (int b = 0; b < threads; ++b) {
        const QString folder = root + QStringLiteral("/b") + QString::number(b);
        // On failure the builders already pushed stay in the vector.
        if (!QDir().mkpath(folder)) {
            return Failure{QStringLiteral("Cannot make the work folder ") + folder};
        }
        // Prompts and merger stay null here until wireBuilders sets them.
        builders.push_back(Builder{folders.withTemp(folder),
                                   std::make_unique<WorkFiles>(folder, letters), nullptr, nullptr,
                                   threads > 1 ? encoder.clone() : nullptr});
    }
    return Status::success();
}

void wireBuilders(std::vector<Builder>& builders, WordChannel& pipeline, Prompts& prompts,
                  const WavMerger& timeBase) {
    for (Builder& builder : builders) {
        builder.prompts = std::make_unique<TurnPrompts>(pipeline, prompts);
        builder.merger = std::make_unique<WavMerger>(*builder.prompts, builder.files.get());
        builder.merger->shareTimeBase(timeBase);
    }
}

MakeWavContext Generator::wordContext(Builder& builder, WordChannel& channel, int index,
                                      WaitTimes* waits, const RunPlan& plan) {
    // The closures hold the channel by reference, so the context must not outlive it.
    return {builder.folders,
            *builder.prompts,
            *builder.merger,
            builder.encoder ? *builder.encoder : encoder_,
            voice_,
            sampleCache_,
            forceMp3Always_,
            [&channel, index](int value) { channel.progress(index, value); },
            waits,
            plan.cancel.get(),
            [&channel, index](const std::function<void()>& work) { channel.atTurn(index, work); },
            [&channel, index] { channel.awaitSpeech(index); },
            [&channel, index] { channel.speechDone(index); },
            builder.files.get()};
}
