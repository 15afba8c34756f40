#include "lexiphon/wordstore/exportlist.h"

#include "platform/folders/outputfile.h"
#include "platform/textcodec/textcodec.h"

#include <QFile>

Status exportWordList(const QList<WordRecord>& rows, const QString& path) {
    const Result<folders::OutputTarget> target = folders::outputTarget(path);
    if (!target) {
        return Failure{target.error()};
    }
    // The lines are appended to what the file holds; the whole file is then
    // replaced at once, so a failed write leaves it as it was. A FIFO or
    // device takes the lines alone.
    QByteArray kept;
    if (QFile old(target->file); !target->inPlace && old.exists()) {
        if (!old.open(QIODevice::ReadOnly)) {
            return Failure{old.errorString()};
        }
        kept = old.readAll();
    }
    QString text;
    for (const WordRecord& r : rows) {
        text += r.word + QLatin1Char('=') + r.mean + QStringLiteral("\r\n");
    }
    return folders::writeOutput(path, kept + textcodec::toGbk(text));
}
