// Filling in the examples of a word list against a large extended
// collection: the example sentences of WordNet (package wordnet-base) as the
// nce table, its lemmas (single words and collocations) as the words. The
// indexed fill-in of every word is timed whole, against WordNet's sentences
// and against ten times as many (every sentence again with its words turned
// round by 1 to 9 places, each turn a block of its own after the sentences);
// the walk that reads and tests the whole table for every word is timed on a
// sample and extrapolated.
#include "lexiphon/examplesearch/examplesearch.h"
#include "lexiphon/settings/settings.h"
#include "lexiphon/wordstore/worddb.h"
#include "platform/sqlite/sqlite.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

const QString kWordNet = QStringLiteral("/usr/share/wordnet");
constexpr int kSingleWords = 2400;
constexpr int kPhrases = 600;
constexpr int kNaiveSample = 100;
// The larger collection holds this many times WordNet's sentences.
constexpr int kLargeScale = 10;

// The sentences and lemmas of WordNet's data files, in file order.
struct WordNetText {
    QStringList sentences;
    QStringList singles;
    QStringList phrases;
};

void readDataFile(const QString& path, WordNetText& out, QSet<QString>& seen) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return;
    }
    static const QRegularExpression quoted(QStringLiteral("\"([^\"]+)\""));
    static const QRegularExpression marker(QStringLiteral("\\(.*\\)$"));
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine());
        if (line.startsWith(QLatin1String("  "))) {
            continue; // the licence at the top of the file
        }
        const QStringList fields = line.split(QLatin1Char(' '));
        const int lemmas = fields.value(3).toInt(nullptr, 16);
        for (int i = 0; i < lemmas && 4 + 2 * i < fields.size(); ++i) {
            QString lemma = fields.at(4 + 2 * i);
            lemma.remove(marker);
            if (seen.contains(lemma.toLower())) {
                continue;
            }
            seen.insert(lemma.toLower());
            const qsizetype parts = lemma.count(QLatin1Char('_')) + 1;
            if (parts == 1) {
                out.singles << lemma;
            } else if (parts <= 3) {
                out.phrases << lemma.replace(QLatin1Char('_'), QLatin1Char(' '));
            }
        }
        const QString gloss = line.mid(line.indexOf(QLatin1String(" | ")) + 3);
        for (auto it = quoted.globalMatch(gloss); it.hasNext();) {
            out.sentences << it.next().captured(1).trimmed();
        }
    }
}

// The sentence with its words turned round by `turn` places; a sentence of
// one word gets the number of its copy instead.
QString turned(const QString& sentence, int turn) {
    QStringList words = sentence.split(QLatin1Char(' '));
    if (words.size() < 2) {
        return sentence + QStringLiteral(" (%1)").arg(turn);
    }
    std::rotate(words.begin(), words.begin() + turn % words.size(), words.end());
    return words.join(QLatin1Char(' '));
}

// Every n-th entry, n chosen to give count entries spread over the list.
QStringList spread(const QStringList& list, int count) {
    QStringList out;
    const qsizetype step = qMax<qsizetype>(1, list.size() / count);
    for (qsizetype i = 0; i < list.size() && out.size() < count; i += step) {
        out << list.at(i);
    }
    return out;
}

struct Corpus {
    int scale = 1;
    QTemporaryDir dir;
    WordNetText text;
    QStringList words;
    // Connections of their own: a collection of another scale is open meanwhile.
    SampleDb samples{QStringLiteral("bench-sample-%1").arg(scale)};
    WordDb wordDb{QStringLiteral("bench-word-%1").arg(scale)};
    Settings settings = defaultSettings();
    QString missing;
    double indexedSeconds = 0;

    explicit Corpus(int times) : scale(times) {
        QSet<QString> seen;
        for (const char* part : {"noun", "verb", "adj", "adv"}) {
            readDataFile(kWordNet + QStringLiteral("/data.") + QLatin1String(part), text, seen);
        }
        if (text.sentences.isEmpty()) {
            missing = QStringLiteral("wordnet-base is not installed (no example sentences in ") +
                      kWordNet + QStringLiteral("): the example search benchmark is skipped");
            return;
        }
        words = spread(text.singles, kSingleWords) + spread(text.phrases, kPhrases);
        settings.CheckFile = false;
        if (!writeSampleDb() || !samples.open(dir.path()) ||
            !wordDb.open(dir.filePath(QStringLiteral("word.db")))) {
            missing = QStringLiteral("cannot build the benchmark's databases");
        }
        std::printf("corpus: %lld sentences in nce, %lld words (%lld single, %lld phrases)\n",
                    static_cast<long long>(text.sentences.size() * scale),
                    static_cast<long long>(words.size()),
                    static_cast<long long>(qMin<qsizetype>(kSingleWords, text.singles.size())),
                    static_cast<long long>(words.size() -
                                           qMin<qsizetype>(kSingleWords, text.singles.size())));
    }

