#include "lexiphon/wordstore/wordrecord.h"

QString listline(const WordRecord& r, int dispMode) {
    QString text;
    switch (dispMode) {
    case 2:
        text = r.mean;
        break;
    case 3:
        text = r.word + QLatin1Char('=') + r.mean;
        break;
    default:
        text = r.word;
        break;
    }
    return QString::number(r.id) + QStringLiteral("  ") + text;
}

int lineNumber(const QString& line) {
    const QString t = line.trimmed();
    const int space = t.indexOf(QLatin1Char(' '));
    return (space < 0 ? t : t.left(space)).trimmed().toInt();
}
