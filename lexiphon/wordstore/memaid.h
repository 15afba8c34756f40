#pragma once

#include "platform/sqlite/sqlite.h"

#include <QString>

// The mnemonic and word root of one word, from the read-only MemAid.db.
struct MemAidEntry {
    bool found = false;
    QString memorization;
    int rootno = 0;
    bool rootfound = false;
    QString root;
    QString rootchinese;
};

class MemAidDb {
  public:
    explicit MemAidDb(QString connectionName = QStringLiteral("memaid"));
    ~MemAidDb();
    MemAidDb(const MemAidDb&) = delete;
    MemAidDb& operator=(const MemAidDb&) = delete;

    // Opens the file read-only when it exists; `memaidready` follows the result.
    bool open(const QString& path);
    bool memaidready() const { return ready_; }

    MemAidEntry lookupmemaid(const QString& word, bool wantRoot) const;
    // The text of the memory-aid box for the two check boxes.
    QString memaidtext(const QString& word, bool memAid, bool memRoot) const;

  private:
    sqlite::Connection connection_;
    bool ready_ = false;
};
