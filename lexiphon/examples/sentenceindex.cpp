#include "lexiphon/examples/sentenceindex.h"

#include <algorithm>
#include <utility>

namespace examples {

namespace {

constexpr qsizetype kGram = 3;

// The characters words are made of, numbered 0 .. kWordChars - 1. Runs of
// three of them, numbered densely, index the sentences: the table is small,
// and counting the rows of each run and placing them takes two passes over
// the text and no sort.
constexpr int kWordChars = 26 + 10 + 3;
constexpr int kRuns = kWordChars * kWordChars * kWordChars;

constexpr std::array<qint8, 0x80> wordCodes() {
    std::array<qint8, 0x80> codes{};
    for (qint8& c : codes) {
        c = -1;
    }
    qint8 next = 0;
    for (char c = 'A'; c <= 'Z'; ++c) {
        codes[static_cast<size_t>(c)] = next++;
    }
    for (char c = '0'; c <= '9'; ++c) {
        codes[static_cast<size_t>(c)] = next++;
    }
    for (char c : {'\'', '-', '.'}) {
        codes[static_cast<size_t>(c)] = next++;
    }
    return codes;
}
constexpr std::array<qint8, 0x80> kWordCodes = wordCodes();

// The number of a word character, -1 for any other character.
int wordCode(QChar c) {
    return c.unicode() < 0x80 ? kWordCodes[c.unicode()] : -1;
}

// The number of the run of three word characters at run[0..2], -1 when one
// of them is no word character.
int runAt(const QChar* run) {
    const int a = wordCode(run[0]);
    const int b = wordCode(run[1]);
    const int c = wordCode(run[2]);
    return a < 0 || b < 0 || c < 0 ? -1 : (a * kWordChars + b) * kWordChars + c;
}

// Appends the sentence upper-cased as QString::toUpper() does it; plain ASCII,
// the usual case, needs no copy of its own, and its characters are counted.
void appendUpper(QString& out, const QString& sentence, std::array<qsizetype, 0x80>& counts) {
    const bool ascii =
        std::all_of(sentence.cbegin(), sentence.cend(), [](QChar c) { return c.unicode() < 0x80; });
    if (!ascii) {
        out += sentence.toUpper();
        return;
    }
    const qsizetype at = out.size();
    out += sentence;
    QChar* chars = out.data() + at;
    for (qsizetype i = 0; i < sentence.size(); ++i) {
        char16_t c = chars[i].unicode();
        if (c >= u'a' && c <= u'z') {
            c -= u'a' - u'A';
            chars[i] = QChar(c);
        }
        ++counts[c];
    }
}

// Calls visit(row, run) for every run of three word characters of every sentence.
template <typename Visit>
void forEachRun(const QString& text, const std::vector<qsizetype>& starts, Visit visit) {
    const QChar* chars = text.constData();
    for (size_t row = 0; row + 1 < starts.size(); ++row) {
        int before = 0; // the numbers of the two characters before this one
        int last = 0;
        int inWord = 0; // how many of the characters up to here are word characters
        for (qsizetype i = starts[row]; i < starts[row + 1]; ++i) {
            const int code = wordCode(chars[i]);
            if (code < 0) {
                inWord = 0;
                continue;
            }
            if (++inWord >= kGram) {
                visit(static_cast<int>(row), (before * kWordChars + last) * kWordChars + code);
            }
            before = last;
            last = code;
        }
    }
}

// The rows from the first one not before `row` on (rows ascend). The search
// widens from the front, where the row sought mostly is.
std::span<const int> from(std::span<const int> rows, int row) {
    size_t hi = 1;
    while (hi < rows.size() && rows[hi] < row) {
        hi *= 2;
    }
    const auto begin = rows.begin() + static_cast<std::ptrdiff_t>(hi / 2);
    const auto end = rows.begin() + static_cast<std::ptrdiff_t>(std::min(hi + 1, rows.size()));
    return rows.subspan(static_cast<size_t>(std::lower_bound(begin, end, row) - rows.begin()));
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

SentenceIndex::SentenceIndex(const QList<NceSentence>& rows) {
    qsizetype length = 0;
    for (const NceSentence& r : rows) {
        length += r.sentence.size();
    }
    upper_.reserve(length);
    starts_.reserve(rows.size() + 1);
    for (const NceSentence& r : rows) {
        add(r.sentence);
    }
    finish();
}

void SentenceIndex::add(const QString& sentence) {
    appendUpper(upper_, sentence, asciiCounts_);
    starts_.push_back(upper_.size());
}

void SentenceIndex::finish() {
    // First the number of rows of each run (a run repeated in a sentence
    // counts once), then the rows in their places, ascending.
    std::vector<int> lastRow(kRuns, -1);
    runOffsets_.assign(kRuns + 1, 0);
    forEachRun(upper_, starts_, [&](int row, int run) {
        if (lastRow[run] != row) {
            lastRow[run] = row;
            ++runOffsets_[run + 1];
        }
    });
    for (int k = 0; k < kRuns; ++k) {
        runOffsets_[k + 1] += runOffsets_[k];
    }
    runRows_.resize(runOffsets_.back());
    std::vector<quint32> next(runOffsets_.begin(), runOffsets_.end() - 1);
    std::fill(lastRow.begin(), lastRow.end(), -1);
    forEachRun(upper_, starts_, [&](int row, int run) {
        if (lastRow[run] != row) {
            lastRow[run] = row;
            runRows_[next[run]++] = row;
        }
    });
}

SentenceIndex::Rows SentenceIndex::rowsHolding(int run) const {
    return Rows(runRows_).subspan(runOffsets_[run], runOffsets_[run + 1] - runOffsets_[run]);
}

QString SentenceIndex::upper(qsizetype row) const {
    const auto r = static_cast<size_t>(row);
    return QString::fromRawData(upper_.constData() + starts_[r], starts_[r + 1] - starts_[r]);
}

qsizetype SentenceIndex::find(const QString& word, qsizetype from) const {
    const QStringView all(upper_);
    if (word.size() != 2 || word[0].unicode() >= 0x80 || word[1].unicode() >= 0x80) {
        return all.indexOf(word, from);
    }
    // The rarer of the two characters, which the search for one character
    // finds fast, and then its neighbour.
    const QChar first = word[0];
    const QChar second = word[1];
    const bool bySecond = asciiCounts_[second.unicode()] < asciiCounts_[first.unicode()];
    const QChar rarer = bySecond ? second : first;
    for (qsizetype at = all.indexOf(rarer, from + (bySecond ? 1 : 0)); at >= 0;
         at = all.indexOf(rarer, at + 1)) {
        const qsizetype start = bySecond ? at - 1 : at;
        if (start + 1 < all.size() && all[start] == first && all[start + 1] == second) {
            return start;
        }
    }
    return -1;
}

// An occurrence across the end of a sentence brings a row that does not hold
// the word, which search() turns down. An empty longest word (a text of
// spaces) takes every row.
std::optional<Accepted> SentenceIndex::walk(const SearchText& text,
                                            const MatchOptions& options) const {
    const QString& longest = text.longestWord();
    qsizetype from = 0;
    while (from < upper_.size()) {
        const qsizetype at = longest.isEmpty() ? from : find(longest, from);
        if (at < 0) {
            break;
        }
        const auto next = std::upper_bound(starts_.begin(), starts_.end(), at);
        const qsizetype row = next - starts_.begin() - 1;
        if (const Match m = searchUpper(upper(row), text, options); m.accepted) {
            return Accepted{row, m.degree};
        }
        from = *next;
    }
    return std::nullopt;
}

std::optional<Accepted> SentenceIndex::firstAccepted(const QString& text,
                                                     const MatchOptions& options) const {
    const SearchText prepared = searchText(text);
    const QString& longest = prepared.longestWord();
    std::vector<Rows> runs;
    if (!runOffsets_.empty()) {
        for (qsizetype i = 0; i + kGram <= longest.size(); ++i) {
            if (const int run = runAt(longest.constData() + i); run >= 0) {
                runs.push_back(rowsHolding(run));
            }
        }
    }
    if (runs.empty()) {
        return walk(prepared, options);
    }
    // Only a row holding every run of the longest word can hold the word: the
    // rows of its rarest run, each looked up in the rows of the others.
    std::sort(runs.begin(), runs.end(),
              [](const Rows& a, const Rows& b) { return a.size() < b.size(); });
    for (const int row : runs.front()) {
        bool inAll = true;
        for (size_t j = 1; j < runs.size() && inAll; ++j) {
            // Rows ascend: the rows of a run before this one are of no more use.
            Rows& other = runs[j];
            other = from(other, row);
            if (other.empty()) {
                return std::nullopt;
            }
            inAll = other.front() == row;
        }
        if (!inAll) {
            continue;
        }
        const QString sentence = upper(row);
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
