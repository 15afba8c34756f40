#pragma once

#include "lexiphon/examples/matchscore.h"
#include "lexiphon/examples/sampledb.h"

#include <QList>
#include <QStringList>
#include <optional>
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
// that hold each run of three characters. Every accepted sentence holds the
// longest word of the search text, so only the rows holding all its runs are
// tested, in their order: the answer is the one firstAccepted() gives.
class SentenceIndex {
  public:
    explicit SentenceIndex(QList<NceSentence> rows);

    const QList<NceSentence>& rows() const { return rows_; }
    std::optional<Accepted> firstAccepted(const QString& text, const MatchOptions& options) const;

  private:
    struct Range {
        qsizetype begin = 0;
        qsizetype end = 0;
        qsizetype size() const { return end - begin; }
    };
    Range rowsHolding(quint64 trigram) const;
    std::optional<Accepted> walk(const SearchText& text, const MatchOptions& options) const;

    QList<NceSentence> rows_;
    QStringList upper_;
    // Sorted runs of three characters; the rows of keys_[k] are
    // rowIds_[offsets_[k]] .. rowIds_[offsets_[k + 1] - 1], ascending.
    std::vector<quint64> keys_;
    std::vector<qsizetype> offsets_;
    std::vector<int> rowIds_;
};

} // namespace examples
