#include "lexiphon/examples/sentenceindex.h"

#include <algorithm>
#include <utility>

namespace examples {

namespace {

constexpr qsizetype kGram = 3;

quint64 trigramAt(const QString& text, qsizetype i) {
    return (quint64(text.at(i).unicode()) << 32) | (quint64(text.at(i + 1).unicode()) << 16) |
           quint64(text.at(i + 2).unicode());
}

} // namespace

std::optional<Accepted> firstAccepted(const QList<NceSentence>& rows, const QString& text,
                                      const MatchOptions& options) {
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (const Match m = search(rows.at(i).sentence, text, options); m.accepted) {
            return Accepted{i, m.degree};
        }
    }
    return std::nullopt;
}

SentenceIndex::SentenceIndex(QList<NceSentence> rows) : rows_(std::move(rows)) {
    upper_.reserve(rows_.size());
    std::vector<std::pair<quint64, int>> pairs;
    for (qsizetype row = 0; row < rows_.size(); ++row) {
        const QString upper = rows_.at(row).sentence.toUpper();
        for (qsizetype i = 0; i + kGram <= upper.size(); ++i) {
            pairs.emplace_back(trigramAt(upper, i), static_cast<int>(row));
        }
        upper_.append(upper);
    }
    std::sort(pairs.begin(), pairs.end());
    pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
    rowIds_.reserve(pairs.size());
    for (const auto& [key, row] : pairs) {
        if (keys_.empty() || keys_.back() != key) {
            keys_.push_back(key);
            offsets_.push_back(static_cast<qsizetype>(rowIds_.size()));
        }
        rowIds_.push_back(row);
    }
    offsets_.push_back(static_cast<qsizetype>(rowIds_.size()));
}

SentenceIndex::Range SentenceIndex::rowsHolding(quint64 trigram) const {
    const auto it = std::lower_bound(keys_.begin(), keys_.end(), trigram);
    if (it == keys_.end() || *it != trigram) {
        return {};
    }
    const auto k = static_cast<size_t>(it - keys_.begin());
    return {offsets_[k], offsets_[k + 1]};
}

// Every row in order: for a longest word too short to have a run of three.
std::optional<Accepted> SentenceIndex::walk(const SearchText& text,
                                            const MatchOptions& options) const {
    for (qsizetype row = 0; row < upper_.size(); ++row) {
        if (const Match m = searchUpper(upper_.at(row), text, options); m.accepted) {
            return Accepted{row, m.degree};
        }
    }
    return std::nullopt;
}

std::optional<Accepted> SentenceIndex::firstAccepted(const QString& text,
                                                     const MatchOptions& options) const {
    const SearchText prepared = searchText(text);
    const QString& longest = prepared.longestWord();
    if (longest.size() < kGram) {
        return walk(prepared, options);
    }
    // The rarest run of the longest word gives the fewest rows to test.
    Range fewest = rowsHolding(trigramAt(longest, 0));
    for (qsizetype i = 1; i + kGram <= longest.size() && fewest.size() > 0; ++i) {
        const Range r = rowsHolding(trigramAt(longest, i));
        fewest = r.size() < fewest.size() ? r : fewest;
    }
    for (qsizetype k = fewest.begin; k < fewest.end; ++k) {
        const int row = rowIds_[static_cast<size_t>(k)];
        const QString& sentence = upper_.at(row);
        if (!sentence.contains(longest)) {
            continue;
        }
        if (const Match m = searchUpper(sentence, prepared, options); m.accepted) {
            return Accepted{row, m.degree};
        }
    }
    return std::nullopt;
}

} // namespace examples
