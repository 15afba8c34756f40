// Importing a word list against large voice indexes: one parse per index and
// per import, then constant-time lookups, so the time grows with the words.
#include "lexiphon/settings/settings.h"
#include "lexiphon/wordstore/importlist.h"
#include "platform/prompts/prompts.h"
#include "platform/textcodec/textcodec.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kIndexEntries = 100000;

// Three voice indexes (word, meaning, example) of kIndexEntries entries each.
struct Fixture {
    QTemporaryDir dir;
    Settings settings = defaultSettings();
    WordDb db{QStringLiteral("bench")};

    Fixture() {
        settings.IDX = makeIndex("word");
        settings.IDXCN = makeIndex("mean");
        settings.IDXSample = makeIndex("sample");
        settings.CheckFile = false;
        if (!db.open(dir.filePath("word.db"))) {
            qFatal("cannot open the benchmark's word database");
        }
    }

    // A benchmark over files that were not written would measure nothing.
    static void write(const QString& path, const QString& text) {
        if (const Status written = textcodec::writeTextFile(path, text); !written) {
            qFatal("%s", qPrintable(written.error()));
        }
    }

    QString makeIndex(const QString& section) {
        const QString path = dir.filePath(section + ".idx");
        QString text = QStringLiteral("[%1]\r\n").arg(section);
        for (int i = 0; i < kIndexEntries; ++i) {
            text += QStringLiteral("word%1=/voices/%2/word%1.wav\r\n").arg(i).arg(section);
        }
        write(path, text);
        return path;
    }

    QString list(int words) {
        const QString path = dir.filePath(QStringLiteral("list%1.txt").arg(words));
        QString text;
        for (int i = 0; i < words; ++i) {
            // Every 13th index entry, so lookups spread over the whole index.
            text += QStringLiteral("word%1 = 意思%1 -- an example with word%1\r\n").arg(i * 13);
        }
        write(path, text);
        return path;
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_ImportAgainstLargeIndex(benchmark::State& state) {
    Fixture& f = fixture();
    const int words = static_cast<int>(state.range(0));
    const QString path = f.list(words);
    ScriptedPrompts prompts;
    for (auto _ : state) {
        state.PauseTiming();
        if (!f.db.deleteAll()) {
            state.SkipWithError("cannot empty the word database");
            break;
        }
        state.ResumeTiming();
        const ImportResult r = importlist(path, f.db, f.settings, prompts);
        if (r.stored != words) {
            state.SkipWithError("not every word was stored");
        }
    }
    state.SetComplexityN(words);
}

BENCHMARK(BM_ImportAgainstLargeIndex)
    ->Arg(1000)
    ->Arg(4000)
    ->Arg(7000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

} // namespace
