#pragma once

#include "platform/result/result.h"

#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace sqlite {

struct OpenOptions {
    // Opens without write access; the file must exist.
    bool readOnly = false;
};

// What an existing file holds, told by its first bytes.
enum class FileKind {
    Empty,    // no bytes at all
    Database, // starts with the SQLite header
    Other,    // anything else: never handed to SQLite for writing
};
// Fails, naming the file, when it cannot be read.
Result<FileKind> fileKind(const QString& path);

// One named QSQLITE connection, closed and removed from Qt's list of
// connections when the object goes. Queries made on it must be gone by then.
class Connection {
  public:
    explicit Connection(QString name);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Opens the file, creating a missing one unless read-only. An existing
    // file must be empty or start with the SQLite header, or it is left as it
    // was and the failure says why. Opened for writing, a journal left by a
    // writer that died mid-transaction is rolled back at once.
    Status open(const QString& path, OpenOptions options = {});
    void close();
    bool isOpen() const;
    QSqlDatabase database() const;
    const QString& name() const { return name_; }

  private:
    QString name_;
};

// BEGIN on construction; ROLLBACK on destruction unless commit() succeeded.
class Transaction {
  public:
    // Deferred takes the write lock at the first write; Immediate at once, so
    // what the transaction reads stays true until it commits (no other
    // process writes in between).
    enum class Lock { Deferred, Immediate };
    explicit Transaction(QSqlDatabase db, Lock lock = Lock::Deferred);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // Whether BEGIN succeeded, with the reason when it did not.
    const Status& begun() const { return begun_; }
    // A failed commit leaves the transaction to be rolled back.
    Status commit();

  private:
    QSqlDatabase db_;
    Status begun_;
    bool open_ = false;
};

// One statement, prepared once and run as often as needed; every value is
// bound to its "?" in order, never written into the text.
class Statement {
  public:
    Statement(const QSqlDatabase& db, const QString& sql);
    Status run(const QVariantList& values = {});
    // The rows, or the count of changed rows, of the last run.
    QSqlQuery& query() { return query_; }

  private:
    QSqlQuery query_;
    bool prepared_ = false;
};

// Runs one statement with its values bound.
Status exec(const QSqlDatabase& db, const QString& sql, const QVariantList& values = {});
// The same, handing back the query positioned before its first row.
Result<QSqlQuery> query(const QSqlDatabase& db, const QString& sql,
                        const QVariantList& values = {});
// Runs statements without values in order, up to the first that fails.
Status execAll(const QSqlDatabase& db, const QStringList& statements);

// The schema version kept in the file (PRAGMA user_version); 0 for a new file.
Result<int> userVersion(const QSqlDatabase& db);
// Brings the file to version steps.size(): step i (its statements in order)
// runs in one transaction that also sets the version to i + 1, and only the
// steps above the stored version run. A file of a later version than the
// steps reach is refused and left as it was.
Status migrate(const QSqlDatabase& db, const QList<QStringList>& steps);

} // namespace sqlite
