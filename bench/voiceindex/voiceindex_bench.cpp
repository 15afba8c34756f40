// Reading a large voice index and looking up an imported word list in it.
#include "platform/textcodec/textcodec.h"
#include "voiceindex/voiceindex.h"

#include <QStringList>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kEntries = 100000;
constexpr int kLookups = 7000;

QString wordAt(int i) {
    return QStringLiteral("word%1").arg(i, 6, 10, QLatin1Char('0'));
}

// A GBK index of kEntries words, made once for all benchmarks.
const QString& indexFile() {
    static QTemporaryDir dir;
    static const QString path = [] {
        QStringList lines{QStringLiteral("[word]")};
        lines.reserve(kEntries + 1);
        for (int i = 0; i < kEntries; ++i) {
            lines << wordAt(i) + QStringLiteral("=/voice/") + QString::number(i % 97) + u'/' +
                         wordAt(i) + QStringLiteral(".wav");
        }
        const QString file = dir.filePath(QStringLiteral("word.idx"));
        // A benchmark over an index that was not written would measure nothing.
        if (const Status written = voiceindex::writeLines(file, lines); !written) {
            qFatal("%s", qPrintable(written.error()));
        }
        return file;
    }();
    return path;
}

// Words of an import: mostly found, every fourth missing, letter case mixed.
QStringList importWords() {
    QStringList words;
    for (int i = 0; i < kLookups; ++i) {
        const QString w = wordAt((i * 7919) % kEntries);
        words << (i % 4 == 3 ? w + QStringLiteral("x") : (i % 2 ? w.toUpper() : w));
    }
    return words;
}

void BM_ParseIndex(benchmark::State& state) {
    const QString& file = indexFile();
    for (auto _ : state) {
        VoiceIndex index = VoiceIndex::load(file);
        benchmark::DoNotOptimize(index);
    }
    state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_ParseIndex)->Unit(benchmark::kMillisecond);

void BM_Lookups(benchmark::State& state) {
    const VoiceIndex index = VoiceIndex::load(indexFile());
    const QStringList words = importWords();
    for (auto _ : state) {
        int found = 0;
        for (const QString& w : words) {
            found +=
                voiceindex::lookup(index, QStringLiteral("word"), w, voiceindex::kReaderCapacity)
                    .length > 0;
        }
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * kLookups);
}
BENCHMARK(BM_Lookups)->Unit(benchmark::kMillisecond);

// The whole import path: one parse, then every word looked up.
void BM_ParseThenLookups(benchmark::State& state) {
    const QStringList words = importWords();
    for (auto _ : state) {
        const VoiceIndex index = VoiceIndex::load(indexFile());
        int found = 0;
        for (const QString& w : words) {
            found += index.find(QStringLiteral("word"), w).has_value();
        }
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_ParseThenLookups)->Unit(benchmark::kMillisecond);

// A single use (adding one word by hand) reads the file for one answer.
void BM_OneShotLookup(benchmark::State& state) {
    const QString& file = indexFile();
    for (auto _ : state) {
        benchmark::DoNotOptimize(voiceindex::lookup(
            file, QStringLiteral("word"), wordAt(kEntries - 1), voiceindex::kReaderCapacity));
    }
}
BENCHMARK(BM_OneShotLookup)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
