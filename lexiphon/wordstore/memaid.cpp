#include "lexiphon/wordstore/memaid.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

MemAidDb::MemAidDb(QString connectionName) : connection_(std::move(connectionName)) {}

MemAidDb::~MemAidDb() {
    if (QSqlDatabase::contains(connection_)) {
        QSqlDatabase::database(connection_, false).close();
        QSqlDatabase::removeDatabase(connection_);
    }
}

bool MemAidDb::open(const QString& path) {
    ready_ = false;
    if (!QFileInfo(path).isFile()) {
        return false;
    }
    QSqlDatabase db = QSqlDatabase::contains(connection_)
                          ? QSqlDatabase::database(connection_, false)
                          : QSqlDatabase::addDatabase("QSQLITE", connection_);
    db.setDatabaseName(path);
    db.setConnectOptions("QSQLITE_OPEN_READONLY");
    if (!db.open()) {
        return false;
    }
    QSqlQuery probe(db);
    ready_ = probe.exec("SELECT count(*) FROM MemWord");
    return ready_;
}

MemAidEntry MemAidDb::lookupmemaid(const QString& word, bool wantRoot) const {
    MemAidEntry e;
    if (!ready_) {
        return e;
    }
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    QSqlQuery q(db);
    q.prepare("SELECT Memorization, RootNo FROM MemWord WHERE word=?");
    q.addBindValue(word.trimmed());
    if (!q.exec() || !q.next()) {
        return e;
    }
    e.found = true;
    e.memorization = q.value(0).toString();
    e.rootno = q.value(1).toInt();
    if (!wantRoot) {
        return e;
    }
    QSqlQuery r(db);
    // SQLite matches column names without regard to case (Rootno, RootNo, ROOTNO).
    r.prepare("SELECT Root, RootChinese FROM MemRoot WHERE Rootno=?");
    r.addBindValue(e.rootno);
    if (r.exec() && r.next()) {
        e.rootfound = true;
        e.root = r.value(0).toString();
        e.rootchinese = r.value(1).toString();
    }
    return e;
}

QString MemAidDb::memaidtext(const QString& word, bool memAid, bool memRoot) const {
    if ((!memAid && !memRoot) || !ready_) {
        return QString();
    }
    const MemAidEntry e = lookupmemaid(word, memRoot);
    if (!e.found) {
        return QString();
    }
    QString text;
    if (memAid) {
        text = QStringLiteral("【助记】") + e.memorization + QStringLiteral("\r\n");
    }
    if (memRoot && e.rootfound) {
        text += QStringLiteral("【词根】(") + e.root + QStringLiteral(")") + e.rootchinese;
    }
    return text;
}
