#pragma once

#include <QString>
#include <QStringList>

namespace examples {

// What decides how loosely a sentence may fit a search text.
struct MatchOptions {
    bool fuzzySearch = true;
    bool phraseAutoFuzzy = true;
    bool keyWordMatch = false;
    // An import runs with LoadAccurate on: phrases get no automatic fuzzy matching.
    bool importExact = false;
    // The example chooser is shown: KeyWord Match takes part.
    bool chooserShown = false;
};

// accepted, and the match degree (`matchclass`): 1000 for the whole text as
// whole words, a smaller positive value for a fuzzy fit, 0 when rejected.
struct Match {
    bool accepted = false;
    int degree = 0;
};

// The exact degree of a whole-word fit.
inline constexpr int kExactDegree = 1000;
// A search text keeps at most this many words.
inline constexpr int kMaxSearchWords = 101;

// A search text taken apart once, for testing many sentences against it.
struct SearchText {
    QString whole; // upper-cased, as given
    // Upper-cased, split at each space: at least one and at most
    // kMaxSearchWords; a word is empty where two spaces meet or the text
    // starts or ends with one.
    QStringList words;
    qsizetype longest = 0;
    int required = 2;
    // The longest word, which every accepted sentence holds (it is empty
    // only for a text of spaces or none).
    const QString& longestWord() const { return words.at(longest); }
};
SearchText searchText(const QString& text);

// The text without its leading and trailing spaces, as a search box gives
// it; a tab stays, being part of the word it stands in.
QString trimSpaces(const QString& text);

// How many sides (0, 1 or 2) of the occurrence of word at the 1-based
// position pos of sentence lie on a word boundary; 0 when pos < 1. Only the
// ASCII letters count as letters.
int fullword(qsizetype pos, const QString& sentence, const QString& word);

// Whether the sentence fits the search text, and how well.
Match search(const QString& sentence, const QString& text, const MatchOptions& options);
// The same for a sentence already upper-cased.
Match searchUpper(const QString& upperSentence, const SearchText& text,
                  const MatchOptions& options);

} // namespace examples
