/*
 * Finds example sentences for words and fills them into the stored word rows. addnce and
 * longmanExample look up one word in the extended and the Longman table. searchsamplea walks the
 * stored rows from skip on, hands each row without an example to a Filler, writes the result
 * through an ExampleFieldWriter and counts it into a FillSummary. The Filler builds one
 * SentenceIndex over the extended sentences at its first use and keeps it, with each indexed row's
 * database rowid, for the rest of the walk, so the table is read once per fill-in and not once per
 * word.
 */
#include "lexiphon/examplesearch/examplesearch.h"

#include "lexiphon/examples/sentenceindex.h"
#include "lexiphon/settings/settings.h"
#include "lexiphon/wordstore/examplefields.h"
#include "lexiphon/wordstore/worddb.h"

#include <QFileInfo>
#include <memory>
#include <vector>

namespace examples {

namespace {

bool audioUsable(const QString& path, bool checkFile) {
    // With checkFile off any path counts, an empty one too, so a row naming no file still keeps
    // its times.
    return !checkFile || QFileInfo::exists(path);
}

FoundExample nceExample(const NceSentence& row, int degree, bool checkFile) {
    // Starts without audio; the file and both times are taken only together.
    FoundExample found{row.sentence, {}, 0, 0, degree};
    if (audioUsable(row.file, checkFile)) {
        found.file = row.file;
        found.starttime = row.starttime;
        found.endtime = row.endtime;
    }
    return found;
}

void notify(const FillProgress& progress, int percent) {
    if (progress) {
        progress(percent);
    }
}

// The walk over the rows of one fill-in: the extended sentences are read
// and indexed once, at the first row that needs them.
class Filler {
  public:
    Filler(SampleDb& samples, const FillOptions& options) : samples_(samples), options_(options) {}

    // Puts the example into the row and gives its degree.
    void fill(WordRecord& r) {
        int degree = 0;
        if (options_.useExtSample) {
            if (const auto found = extended(r.word)) {
                r.sample = found->sentence;
                r.samplesound = found->file;
                r.starttime = found->starttime;
                r.endtime = found->endtime;
                degree = found->degree;
            }
        }
        // Runs only when the row still has no audio path, which includes an extended hit whose
        // file was empty or missing; a Longman hit then replaces the extended sentence and path.
        if (options_.useLongmanSample && r.samplesound.isEmpty()) {
            const auto found = longmanExample(samples_, r.word, options_.checkFile);
            degree = found ? found->degree : 0;
            if (found) {
                r.sample = found->sentence;
                r.samplesound = found->file;
            }
        }
        r.matchclass = degree;
    }

  private:
    std::optional<FoundExample> extended(const QString& word) {
        if (!index_) {
            // Only the sentences are read for the index; the row that fits is
            // read whole when found. A table that cannot be read gives no
            // sentence, as an empty one.
            index_ = std::make_unique<SentenceIndex>();
            if (const Status read = samples_.nceSentences([this](qint64 rowid, const QString& s) {
                    rowids_.push_back(rowid);
                    index_->add(s);
                });
                !read) {
                rowids_.clear();
                index_ = std::make_unique<SentenceIndex>();
            }
            // Also runs on an empty index, so later searches answer as for a table without
            // sentences.
            index_->finish();
        }
        const auto hit = index_->firstAccepted(word, options_.match);
        if (!hit) {
            return std::nullopt;
        }
        // hit->row is a position among the indexed rows, and the same position in rowids_, because
        // each callback pushed one rowid and added one sentence.
        const std::optional<NceSentence> row =
            samples_.nceAt(rowids_.at(static_cast<size_t>(hit->row)));
        // A rowid that no longer gives a row yields no example for this word.
        if (!row) {
            return std::nullopt;
        }
        return nceExample(*row, hit->degree, options_.checkFile);
    }

