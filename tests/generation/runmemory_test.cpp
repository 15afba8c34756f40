// A run's memory under a cap on the process's address space: a group of any
// size is streamed to its encoder, and memory that runs out fails a word
// with a message instead of ending the program.
#include "lexiphon/generation/generator.h"
#include "lexiphon/wordstore/worddb.h"
#include "tests/generation/audiofixtures.h"
#include "tests/support/wordreads.h"

#include <QDir>
#include <QFile>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <malloc.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The address space the process maps now (VmSize), in bytes.
qint64 mappedBytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmSize:")) {
            return line.mid(7).trimmed().split(' ').value(0).toLongLong() * 1024;
        }
    }
    return -1;
}

// Runs warmUp, then work with the address space capped at what the process
// maps after warmUp plus budget, in a child process. Empty when the child
// ended of itself with status 0; else how it ended (an abort or a crash is a
// failure).
std::string underCap(qint64 budget, const std::function<void()>& warmUp,
                     const std::function<bool()>& work) {
    const pid_t pid = fork();
    if (pid == 0) {
        // Threads of the run take the arenas the warm-up's threads left, and
        // every buffer of audio is a mapping of its own, so that the cap
        // counts it when it is made and no longer when it is freed.
        mallopt(M_ARENA_MAX, 2);
        mallopt(M_MMAP_THRESHOLD, 64 << 10);
        try {
            warmUp();
        } catch (const std::exception& error) {
            fprintf(stderr, "%s\n", error.what());
            std::_Exit(4);
        }
        const rlim_t cap = static_cast<rlim_t>(mappedBytes() + budget);
        const rlimit limit{cap, cap};
        if (setrlimit(RLIMIT_AS, &limit) != 0) {
            std::_Exit(2);
        }
        try {
            std::_Exit(work() ? 0 : 1);
        } catch (const std::exception& error) {
            fprintf(stderr, "%s\n", error.what());
            std::_Exit(3);
        }
    }
    int status = 0;
    if (pid <= 0 || waitpid(pid, &status, 0) != pid) {
        return "no child";
    }
    if (WIFSIGNALED(status)) {
        return "killed by signal " + std::to_string(WTERMSIG(status));
    }
    return WEXITSTATUS(status) == 0 ? std::string()
                                    : "exit status " + std::to_string(WEXITSTATUS(status));
}

// What a run in the child did, for the parent's failure message.
bool told(const GenerationSummary& summary, const ScriptedPrompts& prompts) {
    fprintf(stderr, "completed %d, words %d, failed %d, groups %d\n", summary.completed,
            summary.words, summary.failedWords, summary.groups);
    for (const auto& r : prompts.records()) {
        fprintf(stderr, "%s: %s\n", qPrintable(r.title), qPrintable(r.text));
    }
    return false;
}

// What a run may add to the memory it starts with: a few words of the
// tests below and the encoders' own.
constexpr qint64 kBudget = 48 << 20;

class RunMemory : public AudioTest, public ::testing::WithParamInterface<bool> {
  protected:
    RunMemory() {
        EXPECT_TRUE(succeeded(db.open(home.file("word.db"))));
        s.Sample = s.Mean = s.Spell = false;
        s.Sequence = 1;
        writeToneWav(home.file("rec/word.wav"), {{4.0, 440}, {4.0, 660}});
    }

    // Words spoken from the recording; each of times repetitions.
    void addWords(int count, const QString& prefix) {
        for (int i = 1; i <= count; ++i) {
            WordRecord r;
            r.word = prefix + QString::number(i);
            r.wordsound = home.file("rec/word.wav");
            EXPECT_TRUE(succeeded(db.append(r, false)));
        }
    }

    encoder::Encoder& encoder() {
        return GetParam() ? static_cast<encoder::Encoder&>(lame) : inProcess;
    }

    GenerationSummary run(const QString& folder, int builders = 2) {
        Generator g{prompts, encoder(), voice, folders};
        GenerationRequest request{[this] { return db.runRows(s.wordFilter(), ListOrder::Stored); },
                                  nullptr,
                                  s,
                                  home.file(folder),
                                  readCount(db),
                                  builders};
        return g.run(request, observer);
    }

    WordDb db{QStringLiteral("runmemory")};
    encoder::InProcessEncoder inProcess;
    GenerationObserver observer;
};

// Forty words of over a minute in one group (some 90 MB of audio) take
// about half the group's memory: the group is never held whole.
TEST_P(RunMemory, AGroupOfAnySizeIsStreamedToItsEncoder) {
    s.WordTimes = 8;
    s.MergeNum = 100;
    addWords(1, QStringLiteral("warm"));
    const std::string ended = underCap(
        kBudget, [&] { run(QStringLiteral("warm")); },
        [&] {
            EXPECT_TRUE(succeeded(db.deleteAll()));
            addWords(40, QStringLiteral("w"));
            const GenerationSummary summary = run(QStringLiteral("out"));
            return (summary.completed && summary.words == 40 && summary.groups == 1 &&
                    prompts.records().isEmpty()) ||
                   told(summary, prompts);
        });
    EXPECT_EQ(ended, "");
}

// A word too long for the memory left fails with a message; the words after
// it are built and written.
TEST_P(RunMemory, MemoryThatRunsOutFailsTheWordWithAMessage) {
    s.MergeNum = 1;
    writeToneWav(home.file("rec/huge.wav"), {{1200.0, 440}}); // twenty minutes: 38 MB
    addWords(1, QStringLiteral("warm"));
    const std::string ended = underCap(
        kBudget, [&] { run(QStringLiteral("warm"), 1); },
        [&] {
            EXPECT_TRUE(succeeded(db.deleteAll()));
            WordRecord huge;
            huge.word = QStringLiteral("huge");
            huge.wordsound = home.file("rec/huge.wav");
            EXPECT_TRUE(succeeded(db.append(huge, false)));
            addWords(2, QStringLiteral("w"));
            const GenerationSummary summary = run(QStringLiteral("out"), 1);
            const bool reported =
                prompts.records().size() == 1 &&
                prompts.records()[0].title == QStringLiteral("Error in wordsound to wav") &&
                prompts.records()[0].text.contains(QStringLiteral("memory"));
            return (summary.completed && summary.failedWords == 1 && summary.words == 2 &&
                    reported) ||
                   told(summary, prompts);
        });
    EXPECT_EQ(ended, "");
}

INSTANTIATE_TEST_SUITE_P(Encoders, RunMemory, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& param) {
                             return param.param ? "LameProgram" : "InProcess";
                         });

} // namespace
