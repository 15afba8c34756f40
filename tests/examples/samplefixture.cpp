/*
 * Writes a test sample database: it opens a connection at the path, has
 * examples::createSampleSchema make the tables, then fills longman, nce, book and maindir in that
 * order. Each table's rows go through one prepared insert. The first failing step's status is
 * returned, and later tables stay empty.
 */
#include "tests/examples/samplefixture.h"

#include "lexiphon/examples/sampledb.h"
#include "platform/sqlite/sqlite.h"

namespace {

// The statement is prepared once and run once per row, stopping at the first failed insert; an
// empty row list inserts nothing and succeeds.
Status insertAll(const QSqlDatabase& db, const QString& sql, const QList<QVariantList>& rows) {
    sqlite::Statement insert(db, sql);
    for (const QVariantList& row : rows) {
        if (Status inserted = insert.run(row); !inserted) {
            return inserted;
        }
    }
    return Status::success();
}

} // namespace

Status writeSampleDb(const QString& path, const SampleRows& rows) {
    sqlite::Connection maker(QStringLiteral("samplefixture"));
    if (Status opened = maker.open(path); !opened) {
        return opened;
    }
    const QSqlDatabase db = maker.database();
    // An empty maindir gives no row at all rather than one row holding an empty string.
    const QList<QPair<QString, QList<QVariantList>>> tables = {
        {"INSERT INTO longman (word, sentence, soundfile) VALUES (?, ?, ?)", rows.longman},
        {"INSERT INTO nce (sentence, file, starttime, endtime, book) VALUES (?, ?, ?, ?, ?)",
         rows.nce},
        {"INSERT INTO book (id, name, NoSearch) VALUES (?, ?, ?)", rows.books},
        {"INSERT INTO maindir (maindir) VALUES (?)",
         rows.maindir.isEmpty() ? QList<QVariantList>{} : QList<QVariantList>{{rows.maindir}}},
    };
    Status made = examples::createSampleSchema(db);
    for (qsizetype i = 0; made && i < tables.size(); ++i) {
        made = insertAll(db, tables[i].first, tables[i].second);
    }
    return made;
}
