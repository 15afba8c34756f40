/*
 * Answers memory-aid lookups from a read-only SQLite file. open checks that the file exists and
 * that its MemWord table can be counted, and records the outcome in ready_; every lookup returns
 * an empty result until that holds. lookupmemaid finds a word's mnemonic and root number, then
 * optionally the root text for that number, and memaidtext joins those parts for display.
 */
#include "lexiphon/wordstore/memaid.h"

#include <QFileInfo>
#include <QSqlQuery>
#include <QVariant>

MemAidDb::MemAidDb(QString connectionName) : connection_(std::move(connectionName)) {}

MemAidDb::~MemAidDb() = default;

bool MemAidDb::open(const QString& path) {
    // Cleared first, so that each early return or failed open leaves lookups disabled.
    ready_ = false;
    if (!QFileInfo(path).isFile()) {
        return false;
    }
    // The count query proves the MemWord table is present and readable; a file without it opens
    // but stays not ready.
    ready_ = connection_.open(path, {.readOnly = true}) &&
             sqlite::exec(connection_.database(), QStringLiteral("SELECT count(*) FROM MemWord"));
    return ready_;
}

MemAidEntry MemAidDb::lookupmemaid(const QString& word, bool wantRoot) const {
    MemAidEntry e;
    if (!ready_) {
        return e;
    }
    const QSqlDatabase db = connection_.database();
    Result<QSqlQuery> q =
        // Any case finds the entry; an entry in the word's own case comes first.
        sqlite::query(db,
                      QStringLiteral("SELECT Memorization, RootNo FROM MemWord "
                                     "WHERE word=? COLLATE NOCASE ORDER BY word=? DESC"),
                      {word.trimmed(), word.trimmed()});
    if (!q || !q->next()) {
        return e;
    }
    e.found = true;
    e.memorization = q->value(0).toString();
    e.rootno = q->value(1).toInt();
    if (!wantRoot) {
        return e;
    }
    // SQLite matches column names without regard to case (Rootno, RootNo, ROOTNO).
    Result<QSqlQuery> r = sqlite::query(
        db, QStringLiteral("SELECT Root, RootChinese FROM MemRoot WHERE Rootno=?"), {e.rootno});
    if (r && r->next()) {
        e.rootfound = true;
        e.root = r->value(0).toString();
        e.rootchinese = r->value(1).toString();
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
        // The mnemonic line ends in CRLF so the root part, when added, starts on its own line;
        // with memAid off the text begins directly with the root part.
        text = QStringLiteral("【助记】") + e.memorization + QStringLiteral("\r\n");
    }
    if (memRoot && e.rootfound) {
        text += QStringLiteral("【词根】(") + e.root + QStringLiteral(")") + e.rootchinese;
    }
    return text;
}
