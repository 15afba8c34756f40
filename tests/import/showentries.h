#pragma once

#include "lexiphon/wordstore/importlist.h"

#include <cctype>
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

// A test case's name as GoogleTest takes it: letters and digits, "_" for the rest.
inline std::string caseName(const char* name) {
    std::string n;
    for (const char* c = name; *c; ++c) {
        n += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    }
    return n;
}
