#include "lexiphon/ankideck/ankideck.h"

#include "platform/folders/outputfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <zip.h>

namespace ankideck {

namespace {

QString zipReason(zip_t* archive) {
    return QString::fromLocal8Bit(zip_strerror(archive));
}

// Adds the file at path to the archive as name; MP3 files are stored as they
// are (they do not shrink), the rest deflated. libzip reads the file when the
// archive is closed.
Status addFile(zip_t* archive, const QString& name, const QString& path, bool store) {
    zip_source_t* source = zip_source_file(archive, QFile::encodeName(path).constData(), 0, -1);
    if (!source) {
        return Failure{QStringLiteral("Cannot read ") + path + QStringLiteral(": ") +
                       zipReason(archive)};
    }
    const zip_int64_t index =
        zip_file_add(archive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(source);
        return Failure{QStringLiteral("Cannot add ") + name + QStringLiteral(": ") +
                       zipReason(archive)};
    }
    if (zip_set_file_compression(archive, static_cast<zip_uint64_t>(index),
                                 store ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0) != 0) {
        return Failure{QStringLiteral("Cannot add ") + name + QStringLiteral(": ") +
                       zipReason(archive)};
    }
    return Status::success();
}

// The zip of the collection, the media map and the media files, at path;
// a failure says why without naming path.
Status writeZip(const QString& path, const QString& collection, const QByteArray& mediaMap,
                const QList<MediaFile>& media) {
    int error = 0;
    zip_t* archive =
        zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive) {
        zip_error_t reason;
        zip_error_init_with_code(&reason, error);
        const QString text = QString::fromLocal8Bit(zip_error_strerror(&reason));
        zip_error_fini(&reason);
        return Failure{text};
    }
    auto discard = [archive](const Status& failure) {
        zip_discard(archive);
        return failure;
    };
    if (const Status added =
            addFile(archive, QStringLiteral("collection.anki2"), collection, false);
        !added) {
        return discard(added);
    }
    // The map's bytes live until the archive is closed.
    zip_source_t* map = zip_source_buffer(archive, mediaMap.constData(),
                                          static_cast<zip_uint64_t>(mediaMap.size()), 0);
    if (!map || zip_file_add(archive, "media", map, ZIP_FL_ENC_UTF_8) < 0) {
        if (map) {
            zip_source_free(map);
        }
        return discard(Failure{QStringLiteral("Cannot add the media map: ") + zipReason(archive)});
    }
    for (qsizetype i = 0; i < media.size(); ++i) {
        if (const Status added = addFile(archive, QString::number(i), media.at(i).path, true);
            !added) {
            return discard(added);
        }
    }
    if (zip_close(archive) != 0) {
        const Status failed = Failure{zipReason(archive)};
        zip_discard(archive);
        return failed;
    }
    return Status::success();
}

} // namespace

Status writePackage(const Deck& deck, const QString& path) {
    const auto notWritten = [&path](const QString& why) {
        return Failure{QStringLiteral("Cannot write ") + path + QStringLiteral(": ") + why};
    };
    const Result<folders::OutputTarget> target = folders::outputTarget(path);
    if (!target) {
        return notWritten(target.error());
    }
    const QString folder = QFileInfo(target->file).absolutePath();
    if (!QFileInfo(folder).isDir()) {
        return notWritten(QString::fromLocal8Bit(std::strerror(ENOENT)));
    }
    QTemporaryDir scratch;
    if (!scratch.isValid()) {
        return Failure{QStringLiteral("Cannot make a temporary folder: ") + scratch.errorString()};
    }
    // libzip reads the media only when it writes the zip, and then does not
    // say which file failed.
    for (const MediaFile& file : deck.media) {
        QFile in(file.path);
        if (!in.open(QIODevice::ReadOnly)) {
            return Failure{QStringLiteral("Cannot read ") + file.path + QStringLiteral(": ") +
                           in.errorString()};
        }
    }
    const QString collection = scratch.filePath(QStringLiteral("collection.anki2"));
    if (const Status written = writeCollection(deck, collection); !written) {
        return Failure{QStringLiteral("Cannot write the collection: ") + written.error()};
    }
    QJsonObject map;
    for (qsizetype i = 0; i < deck.media.size(); ++i) {
        map.insert(QString::number(i), deck.media.at(i).name);
    }
    const QByteArray mediaMap = QJsonDocument(map).toJson(QJsonDocument::Compact);
    // A name of this process beside the file replaced, so a reader sees the
    // old package or the new one; a FIFO or device gets the bytes copied.
    const QString temporary =
        target->inPlace
            ? scratch.filePath(QStringLiteral("package.apkg"))
            : QDir(folder).filePath(
                  QStringLiteral(".~lexiphon-%1.apkg").arg(QCoreApplication::applicationPid()));
    if (const Status zipped = writeZip(temporary, collection, mediaMap, deck.media); !zipped) {
        QFile::remove(temporary);
        return notWritten(zipped.error());
    }
    if (const Status placed = folders::placeOutput(temporary, path); !placed) {
        QFile::remove(temporary);
        return notWritten(placed.error());
    }
    return Status::success();
}

} // namespace ankideck
