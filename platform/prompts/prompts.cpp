/*
 * Scripted prompts append each call to the record list, answer questions from the queue, then let
 * a subclass see the stored record.
 */
#include "platform/prompts/prompts.h"

#include <QStringList>

QStringList ScriptedPrompts::messages() const {
    QStringList out;
    for (const Record& r : records_) {
        if (r.kind == Kind::Message) {
            out << r.text;
        }
    }
    return out;
}

bool ScriptedPrompts::next() {
    // Queued answers are used in order; once the queue is empty, every question gets the default.
    return answers_.isEmpty() ? defaultAnswer_ : answers_.dequeue();
}

void ScriptedPrompts::message(const QString& text, const QString& title, Icon) {
    // A message is recorded with the answer true.
    records_.append({Kind::Message, title, text, true});
    recorded(records_.last());
}

bool ScriptedPrompts::askYesNo(const QString& text, const QString& title) {
    records_.append({Kind::YesNo, title, text, next()});
    recorded(records_.last());
    return records_.last().answer;
}

bool ScriptedPrompts::askOkCancel(const QString& text, const QString& title) {
    records_.append({Kind::OkCancel, title, text, next()});
    recorded(records_.last());
    return records_.last().answer;
}
