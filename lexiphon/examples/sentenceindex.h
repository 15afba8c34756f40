#pragma once

#include "lexiphon/examples/matchscore.h"
#include "lexiphon/examples/sampledb.h"

#include <QList>
#include <QString>
#include <array>
#include <optional>
#include <span>
#include <vector>

namespace examples {

// A row that search() accepted: its place among the rows, and its degree.
struct Accepted {
    qsizetype row = -1;
    int degree = 0;
};

// The first row, in the given order, whose sentence search() accepts for the text.
std::optional<Accepted> firstAccepted(const QList<NceSentence>& rows, const QString& text,
                                      const MatchOptions& options);

// The extended sentences of one search run, upper-cased once, with the rows
// that hold each run of three word characters (A-Z, 0-9, "'", "-", ".").
// Every accepted sentence holds the longest word of the search text, so only
// the rows holding all of its runs are tested, in their order, and a word
// without such a run is looked for in all the sentences at once: the answer
// is the one firstAccepted() gives. Rows are numbered from 0 in the order
// their sentences are added.
class SentenceIndex {
  public:
    SentenceIndex() = default;
    // Adds every row's sentence, then finishes.
    explicit SentenceIndex(const QList<NceSentence>& rows);

    // The sentence of the next row.
    void add(const QString& sentence);
    // Indexes the runs of the sentences added; until then every search looks
    // for its word in all the sentences.
    void finish();

    std::optional<Accepted> firstAccepted(const QString& text, const MatchOptions& options) const;

  private:
    using Rows = std::span<const int>;
    qsizetype rowCount() const { return static_cast<qsizetype>(starts_.size()) - 1; }
    // The rows (ascending) whose sentence holds the run numbered `run`.
    Rows rowsHolding(int run) const;
    // The upper-cased sentence of a row, without a copy.
    QString upper(qsizetype row) const;
    // The first occurrence of the word in all the sentences at or after
    // from, -1 when there is none.
    qsizetype find(const QString& word, qsizetype from) const;
    // The rows where the longest word occurs, in order.
    std::optional<Accepted> walk(const SearchText& text, const MatchOptions& options) const;

    // Every sentence upper-cased, one after the other: row r is
    // upper_[starts_[r]] .. upper_[starts_[r + 1] - 1].
    QString upper_;
    std::vector<qsizetype> starts_{0};
    // How often each ASCII character occurs in the sentences of plain ASCII.
    std::array<qsizetype, 0x80> asciiCounts_{};
    // The rows of run k are runRows_[runOffsets_[k]] .. runRows_[runOffsets_[k + 1] - 1];
    // empty until finish().
    std::vector<quint32> runOffsets_;
    std::vector<int> runRows_;
};

} // namespace examples
