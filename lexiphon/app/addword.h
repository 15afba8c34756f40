#pragma once

#include "lexiphon/wordstore/wordrecord.h"
#include "platform/result/result.h"

#include <QString>
#include <optional>

class SampleDb;
class WordDb;
struct Settings;

// What the detail boxes hold when "Add New" is clicked.
struct TypedWord {
    QString word;
    QString mean;
    QString sample;
    QString samplesoundcn;
};

// What "Add New" stored, as the boxes then show it: the row (with its list
// number) and the example times as they were found.
struct AddedWord {
    WordRecord record;
    QString startText;
    QString endText;
};

// "Add New": stores the typed word, cleaned, as a new marked row at the end
// of the list, completed from the three voice indexes of the settings (a
// value counts only when it names an existing file) and, when no example was
// typed, from the example database (extended sentences, then Longman). The
// match degree tells where the example came from. Nothing (no row, no
// failure) for a word of blanks; a failure when the row cannot be stored.
Result<std::optional<AddedWord>> addWord(WordDb& words, SampleDb& samples, const Settings& settings,
                                         const TypedWord& typed);
