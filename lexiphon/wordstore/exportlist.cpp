#include "lexiphon/wordstore/exportlist.h"

#include "platform/textcodec/textcodec.h"

#include <QFile>

Status exportWordList(WordDb& db, ListQuery order, const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        return Failure{file.errorString()};
    }
    QString text;
    for (const WordRecord& r : db.rows(order)) {
        text += r.word + QLatin1Char('=') + r.mean + QStringLiteral("\r\n");
    }
    const QByteArray bytes = textcodec::toGbk(text);
    if (file.write(bytes) != bytes.size()) {
        return Failure{file.errorString()};
    }
    return Status::success();
}
