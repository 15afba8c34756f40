#pragma once

#include "lexiphon/wordstore/worddb.h"
#include "platform/result/result.h"
#include "platform/sqlite/sqlite.h"

#include <QString>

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

// An example as the word list keeps it: an English sentence, then possibly
// its Chinese translation ("I eat an apple. 我吃苹果。"). The text splits at its
// first double-byte character; one that starts with it, or holds none, is
// all English. The parts keep their spaces: english + chinese is the text.
struct ExampleParts {
    QString english;
    QString chinese;
};
ExampleParts splitExample(const QString& sample);
