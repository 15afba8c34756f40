#pragma once

#include "platform/prompts/prompts.h"

#include <QSet>
#include <QTextStream>

// The command line's prompts: every message box becomes one line
// "TITLE: TEXT" on stderr, every question is answered by --yes/--no (or a
// queued answer) and printed with that answer.
class CliPrompts : public ScriptedPrompts {
  public:
    CliPrompts(QTextStream& err, QTextStream& out, bool answer)
        : ScriptedPrompts(answer), err_(err), out_(out) {}

    // Messages with this title go to stdout instead (a command's result).
    void sendToStdout(const QString& title) { stdoutTitles_.insert(title); }

    // The text on one line: line breaks become spaces.
    static QString oneLine(const QString& text);

  protected:
    void recorded(const Record& r) override;

  private:
    QTextStream& err_;
    QTextStream& out_;
    QSet<QString> stdoutTitles_;
};
