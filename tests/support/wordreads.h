#pragma once

// The word database's reads for tests that expect them to succeed: a failed
// read fails the test with its reason and gives no rows.
#include "lexiphon/wordstore/worddb.h"

#include <gtest/gtest.h>

inline QList<WordRecord> readRows(WordDb& db, ListQuery q = ListQuery::Stored) {
    Result<QList<WordRecord>> read = db.rows(q);
    EXPECT_TRUE(read.ok()) << read.error().toStdString();
    return read.valueOr({});
}

inline int readCount(WordDb& db) {
    Result<int> read = db.count();
    EXPECT_TRUE(read.ok()) << read.error().toStdString();
    return read.valueOr(-1);
}

inline std::optional<WordRecord> readRecord(WordDb& db, int id) {
    Result<std::optional<WordRecord>> read = db.record(id);
    EXPECT_TRUE(read.ok()) << read.error().toStdString();
    return read.valueOr(std::nullopt);
}

inline QList<WordRecord> readListing(WordDb& db, ListQuery q = ListQuery::Stored) {
    Result<WordDb::Listing> listed = db.listword(q);
    EXPECT_TRUE(listed.ok()) << listed.error().toStdString();
    if (!listed) {
        return {};
    }
    EXPECT_TRUE(listed->numbered.ok()) << listed->numbered.error().toStdString();
    return listed->rows;
}
