/*
 * Reads a package zip back for tests into an ApkgContents. readApkg first loads every zip entry
 * into memory with readZip, then parses the "media" entry as JSON. It then writes the
 * "collection.anki2" entry to a file under scratch and reads that file as an SQLite database with
 * readCollection. Each step stops at its first failure and leaves a message in error, keeping the
 * fields filled so far. mediaFile then finds files through the parsed media map.
 */
#include "tests/ankideck/apkgreader.h"

#include "platform/sqlite/sqlite.h"

#include <QFile>
#include <QJsonDocument>
#include <QVariant>
#include <zip.h>

// Scans the media map, in its key order, for the first key whose value is the name, and returns
// the zip entry stored under that key. With no such key, or no entry by that key, the result is an
// empty array.
QByteArray ApkgContents::mediaFile(const QString& name) const {
    for (auto it = media.begin(); it != media.end(); ++it) {
        if (it.value().toString() == name) {
            return entries.value(it.key());
        }
    }
    return {};
}

namespace {

// Counts and reads go by entry index. A failed stat or a short read discards the archive and
// returns a message, leaving out with the entries read before it.
QString readZip(const QString& path, ApkgContents& out) {
    int error = 0;
    zip_t* archive =
        zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!archive) {
        return QStringLiteral("cannot open the zip (libzip error %1)").arg(error);
    }
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat) != 0) {
            zip_discard(archive);
            return QStringLiteral("cannot read entry %1").arg(i);
        }
        zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
        // The buffer is sized from the stat. A file that cannot be opened counts as a read of -1,
        // so it fails the size check below just like a short read.
        QByteArray bytes(static_cast<qsizetype>(stat.size), '\0');
        const zip_int64_t read =
            file ? zip_fread(file, bytes.data(), static_cast<zip_uint64_t>(bytes.size())) : -1;
        if (file) {
            zip_fclose(file);
        }
        if (read != static_cast<zip_int64_t>(bytes.size())) {
            zip_discard(archive);
            return QStringLiteral("cannot read %1").arg(QString::fromUtf8(stat.name));
        }
        const QString name = QString::fromUtf8(stat.name);
        // entryNames keeps the zip's order, while entries is keyed by name.
        out.entryNames.append(name);
        out.entries.insert(name, bytes);
    }
    zip_discard(archive);
    return {};
}

QString readCollection(const QString& file, ApkgContents& out) {
    sqlite::Connection connection(QStringLiteral("apkgreader"));
    // Opened read-only, so reading never writes to the scratch copy.
    if (const Status opened = connection.open(file, {.readOnly = true}); !opened) {
        return opened.error();
    }
    const QSqlDatabase db = connection.database();
    auto rows = [&](const QString& sql) { return sqlite::query(db, sql); };
    {
        Result<QSqlQuery> col = rows(QStringLiteral("SELECT ver, models, decks FROM col"));
        // A missing col table and an empty one both give the same message.
        if (!col || !col->next()) {
            return QStringLiteral("no col row");
        }
        out.ver = col->value(0).toInt();
        out.models = QJsonDocument::fromJson(col->value(1).toByteArray()).object();
        out.decks = QJsonDocument::fromJson(col->value(2).toByteArray()).object();
    }
    {
        Result<QSqlQuery> notes =
            rows(QStringLiteral("SELECT id, guid, mid, flds, sfld, csum FROM notes ORDER BY id"));
        if (!notes) {
            return notes.error();
        }
        while (notes->next()) {
            out.notes.append({notes->value(0).toLongLong(), notes->value(1).toString(),
                              notes->value(2).toLongLong(),
                              notes->value(3).toString().split(QChar(0x1f)),
                              notes->value(4).toString(), notes->value(5).toLongLong()});
        }
    }
    {
        Result<QSqlQuery> cards =
            rows(QStringLiteral("SELECT nid, did, ord, due FROM cards ORDER BY due, ord"));
        if (!cards) {
            return cards.error();
        }
        while (cards->next()) {
            out.cards.append({cards->value(0).toLongLong(), cards->value(1).toLongLong(),
                              cards->value(2).toInt(), cards->value(3).toLongLong()});
        }
    }
    Result<QSqlQuery> tables = rows(QStringLiteral(
        "SELECT name FROM sqlite_master WHERE type IN ('table','index') ORDER BY name"));
    // A failed query here is not an error and just leaves tables empty. Tables and indexes share
    // one list sorted by name.
    while (tables && tables->next()) {
        out.tables.append(tables->value(0).toString());
    }
    return {};
}

} // namespace

ApkgContents readApkg(const QString& path, const QString& scratch) {
    ApkgContents out;
    out.error = readZip(path, out);
    if (!out.error.isEmpty()) {
        return out;
    }
    out.media = QJsonDocument::fromJson(out.entries.value(QStringLiteral("media"))).object();
    // The copy has a fixed name in scratch. Any old copy is removed first, so a previous run's
    // file is never read.
    const QString copy = scratch + QStringLiteral("/collection-read.anki2");
    QFile::remove(copy);
    QFile file(copy);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(out.entries.value(QStringLiteral("collection.anki2"))) < 0) {
        out.error = QStringLiteral("cannot copy the collection");
        return out;
    }
    // Closed before reading, so all bytes are flushed to disk before SQLite opens the file.
    file.close();
    out.error = readCollection(copy, out);
    return out;
}
