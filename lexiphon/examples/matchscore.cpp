#include "lexiphon/examples/matchscore.h"

namespace examples {

namespace {

bool isAsciiLetter(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
}

// The words needed beside the longest one, by the number of words.
int requiredCount(qsizetype words) {
    const qsizetype spaces = words - 1;
    if (spaces <= 4) {
        return 2;
    }
    if (spaces <= 6) {
        return 3;
    }
    return spaces <= 12 ? 4 : 5;
}

// 0-based index of the first occurrence; an empty sentence holds nothing,
// not even the empty word.
qsizetype firstAt(const QString& sentence, const QString& word) {
    return sentence.isEmpty() ? -1 : sentence.indexOf(word);
}

bool fuzzyApplies(const SearchText& text, const MatchOptions& o) {
    const bool phrase = text.words.size() > 1;
    return o.fuzzySearch || (phrase && o.phraseAutoFuzzy && !o.importExact);
}

Match fuzzyMatch(const QString& sentence, const SearchText& text, const MatchOptions& o) {
    int found = 0;
    int wholeOthers = 0;
    bool longestFound = false;
    int longestSides = 0;
    for (qsizetype i = 0; i < text.words.size(); ++i) {
        const QString& word = text.words.at(i);
        const qsizetype at = firstAt(sentence, word);
        if (at < 0) {
            continue;
        }
        ++found;
        const int sides = fullword(at + 1, sentence, word);
        if (i == text.longest) {
            longestFound = true;
            longestSides = sides;
        } else if (sides == 2) {
            ++wholeOthers;
        }
    }
    const bool keyWord = o.chooserShown && o.keyWordMatch;
    // The keyword alone, standing as a whole word, counts as half a word.
    const bool half = keyWord && o.fuzzySearch && longestSides == 2 && wholeOthers == 0;
    const bool oneWord = text.words.size() == 1;
    const bool accepted =
        (oneWord && longestSides >= 1) ||
        (longestFound && (wholeOthers > 0 || half) && (keyWord || found >= text.required));
    if (!accepted) {
        return {};
    }
    return {true, found + 10 * wholeOthers + (half ? 5 : 0)};
}

} // namespace

SearchText searchText(const QString& text) {
    SearchText t;
    t.whole = text.toUpper();
    // Every space separates two words, so doubled, leading and trailing
    // blanks give empty words, which count like any other (an empty word
    // occurs at the start of every sentence that is not empty). Tabs and
    // other white space belong to the word they stand in.
    const QStringList pieces = t.whole.split(QLatin1Char(' '));
    t.words = pieces.first(qMin(pieces.size(), qsizetype(kMaxSearchWords)));
    for (qsizetype i = 1; i < t.words.size(); ++i) {
        if (t.words.at(i).size() > t.words.at(t.longest).size()) {
            t.longest = i;
        }
    }
    t.required = requiredCount(t.words.size());
    return t;
}

QString trimSpaces(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin) == QLatin1Char(' ')) {
        ++begin;
    }
    while (end > begin && text.at(end - 1) == QLatin1Char(' ')) {
        --end;
    }
    return text.mid(begin, end - begin);
}

int fullword(qsizetype pos, const QString& sentence, const QString& word) {
    if (pos < 1) {
        return 0;
    }
    const qsizetype before = pos - 2;
    const qsizetype after = pos - 1 + word.size();
    const bool left = pos == 1 || before >= sentence.size() || !isAsciiLetter(sentence.at(before));
    const bool right = after >= sentence.size() || !isAsciiLetter(sentence.at(after));
    return (left ? 1 : 0) + (right ? 1 : 0);
}

Match searchUpper(const QString& upperSentence, const SearchText& text,
                  const MatchOptions& options) {
    // An empty text has no whole words to stand in the sentence.
    if (!text.whole.isEmpty()) {
        const qsizetype at = upperSentence.indexOf(text.whole);
        if (fullword(at + 1, upperSentence, text.whole) == 2) {
            return {true, kExactDegree};
        }
    }
    return fuzzyApplies(text, options) ? fuzzyMatch(upperSentence, text, options) : Match{};
}

Match search(const QString& sentence, const QString& text, const MatchOptions& options) {
    return searchUpper(sentence.toUpper(), searchText(text), options);
}

} // namespace examples
