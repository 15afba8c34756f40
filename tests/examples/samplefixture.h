#pragma once

#include "platform/result/result.h"

#include <QList>
#include <QString>
#include <QVariantList>

// The rows of a sample.db made by a test, each a list of column values:
// longman (word, sentence, soundfile), nce (sentence, file, starttime,
// endtime, book), book (id, name, NoSearch).
struct SampleRows {
    QList<QVariantList> longman;
    QList<QVariantList> nce;
    QList<QVariantList> books;
    QString maindir;
};

// Writes sample.db with the tables of the example manager and these rows.
Status writeSampleDb(const QString& path, const SampleRows& rows);
