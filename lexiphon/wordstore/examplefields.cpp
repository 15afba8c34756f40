/*
 * Writes the example-sentence columns of a single word row, matched by position. The constructor
 * builds a transaction object and prepares one UPDATE on the word database, and write runs it for
 * each record. splitExample cuts a sample at its first double-byte character.
 */
#include "lexiphon/wordstore/examplefields.h"

#include "platform/textcodec/textcodec.h"

#include <QVariant>

ExampleFieldWriter::ExampleFieldWriter(WordDb& db)
    : transaction_(db.database()),
      update_(db.database(), QStringLiteral("UPDATE word SET sample=?, samplesound=?, "
                                            "starttime=?, endtime=?, matchclass=? WHERE pos=?")) {}

Status ExampleFieldWriter::write(const WordRecord& r) {
    // A null text would be stored as NULL; the text columns hold "".
    auto text = [](const QString& s) { return s.isNull() ? QStringLiteral("") : s; };
    const Status done = update_.run(
        {text(r.sample), text(r.samplesound), r.starttime, r.endtime, r.matchclass, r.pos});
    // An UPDATE that matches no row still succeeds in SQL, so zero affected rows is reported as a
    // failure naming the position.
    if (done && update_.query().numRowsAffected() == 0) {
        return Failure{QStringLiteral("No word is stored at position %1").arg(r.pos)};
    }
    return done;
}

ExampleParts splitExample(const QString& sample) {
    for (qsizetype i = 0; i < sample.size(); ++i) {
        if (textcodec::isDoubleByte(sample.at(i))) {
            // "Good. 好" splits into "Good. " and "好". A text that starts with a double-byte
            // character stays whole in the first part, with the second part empty.
            return i > 0 ? ExampleParts{sample.left(i), sample.mid(i)} : ExampleParts{sample, {}};
        }
    }
    return {sample, {}};
}
