#pragma once

#include "lexiphon/wordstore/worddb.h"

#include <QString>

// Appends one word=meaning line (GBK, CR LF) per row, in the order of the
// list's query, to the file; existing content stays in front. False with an
// error text when the file cannot be opened or written.
Status exportWordList(WordDb& db, ListQuery order, const QString& path);
