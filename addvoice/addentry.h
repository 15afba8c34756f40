#pragma once

#include "platform/result/result.h"

#include <QString>

class Prompts;

// The add-voice dialog's logic, shared by Lexiphon, Sonrel and lexiphon-cli.
namespace addvoice {

// Where "添　加" writes: an index file and one of its sections.
struct Target {
    QString indexFile;
    QString section;
};

// "添　加": refuses an empty word or file ("错误"), writes word=file into the
// target's section (replacing the word's path when the section holds it,
// else appending the entry, the section, or the file as needed) and tells the
// user how it went ("好了" or "未能添加语音库"). The failure carries the
// message shown; the index is left unchanged then.
Status addEntry(const Target& target, const QString& word, const QString& file, Prompts& prompts);

} // namespace addvoice