    bool writeSampleDb() {
        sqlite::Connection maker(QStringLiteral("bench-maker"));
        if (!maker.open(dir.filePath(QStringLiteral("sample.db")))) {
            return false;
        }
        const QSqlDatabase db = maker.database();
        if (!examples::createSampleSchema(db)) {
            return false;
        }
        sqlite::Transaction t(db);
        sqlite::Statement insert(db, QStringLiteral("INSERT INTO nce (sentence, file, starttime, "
                                                    "endtime, book) VALUES (?, ?, ?, ?, 1)"));
        const qsizetype count = text.sentences.size();
        for (qsizetype i = 0; i < count * scale; ++i) {
            const QString& sentence = text.sentences.at(i % count);
            const int turn = static_cast<int>(i / count);
            if (!insert.run({turn == 0 ? sentence : turned(sentence, turn),
                             QStringLiteral("/wordnet/%1.mp3").arg(i / 100), double(i % 100),
                             double(i % 100 + 1)})) {
                return false;
            }
        }
        return t.commit().ok();
    }

    // The word list anew, every word without an example.
    bool resetWords() {
        if (!wordDb.deleteAll()) {
            return false;
        }
        QList<WordRecord> rows;
        for (const QString& w : words) {
            WordRecord r;
            r.word = w;
            rows << r;
        }
        return wordDb.appendBatch(rows, 1 << 30).stored == rows.size();
    }
};

// Each collection is made at its first use. It is destroyed before Qt Sql's
// list of connections, which its construction makes.
Corpus& corpus(int scale) {
    if (scale == kLargeScale) {
        static Corpus large(kLargeScale);
        return large;
    }
    static Corpus wordNet(1);
    return wordNet;
}

void BM_IndexedFillIn(benchmark::State& state) {
    Corpus& c = corpus(static_cast<int>(state.range(0)));
    if (!c.missing.isEmpty()) {
        std::printf("%s\n", qPrintable(c.missing));
        state.SkipWithError(qPrintable(c.missing));
        return;
    }
    const examples::FillOptions options = examples::fillOptions(c.settings);
    examples::FillSummary summary;
    for (auto _ : state) {
        state.PauseTiming();
        if (!c.resetWords()) {
            state.SkipWithError("cannot refill the word list");
            break;
        }
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        summary = examples::searchsamplea(c.wordDb, c.samples, options, 0);
        c.indexedSeconds = timer.nsecsElapsed() / 1e9;
    }
    state.counters["words"] = summary.looked;
    state.counters["found"] = summary.withExample;
    state.counters["exact"] = summary.exact;
    state.counters["fuzzy"] = summary.fuzzy;
    state.counters["seconds"] = c.indexedSeconds;
    std::printf("indexed fill-in: %d words against %d times WordNet's sentences in %.3f s (%d "
                "found: %d exact, %d fuzzy)%s\n",
                summary.looked, c.scale, c.indexedSeconds, summary.withExample, summary.exact,
                summary.fuzzy, c.scale == kLargeScale ? ", goal: < 1 s" : "");
}

void BM_NaiveWalkSample(benchmark::State& state) {
    Corpus& c = corpus(1);
    if (!c.missing.isEmpty()) {
        state.SkipWithError(qPrintable(c.missing));
        return;
    }
    const QStringList sample = spread(c.words, kNaiveSample);
    const examples::MatchOptions options = examples::matchOptions(c.settings);
    double seconds = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        for (const QString& w : sample) {
            benchmark::DoNotOptimize(examples::addnce(c.samples, w, options, false));
        }
        seconds = timer.nsecsElapsed() / 1e9;
    }
    const double extrapolated = seconds / sample.size() * c.words.size();
    state.counters["extrapolated_s"] = extrapolated;
    std::printf("naive walk: %lld words in %.3f s, %lld words extrapolated: %.1f s",
                static_cast<long long>(sample.size()), seconds,
                static_cast<long long>(c.words.size()), extrapolated);
    if (c.indexedSeconds > 0) {
        std::printf(" (%.0f times the indexed fill-in)", extrapolated / c.indexedSeconds);
    }
    std::printf("\n");
}

BENCHMARK(BM_IndexedFillIn)
    ->Arg(1)
    ->Arg(kLargeScale)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NaiveWalkSample)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
