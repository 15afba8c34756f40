/*
 * Reads a TSV or CSV file of dictionary examples into good rows and numbered bad lines, then
 * stores the rows in the longman table. readExampleFile chooses the separator once, from the first
 * line. importExamples works inside one immediate transaction, looking each row up with a reused
 * SELECT before inserting it, so repeats are counted rather than stored. Every early return comes
 * before the commit.
 */
#include "phrasebox/examplefile.h"

#include "platform/sqlite/sqlite.h"
#include "platform/textcodec/textcodec.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSqlQuery>
#include <QVariant>

namespace phrasebox {

namespace {

// Messages are English; a window may install their Chinese (ChineseMessages).
QString tr(const char* text) {
    // The English text is the lookup key under the context "phrasebox" and comes back unchanged
    // when no translation is installed.
    return QCoreApplication::translate("phrasebox", text);
}

// The fields of one CSV line: a field in double quotes may hold commas, and
// "" inside it is one quote.
QStringList csvFields(const QString& line) {
    // Trace of a,"b,""c""": "a" ends at the comma. The quoted part keeps its comma and turns each
    // "" into one quote, giving the fields a and b,"c". A quote inside an unquoted field also
    // switches quoting on, and an unclosed quote runs to the line's end.
    QStringList fields;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted) {
            if (c == QLatin1Char('"') && i + 1 < line.size() && line[i + 1] == QLatin1Char('"')) {
                field += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            fields << field;
            field.clear();
        } else {
            field += c;
        }
    }
    // The last field is always added, so n commas give n + 1 fields and an empty line gives one
    // empty field.
    return fields << field;
}

bool isHeading(const QStringList& fields) {
    // value(0) is empty when there are no fields; the match ignores case and surrounding spaces.
    const QString first = fields.value(0).trimmed().toLower();
    return first == QLatin1String("word") || first == QLatin1String("headword");
}

// Whether longman holds the row already.
Result<bool> stored(sqlite::Statement& find, const LongmanSentence& row) {
    // Binds the three values into the reused statement; the row is known when the query yields any
    // row.
    if (Status s = find.run({row.word, row.sentence, row.soundfile}); !s) {
        return Failure{s.error()};
    }
    return find.query().next();
}

} // namespace

Result<ExampleFile> readExampleFile(const QString& path) {
    QString text;
    if (!textcodec::readTextFile(path, &text)) {
        return Failure{tr("Cannot read %1").arg(path)};
    }
    const QStringList lines = textcodec::splitLines(text);
    // Decided once: in a comma file, a later line holding tabs is still split on commas.
    const bool tabs = lines.value(0).contains(QLatin1Char('\t'));
    ExampleFile file;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        if (line.trimmed().isEmpty()) {
            continue;
        }
        const QStringList fields = tabs ? line.split(QLatin1Char('\t')) : csvFields(line);
        // Only index 0 can be a heading. After a blank first line, a heading line is read as data,
        // and commas are assumed because the blank line held no tab.
        if (i == 0 && isHeading(fields)) {
            continue;
        }
        const LongmanSentence row{fields.value(0).trimmed(), fields.value(1).trimmed(),
                                  fields.value(2).trimmed()};
        // Fields beyond the third are ignored. Bad lines are numbered from 1.
        if (fields.size() < 3 || row.word.isEmpty() || row.sentence.isEmpty()) {
            file.bad.append({static_cast<int>(i + 1), line});
            continue;
        }
        file.rows.append(row);
    }
    return file;
}

Result<ExampleImport> importExamples(const QSqlDatabase& db, const QList<LongmanSentence>& rows,
                                     const QString& root, bool checkFiles,
                                     const ImportProgress& progress) {
    ExampleImport done;
    done.rootSet = !root.isEmpty();
    if (checkFiles && !done.rootSet) {
        return Failure{tr("No root folder is set: the sound files cannot be checked")};
    }
    // The immediate lock takes the write lock at once, so no other writer changes longman between
    // a lookup and its insert.
    sqlite::Transaction t(db, sqlite::Transaction::Lock::Immediate);
    if (!t.begun()) {
        return Failure{t.begun().error()};
    }
    sqlite::Statement find(db, QStringLiteral("SELECT 1 FROM longman WHERE word=? AND "
                                              "sentence=? AND soundfile=?"));
    sqlite::Statement insert(db, QStringLiteral("INSERT INTO longman (word, sentence, soundfile) "
                                                "VALUES (?, ?, ?)"));
    const auto total = static_cast<int>(rows.size());
    for (int i = 0; i < total; ++i) {
        // Reports before each row, with the rows done so far. Cancelling returns a fresh result
        // that keeps only rootSet, so the counts gathered so far are dropped.
        if (progress && !progress(i, total)) {
            ExampleImport cancelled;
            cancelled.rootSet = done.rootSet;
            cancelled.cancelled = true;
            return cancelled;
        }
        const LongmanSentence& row = rows[i];
        // Rows inserted earlier in this transaction are visible to the lookup, so a line repeated
        // within the file counts as a duplicate.
        const Result<bool> known = stored(find, row);
        if (!known) {
            return Failure{known.error()};
        }
        if (*known) {
            ++done.duplicates;
            continue;
        }
        // Files are looked for only under a set root. Without checkFiles a missing file is
        // reported and its row is still stored.
        const bool missing =
            done.rootSet && !QFileInfo(examples::soundPathIn(root, row.soundfile)).isFile();
        if (missing) {
            done.missing << row.soundfile;
            if (checkFiles) {
                continue;
            }
        }
        if (Status s = insert.run({row.word, row.sentence, row.soundfile}); !s) {
            return Failure{s.error()};
        }
        ++done.stored;
    }
    // The final report shows total of total; its return value is not used, so it cannot cancel the
    // commit.
    if (progress) {
        progress(total, total);
    }
    if (Status committed = t.commit(); !committed) {
        return Failure{committed.error()};
    }
    return done;
}

} // namespace phrasebox
