#pragma once

#include "lexiphon/wordstore/worddb.h"

#include <QString>

// Appends one word=meaning line (GBK, CR LF) per row, in the order given (the
// list's query), to the file; existing content stays in front. Fails with an
// error text when the file cannot be opened or written.
[[nodiscard]] Status exportWordList(const QList<WordRecord>& rows, const QString& path);
