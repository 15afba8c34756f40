#pragma once

#include "lexiphon/examples/sampledb.h"
#include "platform/sqlite/sqlite.h"

#include <QList>
#include <QPair>
#include <QString>
#include <gtest/gtest.h>

// A lesson of the example database as a test writes it.
struct LessonRow {
    int id;
    const char* name;
    int NoSearch;
};

// Writes a sample.db at path holding the given lessons (and no sentences).
inline void makeLessonTable(const QString& path, const QList<LessonRow>& lessons) {
    sqlite::Connection maker(QStringLiteral("lessonmaker"));
    ASSERT_TRUE(maker.open(path));
    const QSqlDatabase db = maker.database();
    ASSERT_TRUE(examples::createSampleSchema(db));
    sqlite::Statement insert(db, QStringLiteral("INSERT INTO book (id, name, NoSearch) "
                                                "VALUES (?, ?, ?)"));
    for (const LessonRow& l : lessons) {
        ASSERT_TRUE(insert.run({l.id, QString::fromUtf8(l.name), l.NoSearch}));
    }
}

// Runs statements on the file from a connection of its own, as another
// program would.
inline void changeLessonTable(const QString& path, const QStringList& statements) {
    sqlite::Connection other(QStringLiteral("lessonchanger"));
    ASSERT_TRUE(other.open(path));
    ASSERT_TRUE(sqlite::execAll(other.database(), statements));
}

// (id, NoSearch) of every lesson as stored, in table order.
inline QList<QPair<int, int>> storedSwitches(const QString& path) {
    QList<QPair<int, int>> out;
    sqlite::Connection reader(QStringLiteral("lessonreader"));
    if (!reader.open(path, {.readOnly = true})) {
        return out;
    }
    Result<QSqlQuery> q = sqlite::query(
        reader.database(), QStringLiteral("SELECT id, NoSearch FROM book ORDER BY rowid"));
    while (q && q->next()) {
        out.append({q->value(0).toInt(), q->value(1).toInt()});
    }
    return out;
}
