#include "lexiphon/wordstore/examplefields.h"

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
    if (done && update_.query().numRowsAffected() == 0) {
        return Failure{QStringLiteral("No word is stored at position %1").arg(r.pos)};
    }
    return done;
}