    SampleDb& samples_;
    // Held by reference, so the FillOptions must outlive the Filler, as they do inside
    // searchsamplea.
    const FillOptions& options_;
    std::unique_ptr<SentenceIndex> index_;
    std::vector<qint64> rowids_; // of the index's rows
};

void count(FillSummary& summary, const WordRecord& r) {
    ++summary.looked;
    summary.withExample += r.sample.isEmpty() ? 0 : 1;
    // Longman hits always carry kExactDegree; fuzzy takes every other positive degree, and degree
    // 0 counts in neither.
    summary.exact += r.matchclass == kExactDegree ? 1 : 0;
    summary.fuzzy += r.matchclass > 0 && r.matchclass != kExactDegree ? 1 : 0;
}

} // namespace

MatchOptions matchOptions(const Settings& s, bool importExact, bool chooserShown) {
    // Braced in MatchOptions' member order, so the fields must keep that order.
    return {s.FuzzySearch, s.PhraseAutoFuzzy, s.KeyWordMatch, importExact, chooserShown};
}

std::optional<FoundExample> addnce(SampleDb& db, const QString& word, const MatchOptions& options,
                                   bool checkFile, bool* hadRows) {
    const QList<NceSentence> rows = db.nce();
    if (hadRows) {
        *hadRows = !rows.isEmpty();
    }
    // hit->row is a position in rows, used as is below.
    const auto hit = firstAccepted(rows, word, options);
    if (!hit) {
        return std::nullopt;
    }
    return nceExample(rows.at(hit->row), hit->degree, checkFile);
}

std::optional<FoundExample> longmanExample(SampleDb& db, const QString& word, bool checkFile) {
    const QList<LongmanSentence> rows = db.longman(word);
    if (rows.isEmpty()) {
        return std::nullopt;
    }
    FoundExample found{rows.first().sentence, {}, 0, 0, kExactDegree};
    const QString path = db.soundPath(rows.first().soundfile);
    if (audioUsable(path, checkFile)) {
        found.file = path;
    }
    return found;
}

FillOptions fillOptions(const Settings& s, bool importExact) {
    return {matchOptions(s, importExact), s.UseExtSample, s.UseLongmanSample, s.CheckFile};
}

FillSummary searchsamplea(WordDb& words, SampleDb& samples, const FillOptions& options, int skip,
                          const FillProgress& progress) {
    FillSummary summary;
    if (!samples.SampleDBReady() || !words.isOpen()) {
        return summary;
    }
    const Result<QList<WordRecord>> read = words.rows(ListQuery::Stored);
    if (!read) {
        summary.status = Failure{read.error()};
        return summary;
    }
    const QList<WordRecord>& rows = *read;
    // skip is clamped to 0..row count: -3 gives 0, and 50 with 40 rows gives 40, so total is 0 and
    // the loop does not run, which keeps the percent below from dividing by zero.
    const qsizetype first = qBound(qsizetype(0), qsizetype(skip), rows.size());
    const qsizetype total = rows.size() - first;
    ExampleFieldWriter writer(words);
    if (!writer.begun()) {
        summary.status = writer.begun();
        return summary;
    }
    Filler filler(samples, options);
    qsizetype done = 0;
    for (qsizetype i = first; i < rows.size(); ++i) {
        WordRecord r = rows.at(i);
        // Rows that already have a sample get no progress call and no count, so done can stay
        // below total; the closing notify still gives 100.
        if (!r.sample.isEmpty()) {
            continue;
        }
        // The share before this row: with total 4 the calls give 0, 25, 50 and 75.
        notify(progress, static_cast<int>(100 * done / total));
        ++done;
        filler.fill(r);
        // A failed write leaves the loop before that row is counted, and its status stays in the
        // summary.
        if (summary.status = writer.write(r); !summary.status) {
            break;
        }
        count(summary, r);
    }
    // The rows written before a failure are kept.
    if (const Status committed = writer.commit(); !committed && summary.status) {
        summary.status = committed;
    }
    notify(progress, 100);
    return summary;
}

} // namespace examples
