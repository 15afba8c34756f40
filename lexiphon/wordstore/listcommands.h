#pragma once

#include "lexiphon/wordstore/worddb.h"

class Prompts;

// "Del All": asks first. A failed delete is reported through the prompts.
enum class DeleteAll { Deleted, Declined, Failed };
DeleteAll deleteAllAsked(WordDb& db, Prompts& prompts);

// "Save": appends the list to the file, in the order of the list's query; a
// file that cannot be written is reported. True when the lines were written.
bool saveWordList(WordDb& db, ListQuery order, const QString& path, Prompts& prompts);
