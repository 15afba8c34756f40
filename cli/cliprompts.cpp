#include "cli/cliprompts.h"

#include <QRegularExpression>

QString CliPrompts::oneLine(const QString& text) {
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    return QString(text).replace(breaks, QStringLiteral(" "));
}

void CliPrompts::recorded(const Record& r) {
    QString line = r.title + QStringLiteral(": ") + oneLine(r.text);
    switch (r.kind) {
    case Kind::Message:
        break;
    case Kind::YesNo:
        line += r.answer ? QStringLiteral(" -> yes") : QStringLiteral(" -> no");
        break;
    case Kind::OkCancel:
        line += r.answer ? QStringLiteral(" -> ok") : QStringLiteral(" -> cancel");
        break;
    }
    QTextStream& stream = r.kind == Kind::Message && stdoutTitles_.contains(r.title) ? out_ : err_;
    stream << line << Qt::endl;
}
