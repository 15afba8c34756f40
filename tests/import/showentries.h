#pragma once

#include "lexiphon/wordstore/importlist.h"

#include <string>

// Entries as one line of "[word|meaning|example]" for a failing test's message.
inline std::string show(const QList<ImportEntry>& entries) {
    std::string out;
    for (const ImportEntry& x : entries) {
        out += "[" + x.word.toStdString() + "|" + x.mean.toStdString() + "|" +
               x.sample.toStdString() + "] ";
    }
    return out;
}
