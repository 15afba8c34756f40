#pragma once

#include "lexiphon/wordstore/worddb.h"

class Prompts;

// "Del All": asks first. A failed delete is reported through the prompts.
enum class DeleteAll { Deleted, Declined, Failed };
DeleteAll deleteAllAsked(WordDb& db, Prompts& prompts);

// "Save": appends the rows (read in the order of the list's query) to the
// file; a file that cannot be written is reported, and the failure says why.
[[nodiscard]] Status saveWordList(const QList<WordRecord>& rows, const QString& path,
                                  Prompts& prompts);
