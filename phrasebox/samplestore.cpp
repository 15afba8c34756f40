/*
 * Keeps sample.db, the example database: lessons in the table book and sentences in nce, each
 * naming its lesson by its book column. SampleStore reaches the file through its one sqlite
 * connection; open creates the file whole when it is missing and brings it to the current schema,
 * and every other method works through that connection's database(). Adding and deleting a lesson
 * each run in one immediate transaction, and a change meant for a single row fails, with a message
 * of its own, when no row matched.
 */
#include "phrasebox/samplestore.h"

#include "platform/encoder/audiolength.h"
#include "platform/folders/folders.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryFile>
#include <QVariant>

namespace phrasebox {

namespace {

// Messages are English; a window may install their Chinese (ChineseMessages).
QString tr(const char* text) {
    return QCoreApplication::translate("phrasebox", text);
}

QString noLesson(int id) {
    return tr("No lesson is numbered %1").arg(id);
}

// sentenceRow reads these by position 0 to 5, and search adds the lesson name as column 6.
const char* const kSentenceColumns = "nce.rowid, sentence, file, starttime, endtime, book";

StoredSentence sentenceRow(const QSqlQuery& q) {
    return {q.value(0).toLongLong(),
            {q.value(1).toString(), q.value(2).toString(), q.value(3).toDouble(),
             q.value(4).toDouble(), q.value(5).toInt()}};
}

// A change that must find its row.
Status changeOne(const QSqlDatabase& db, const QString& sql, const QVariantList& values,
                 const QString& missing) {
    Result<QSqlQuery> q = sqlite::query(db, sql, values);
    if (!q) {
        return Failure{q.error()};
    }
    // No affected row means nothing matched: deleting rowid 42 a second time gives the missing
    // message.
    return q->numRowsAffected() > 0 ? Status::success() : Status(Failure{missing});
}

// A new sample.db is made whole under a name of its own and then takes its
// name: no one ever finds it empty or half made (an empty sample.db is no
// example database). One that appeared meanwhile is kept, and opened.
Status createSampleFile(const QString& path, const QString& connectionName) {
    // The random name sits beside sample.db, so the rename stays within one folder.
    QTemporaryFile made(path + QStringLiteral(".XXXXXX"));
    // The file has to outlive close(), since the connection below fills it under its name.
    made.setAutoRemove(false);
    if (!made.open()) {
        return Failure{tr("Cannot create %1: %2").arg(path, made.errorString())};
    }
    const QString madePath = made.fileName();
    made.close();
    Status filled = Status::success();
    {
        // The block closes this connection before the file is renamed.
        sqlite::Connection connection(connectionName + QStringLiteral("-new"));
        filled = connection.open(madePath);
        if (filled) {
            filled = examples::createSampleSchema(connection.database());
        }
    }
    QFile file(madePath);
    // QFile::rename does not overwrite: when sample.db appeared meanwhile the rename fails, the
    // other file is kept and no failure is reported.
    if (filled && !file.rename(path) && !QFileInfo::exists(path)) {
        filled = Failure{tr("Cannot create %1: %2").arg(path, file.errorString())};
    }
    // After a successful rename madePath no longer exists; otherwise the made file is removed
    // here.
    QFile::remove(madePath);
    return filled;
}

// The recording's length, when it can be read, bounds the times of its sentences.
Status withinRecording(const QString& file, double starttime, double endtime) {
    // When the length cannot be read, no bound is checked.
    const Result<double> length = encoder::recordingSeconds(file);
    // Half a hundredth: times are shown and typed to the hundredth.
    constexpr double kSlack = 0.005;
    // For a 60 s recording: start 60 is refused; end 60.004 passes, 60.006 is refused; end 0
    // always passes.
    if (length && (starttime >= *length || endtime > *length + kSlack)) {
        return Failure{tr("The recording %1 lasts %2 s only").arg(file).arg(*length, 0, 'f', 2)};
    }
    return Status::success();
}

} // namespace

SampleStore::SampleStore(QString connectionName) : connection_(std::move(connectionName)) {}

QString SampleStore::pathIn(const QString& programFolder) {
    return folders::joinPath(programFolder, QStringLiteral("sample.db"));
}

Status SampleStore::open(const QString& path) {
    // Any file already open is closed first, so a failed open leaves the store closed.
    connection_.close();
    if (!QFileInfo::exists(path)) {
        if (Status made = createSampleFile(path, connection_.name()); !made) {
            return made;
        }
    }
    if (Status opened = examples::openSampleFile(connection_, path); !opened) {
        return opened;
    }
    // Also run on an existing file, to bring it to the current schema; on failure the connection
    // closes rather than stay on a file at an unknown schema.
    if (Status migrated = examples::createSampleSchema(database()); !migrated) {
        connection_.close();
        return Failure{tr("Cannot open %1: %2").arg(path, migrated.error())};
    }
    return Status::success();
}

Result<QList<LessonInfo>> SampleStore::lessons() const {
    Result<QSqlQuery> q = sqlite::query(
        database(), QStringLiteral("SELECT id, name, NoSearch, (SELECT count(*) FROM nce WHERE "
                                   "nce.book=book.id) FROM book ORDER BY rowid"));
    if (!q) {
        return Failure{q.error()};
    }
    QList<LessonInfo> out;
    while (q->next()) {
        out.append({q->value(0).toInt(), q->value(1).toString(), q->value(2).toInt(),
                    q->value(3).toInt()});
    }
    return out;
}

Result<QList<StoredSentence>> SampleStore::sentences(int book) const {
    Result<QSqlQuery> q = sqlite::query(
        database(),
        QStringLiteral("SELECT %1 FROM nce WHERE book=? ORDER BY rowid").arg(kSentenceColumns),
        {book});
    if (!q) {
        return Failure{q.error()};
    }
    QList<StoredSentence> out;
    while (q->next()) {
        out.append(sentenceRow(*q));
    }
    return out;
}

Result<int> SampleStore::addLesson(const LessonDraft& draft) {
    const QSqlDatabase db = database();
    // The number is taken and used under the write lock: two managers never share one.
    sqlite::Transaction t(db, sqlite::Transaction::Lock::Immediate);
    if (!t.begun()) {
        return Failure{t.begun().error()};
    }
    Result<QSqlQuery> highest = sqlite::query(db, QStringLiteral("SELECT max(id) FROM book"));
    // max(id) of an empty table is NULL, read as 0, so the first lesson is 1; with ids 3 and 7
    // stored the new one is 8.
    if (!highest || !highest->next()) {
        return Failure{highest ? tr("The lesson table gives no number") : highest.error()};
    }
    const int id = highest->value(0).toInt() + 1;
    if (Status s = sqlite::exec(db,
                                QStringLiteral("INSERT INTO book (id, name, NoSearch) "
                                               "VALUES (?, ?, 0)"),
                                {id, draft.name});
        !s) {
        return Failure{s.error()};
    }
    // Prepared once and run for each sentence; a failing row returns before commit.
    sqlite::Statement insert(db, QStringLiteral("INSERT INTO nce (sentence, file, starttime, "
                                                "endtime, book) VALUES (?, ?, ?, ?, ?)"));
    for (const LessonSentence& s : draft.sentences) {
        if (Status done = insert.run({s.sentence, draft.audio, s.starttime, s.endtime, id});
            !done) {
            return Failure{done.error()};
        }
    }
    if (Status committed = t.commit(); !committed) {
        return Failure{committed.error()};
    }
    return id;
}

Status SampleStore::updateSentence(qint64 rowid, const QString& sentence, double starttime,
                                   double endtime) {
    // Start 5 with end 5 is refused; end 0 means to the end and passes.
    if (starttime < 0 || endtime < 0 || (endtime != 0 && endtime <= starttime)) {
        return Failure{tr("The end must be 0 (to the end) or after the start")};
    }
    Result<QSqlQuery> file =
        sqlite::query(database(), QStringLiteral("SELECT file FROM nce WHERE rowid=?"), {rowid});
    if (!file) {
        return Failure{file.error()};
    }
    // No row means the sentence is gone: the recording check is skipped and changeOne reports it.
    if (file->next()) {
        if (Status within = withinRecording(file->value(0).toString(), starttime, endtime);
            !within) {
            return within;
        }
    }
    return changeOne(database(),
                     QStringLiteral("UPDATE nce SET sentence=?, starttime=?, endtime=? "
                                    "WHERE rowid=?"),
                     {sentence, starttime, endtime, rowid}, tr("The sentence is no longer stored"));
}

Status SampleStore::deleteSentence(qint64 rowid) {
    return changeOne(database(), QStringLiteral("DELETE FROM nce WHERE rowid=?"), {rowid},
                     tr("The sentence is no longer stored"));
}

Status SampleStore::deleteLesson(int id) {
    const QSqlDatabase db = database();
    sqlite::Transaction t(db, sqlite::Transaction::Lock::Immediate);
    if (!t.begun()) {
        return t.begun();
    }
    // The sentences go first; when no lesson has the id, changeOne fails and nothing is committed.
    if (Status s = sqlite::exec(db, QStringLiteral("DELETE FROM nce WHERE book=?"), {id}); !s) {
        return s;
    }
    if (Status s = changeOne(db, QStringLiteral("DELETE FROM book WHERE id=?"), {id}, noLesson(id));
        !s) {
        return s;
    }
    return t.commit();
}

Status SampleStore::setNoSearch(int id, bool noSearch) {
    const Result<bool> changed = examples::writeNoSearch(database(), id, noSearch);
    if (!changed) {
        return Failure{changed.error()};
    }
    // false from writeNoSearch means no lesson row was changed.
    return *changed ? Status::success() : Status(Failure{noLesson(id)});
}

Status SampleStore::renameLesson(int id, const QString& name) {
    // Trimmed before the test, so a name of spaces only is refused.
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) {
        return Failure{tr("A lesson needs a name")};
    }
    return changeOne(database(), QStringLiteral("UPDATE book SET name=? WHERE id=?"), {trimmed, id},
                     noLesson(id));
}

