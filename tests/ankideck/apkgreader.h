#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// An Anki package read back as an importer sees it: the zip's entries, the
// collection's tables and the media map.
struct ApkgNote {
    qint64 id = 0;
    QString guid;
    qint64 mid = 0;
    QStringList fields;
    QString sfld;
    qint64 csum = 0;
};

struct ApkgCard {
    qint64 nid = 0;
    qint64 did = 0;
    int ord = 0;
    qint64 due = 0;
};

struct ApkgContents {
    QString error; // empty when the package could be read
    QStringList entryNames;
    QMap<QString, QByteArray> entries;
    int ver = 0;
    QJsonObject models;
    QJsonObject decks;
    QJsonObject media; // the media map
    QList<ApkgNote> notes;
    QList<ApkgCard> cards;
    QStringList tables;

    // The bytes of the media file of the name, through the media map.
    QByteArray mediaFile(const QString& name) const;
};

// Reads the package with libzip; the collection is opened from a copy in scratch.
ApkgContents readApkg(const QString& path, const QString& scratch);
