#include "lexiphon/wordstore/exportlist.h"

#include "platform/textcodec/textcodec.h"

#include <QFile>
#include <QSaveFile>

Status exportWordList(const QList<WordRecord>& rows, const QString& path) {
    // The lines are appended to what the file holds; the whole file is then
    // replaced at once, so a failed write leaves it as it was.
    QByteArray kept;
    if (QFile old(path); old.exists()) {
        if (!old.open(QIODevice::ReadOnly)) {
            return Failure{old.errorString()};
        }
        kept = old.readAll();
    }
    QString text;
    for (const WordRecord& r : rows) {
        text += r.word + QLatin1Char('=') + r.mean + QStringLiteral("\r\n");
    }
    QSaveFile file(path);
    // Unbuffered, so a write cut short (a full disk) shows in what write() returns.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        return Failure{file.errorString()};
    }
    const QByteArray bytes = kept + textcodec::toGbk(text);
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        return Failure{file.errorString()};
    }
    return Status::success();
}
