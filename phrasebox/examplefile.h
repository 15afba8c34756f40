#pragma once

#include "lexiphon/examples/sampledb.h"
#include "platform/result/result.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace phrasebox {

// A line of an example file that gives no example.
struct BadLine {
    int line = 0;
    QString text;
};

// The dictionary examples of a TSV or CSV file: headword, sentence, sound file
// (relative to the root folder). Tab-separated when the first line holds a
// tab, else comma-separated with double quotes around a field that holds a
// comma or a quote. GBK or UTF-8, any line ending; a first line naming the
// columns (word or headword, ...) and empty lines are skipped.
struct ExampleFile {
    QList<LongmanSentence> rows;
    QList<BadLine> bad; // too few fields, or no headword or sentence
};
Result<ExampleFile> readExampleFile(const QString& path);

// What an import stored and what it reports.
struct ExampleImport {
    int stored = 0;
    int duplicates = 0;     // already in longman: not stored twice
    QStringList missing;    // sound files not found under the root folder
    bool rootSet = true;    // false: no root folder, the files were not looked for
    bool cancelled = false; // nothing was stored
};

// Told the rows done so far; false cancels.
using ImportProgress = std::function<bool(int done, int total)>;

// Stores the rows in longman in one transaction (a cancelled or failed import
// stores none). A row whose sound file is missing under root is reported,
// and left out when checkFiles is set. Without a root folder no file can be
// looked for: with checkFiles that fails, without it the rows are stored.
Result<ExampleImport> importExamples(const QSqlDatabase& db, const QList<LongmanSentence>& rows,
                                     const QString& root, bool checkFiles,
                                     const ImportProgress& progress = {});

} // namespace phrasebox
