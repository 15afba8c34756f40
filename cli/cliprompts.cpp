/*
 * Prints each recorded prompt as a single TITLE: TEXT line, with a question's answer appended.
 */
#include "cli/cliprompts.h"

#include "platform/textcodec/textcodec.h"

QString CliPrompts::oneLine(const QString& text) {
    return textcodec::splitLines(text, textcodec::FinalBreak::StartsEmptyLine).join(u' ');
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
    // Only plain messages whose title was registered with sendToStdout go to stdout; questions
    // always go to stderr.
    QTextStream& stream = r.kind == Kind::Message && stdoutTitles_.contains(r.title) ? out_ : err_;
    stream << line << Qt::endl;
}
