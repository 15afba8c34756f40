#include "lexiphon/examples/sampledb.h"

#include "lexiphon/settings/settings.h"
#include "platform/folders/folders.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

namespace {

// One trailing "/" is dropped from a folder text; "/" itself stays.
QString withoutTrailingSlash(QString folder) {
    if (folder.size() > 1 && folder.endsWith(QLatin1Char('/'))) {
        folder.chop(1);
    }
    return folder;
}

QString rootOf(const QString& maindir) {
    if (maindir.isEmpty() || maindir.endsWith(QLatin1Char('/'))) {
        return maindir;
    }
    return maindir + QLatin1Char('/');
}

QVariant field(const QSqlQuery& q, const char* name) {
    return q.value(q.record().indexOf(QLatin1String(name)));
}

LongmanSentence longmanRow(const QSqlQuery& q) {
    return {field(q, "word").toString(), field(q, "sentence").toString(),
            field(q, "soundfile").toString()};
}

NceSentence nceRow(const QSqlQuery& q) {
    return {field(q, "sentence").toString(), field(q, "file").toString(),
            field(q, "starttime").toDouble(), field(q, "endtime").toDouble(),
            field(q, "book").toInt()};
}

Lesson lessonRow(const QSqlQuery& q) {
    return {field(q, "id").toInt(), field(q, "name").toString(), field(q, "NoSearch").toInt()};
}

// Runs one statement with bound values and converts every row, in order.
template <typename RowOf>
auto selectRows(const QString& connection, const QString& sql, const QVariantList& values,
                RowOf rowOf, QString* error) {
    QList<decltype(rowOf(std::declval<const QSqlQuery&>()))> out;
    QSqlQuery q(QSqlDatabase::database(connection, false));
    q.setForwardOnly(true);
    q.prepare(sql);
    for (const QVariant& v : values) {
        q.addBindValue(v);
    }
    if (!q.exec()) {
        *error = q.lastError().text();
        return out;
    }
    while (q.next()) {
        out.append(rowOf(q));
    }
    return out;
}

} // namespace

SampleDb::SampleDb(QString connectionName) : connection_(std::move(connectionName)) {}

SampleDb::~SampleDb() {
    if (QSqlDatabase::contains(connection_)) {
        {
            QSqlDatabase db = QSqlDatabase::database(connection_, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(connection_);
    }
}

bool SampleDb::open(const QString& programFolder, Settings& settings) {
    ready_ = false;
    const QString path = folders::joinPath(programFolder, QStringLiteral("sample.db"));
    if (!QFileInfo(path).isFile()) {
        return false; // an optional file: its absence is not reported
    }
    QSqlDatabase db = QSqlDatabase::contains(connection_)
                          ? QSqlDatabase::database(connection_, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
    db.setDatabaseName(path);
    QSqlQuery probe(db);
    if (!db.open() || !probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"))) {
        lastError_ =
            probe.lastError().text().isEmpty() ? db.lastError().text() : probe.lastError().text();
        probe = QSqlQuery();
        db.close();
        return false;
    }
    ready_ = true;
    readRoot();
    settings.maindir = maindir_;
    buildBookFilter();
    return true;
}

void SampleDb::readRoot() {
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    maindir_.clear();
    if (q.exec(QStringLiteral("SELECT maindir FROM maindir ORDER BY rowid LIMIT 1")) && q.next()) {
        maindir_ = q.value(0).toString();
    }
    sampleRoot_ = rootOf(maindir_);
}

void SampleDb::buildBookFilter() {
    bookFilter_ = LessonFilter{};
    const QList<Lesson> lessons = books();
    if (lessons.isEmpty()) {
        return;
    }
    bookFilter_.allLessons = false;
    for (const Lesson& l : lessons) {
        if (l.NoSearch == 0) {
            bookFilter_.books.append(l.id);
        }
    }
}

QString SampleDb::soundPath(const QString& soundfile) const {
    if (sampleRoot_.isEmpty()) {
        return {};
    }
    QString relative = soundfile;
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return sampleRoot_ + relative;
}

bool SampleDb::setRootFolder(const QString& folder) {
    if (!ready_) {
        return false;
    }
    const QString dir = withoutTrailingSlash(folder);
    if (dir.isEmpty() || !folders::folderexists(dir)) {
        return false;
    }
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    q.prepare(QStringLiteral("UPDATE maindir SET maindir=?"));
    q.addBindValue(dir);
    bool ok = q.exec();
    if (ok && q.numRowsAffected() == 0) {
        q.prepare(QStringLiteral("INSERT INTO maindir (maindir) VALUES (?)"));
        q.addBindValue(dir);
        ok = q.exec();
    }
    if (!ok) {
        lastError_ = q.lastError().text();
        return false;
    }
    maindir_ = dir;
    sampleRoot_ = rootOf(dir);
    return true;
}

QList<LongmanSentence> SampleDb::longman(const QString& word) {
    if (!ready_) {
        return {};
    }
    return selectRows(connection_,
                      QStringLiteral("SELECT * FROM longman WHERE word=? COLLATE NOCASE "
                                     "ORDER BY rowid"),
                      {word}, longmanRow, &lastError_);
}

QList<NceSentence> SampleDb::nce() {
    if (!ready_) {
        return {};
    }
    if (bookFilter_.allLessons) {
        return selectRows(connection_, QStringLiteral("SELECT * FROM nce ORDER BY rowid"), {},
                          nceRow, &lastError_);
    }
    if (bookFilter_.books.isEmpty()) {
        return {}; // every lesson switched off: nothing to search
    }
    const QStringList marks(bookFilter_.books.size(), QStringLiteral("?"));
    QVariantList ids;
    for (int id : bookFilter_.books) {
        ids << id;
    }
    return selectRows(connection_,
                      QStringLiteral("SELECT * FROM nce WHERE book IN (%1) ORDER BY rowid")
                          .arg(marks.join(QLatin1Char(','))),
                      ids, nceRow, &lastError_);
}

QList<Lesson> SampleDb::books() {
    if (!ready_) {
        return {};
    }
    return selectRows(connection_, QStringLiteral("SELECT * FROM book ORDER BY rowid"), {},
                      lessonRow, &lastError_);
}

std::optional<Lesson> SampleDb::book(int id) {
    if (!ready_) {
        return std::nullopt;
    }
    const QList<Lesson> found =
        selectRows(connection_, QStringLiteral("SELECT * FROM book WHERE id=? ORDER BY rowid"),
                   {id}, lessonRow, &lastError_);
    return found.isEmpty() ? std::nullopt : std::optional<Lesson>(found.first());
}

bool SampleDb::setNoSearch(int id, bool noSearch) {
    if (!ready_) {
        return false;
    }
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    q.prepare(QStringLiteral("UPDATE book SET NoSearch=? WHERE id=?"));
    q.addBindValue(noSearch ? 1 : 0);
    q.addBindValue(id);
    return q.exec() && q.numRowsAffected() > 0;
}
