#pragma once

#include "lexiphon/generation/generator.h"
#include "lexiphon/generation/runfolders.h"
#include "lexiphon/generation/wavmerge.h"
#include "lexiphon/generation/wordpipeline.h"
#include "lexiphon/generation/workfiles.h"
#include "platform/encoder/encoder.h"
#include "platform/result/result.h"

#include <QString>
#include <memory>
#include <vector>

// What one builder thread works with: its own work folder (whose files stay
// in memory), merger and encoder; the letters, the clip cache, the speech
// engine and the prompts are shared.
struct Builder {
    RunFolders folders;
    std::unique_ptr<WorkFiles> files;
    std::unique_ptr<TurnPrompts> prompts;
    std::unique_ptr<WavMerger> merger;
    std::unique_ptr<encoder::Encoder> encoder; // null: the run's own (one builder)
};

// Builder b works in root/b<b>; with several builders each has a clone of
// the encoder.
[[nodiscard]] Status makeBuilders(std::vector<Builder>& builders, const RunFolders& folders,
                                  const QString& root, int threads,
                                  const encoder::Encoder& encoder);

// A builder's messages wait for its word's turn; its merger keeps the run's
// time base.
void wireBuilders(std::vector<Builder>& builders, WordChannel& pipeline, Prompts& prompts,
                  const WavMerger& timeBase);

// The two kinds of work on a plan's words: the run's MP3 and LRC groups
// (generationrun.cpp) and a deck's sounds (soundsrunner.cpp).
GenerationSummary runGeneration(Generator& g, RunPlan& plan, GenerationObserver& observer);
SoundsSummary runSounds(Generator& g, RunPlan& plan, const QString& folder,
                        GenerationObserver& observer);