Result<QString> SampleStore::maindir() const {
    return examples::readMaindir(database());
}

Status SampleStore::setRoot(const QString& folder) {
    const std::optional<QString> dir = examples::rootFolder(folder);
    if (!dir) {
        return Failure{tr("No such folder: %1").arg(folder)};
    }
    return examples::writeMaindir(database(), *dir);
}

Result<QList<FoundSentence>> SampleStore::search(const QString& text,
                                                 const examples::MatchOptions& options) const {
    // Every sentence is read and matched here rather than filtered in SQL; LIMIT 1 takes one name
    // even if several book rows share the id.
    Result<QSqlQuery> q = sqlite::query(
        database(), QStringLiteral("SELECT %1, (SELECT name FROM book WHERE book.id=nce.book "
                                   "ORDER BY rowid LIMIT 1) FROM nce ORDER BY nce.rowid")
                        .arg(kSentenceColumns));
    if (!q) {
        return Failure{q.error()};
    }
    // The search text is prepared once; each sentence is upper-cased before it is matched.
    const examples::SearchText searched = examples::searchText(text);
    QList<FoundSentence> out;
    while (q->next()) {
        const StoredSentence s = sentenceRow(*q);
        const examples::Match m =
            examples::searchUpper(s.row.sentence.toUpper(), searched, options);
        if (m.accepted) {
            // Column 6 is the lesson name, empty when no book row has the sentence's book.
            out.append({s, q->value(6).toString(), m.degree});
        }
    }
    return out;
}

} // namespace phrasebox
