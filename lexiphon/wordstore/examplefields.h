#pragma once

#include "lexiphon/wordstore/worddb.h"
#include "platform/result/result.h"
#include "platform/sqlite/sqlite.h"

// Stores the example fields of word rows found by the example search
// (sample, samplesound, starttime, endtime, matchclass), each row by its
// `pos`, all in one transaction: what commit() does not store is dropped.
class ExampleFieldWriter {
  public:
    explicit ExampleFieldWriter(WordDb& db);

    const Status& begun() const { return transaction_.begun(); }
    [[nodiscard]] Status write(const WordRecord& r);
    [[nodiscard]] Status commit() { return transaction_.commit(); }

  private:
    sqlite::Transaction transaction_;
    sqlite::Statement update_;
};
