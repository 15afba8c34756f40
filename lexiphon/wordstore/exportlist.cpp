#include "lexiphon/wordstore/exportlist.h"

#include "platform/textcodec/textcodec.h"

#include <QFile>

bool exportWordList(WordDb& db, ListQuery order, const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        if (error) {
            *error = file.errorString();
        }
        return false;
    }
    QString text;
    for (const WordRecord& r : db.rows(order)) {
        text += r.word + QLatin1Char('=') + r.mean + QStringLiteral("\r\n");
    }
    const QByteArray bytes = textcodec::toGbk(text);
    if (file.write(bytes) != bytes.size()) {
        if (error) {
            *error = file.errorString();
        }
        return false;
    }
    return true;
}
