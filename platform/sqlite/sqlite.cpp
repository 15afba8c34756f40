#include "platform/sqlite/sqlite.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QVariant>

namespace sqlite {

namespace {

// Messages are English; a window may install a translator that says them in
// its own language.
QString tr(const char* text) {
    return QCoreApplication::translate("sqlite", text);
}

// Qt leaves the error empty for some refusals (a closed database, a driver
// that is missing); the fallback names the situation then. SQLite's own words
// (its common failures: locked, read-only, full, damaged) are offered to the
// translators too; untranslated, the text is Qt's as it stands.
QString why(const QSqlError& error, const QString& fallback) {
    const QString native = error.databaseText();
    const QString said = tr(native.toUtf8().constData());
    if (!native.isEmpty() && said != native) {
        const QString driver = error.driverText().trimmed();
        return driver.isEmpty() ? said : driver + tr(": ") + said;
    }
    const QString text = error.text().trimmed();
    return text.isEmpty() ? fallback : text;
}

QString notOpen() {
    return tr("The database is not open");
}

// An existing file SQLite may open for writing: empty, or starting with the
// SQLite header. Anything else is never handed to SQLite with write access.
Status looksLikeDatabase(const QString& path) {
    const Result<FileKind> kind = fileKind(path);
    if (!kind) {
        return Failure{kind.error()};
    }
    if (*kind == FileKind::Other) {
        return Failure{tr("%1 is not a database").arg(path)};
    }
    return Status::success();
}

} // namespace

Result<FileKind> fileKind(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return Failure{tr("Cannot read %1: %2").arg(path, file.errorString())};
    }
    const QByteArray head = file.read(16);
    if (head.isEmpty()) {
        return FileKind::Empty;
    }
    return head == QByteArray("SQLite format 3\0", 16) ? FileKind::Database : FileKind::Other;
}

Connection::Connection(QString name) : name_(std::move(name)) {}

Connection::~Connection() {
    close();
}

Status Connection::open(const QString& path, OpenOptions options) {
    close();
    const bool existed = QFileInfo::exists(path);
    if (options.readOnly && !existed) {
        return Failure{tr("No such file: %1").arg(path)};
    }
    // Every copy of the handle made here is gone before close() may remove it.
    const Status opened = [&]() -> Status {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
        db.setDatabaseName(path);
        if (existed) {
            // A file that is not a database is never handed over for writing.
            if (Status header = looksLikeDatabase(path); !header) {
                return header;
            }
        }
        if (options.readOnly) {
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        }
        if (!db.open()) {
            return Failure{why(db.lastError(), tr("Cannot open %1").arg(path))};
        }
        // The first read checks the file and, with write access, rolls back
        // the journal of a writer that died in a transaction.
        return exec(db, QStringLiteral("SELECT count(*) FROM sqlite_master"));
    }();
    if (!opened) {
        close();
    }
    return opened;
}

void Connection::close() {
    if (!QSqlDatabase::contains(name_)) {
        return;
    }
    QSqlDatabase::database(name_, false).close();
    QSqlDatabase::removeDatabase(name_);
}

bool Connection::isOpen() const {
    return QSqlDatabase::contains(name_) && database().isOpen();
}

QSqlDatabase Connection::database() const {
    return QSqlDatabase::database(name_, false);
}

Transaction::Transaction(QSqlDatabase db, Lock lock) : db_(std::move(db)) {
    if (lock == Lock::Deferred) {
        open_ = db_.transaction();
        if (!open_) {
            begun_ = Failure{why(db_.lastError(), notOpen())};
        }
        return;
    }
    begun_ = exec(db_, QStringLiteral("BEGIN IMMEDIATE"));
    open_ = begun_.ok();
}

Transaction::~Transaction() {
    if (open_) {
        db_.rollback();
    }
}

Status Transaction::commit() {
    if (!begun_) {
        return begun_;
    }
    if (!open_) {
        return Failure{tr("The transaction has already been committed")};
    }
    if (!db_.commit()) {
        return Failure{why(db_.lastError(), notOpen())};
    }
    open_ = false;
    return {};
}

Statement::Statement(const QSqlDatabase& db, const QString& sql) : query_(db) {
    query_.setForwardOnly(true);
    prepared_ = query_.prepare(sql);
}

Status Statement::run(const QVariantList& values) {
    if (!prepared_) {
        return Failure{why(query_.lastError(), notOpen())};
    }
    for (qsizetype i = 0; i < values.size(); ++i) {
        query_.bindValue(static_cast<int>(i), values[i]);
    }
    if (!query_.exec()) {
        return Failure{why(query_.lastError(), notOpen())};
    }
    return {};
}

Status exec(const QSqlDatabase& db, const QString& sql, const QVariantList& values) {
    return Statement(db, sql).run(values);
}

Status execAll(const QSqlDatabase& db, const QStringList& statements) {
    for (const QString& sql : statements) {
        if (Status done = exec(db, sql); !done) {
            return done;
        }
    }
    return {};
}

Result<QSqlQuery> query(const QSqlDatabase& db, const QString& sql, const QVariantList& values) {
    Statement statement(db, sql);
    if (Status ran = statement.run(values); !ran) {
        return Failure{ran.error()};
    }
    return std::move(statement.query());
}

Result<int> userVersion(const QSqlDatabase& db) {
    Result<QSqlQuery> q = query(db, QStringLiteral("PRAGMA user_version"));
    if (!q) {
        return Failure{q.error()};
    }
    if (!q->next()) {
        return Failure{tr("The database gives no schema version")};
    }
    return q->value(0).toInt();
}

Status migrate(const QSqlDatabase& db, const QList<QStringList>& steps) {
    const Result<int> stored = userVersion(db);
    if (!stored) {
        return Failure{stored.error()};
    }
    const int latest = static_cast<int>(steps.size());
    if (*stored > latest) {
        return Failure{tr("The database has schema version %1; this program knows "
                          "versions up to %2")
                           .arg(*stored)
                           .arg(latest)};
    }
    for (int version = *stored + 1; version <= latest; ++version) {
        const auto failed = [version](const Status& s) {
            return Failure{tr("Upgrading to schema version %1: %2").arg(version).arg(s.error())};
        };
        Transaction t(db);
        if (!t.begun()) {
            return failed(t.begun());
        }
        if (Status s = execAll(db, steps[version - 1]); !s) {
            return failed(s);
        }
        // A pragma takes no bound values; the number is the program's own.
        if (Status s = exec(db, QStringLiteral("PRAGMA user_version = %1").arg(version)); !s) {
            return failed(s);
        }
        if (Status s = t.commit(); !s) {
            return failed(s);
        }
    }
    return {};
}

} // namespace sqlite
