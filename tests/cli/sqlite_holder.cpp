// Holds a word database the way another process can, for the data-safety
// tests of the command line:
//   sqlite_holder hot PATH    begins a transaction and changes rows until its
//                             journal is on disk, prints "ready", then waits
//                             (to be killed in the middle of it)
//   sqlite_holder lock PATH   takes the write lock (others may still read),
//                             prints "ready", then waits
#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>
#include <QVariant>
#include <cstdio>

namespace {

bool run(QSqlQuery& q, const QString& sql, const QVariantList& values = {}) {
    q.prepare(sql);
    for (const QVariant& v : values) {
        q.addBindValue(v);
    }
    return q.exec();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: sqlite_holder hot|lock PATH\n");
        return 2;
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    db.setDatabaseName(args[2]);
    if (!db.open()) {
        return 1;
    }
    QSqlQuery q(db);
    if (args[1] == QLatin1String("hot")) {
        // A small cache makes SQLite write changed pages to the file before
        // the commit, with their old contents in the journal.
        bool ok = run(q, QStringLiteral("PRAGMA cache_size=2")) && run(q, QStringLiteral("BEGIN"));
        ok = ok && run(q, QStringLiteral("UPDATE word SET mean='changed'"));
        const QString filler(2000, QLatin1Char('x'));
        for (int i = 0; ok && i < 500; ++i) {
            ok = run(q, QStringLiteral("INSERT INTO word (id, word, mean) VALUES (?, ?, ?)"),
                     {90000 + i, QStringLiteral("uncommitted"), filler});
        }
        if (!ok) {
            return 1;
        }
    } else if (!run(q, QStringLiteral("BEGIN IMMEDIATE"))) {
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    QThread::sleep(600);
    return 0;
}
