#include "lexiphon/wordstore/delimited.h"

#include <array>

namespace delimited {

namespace {

bool isBreak(QChar c) {
    return c == u'\r' || c == u'\n';
}

// Where the text goes on after the line break at `at` (CR LF is one break).
qsizetype afterBreak(QStringView text, qsizetype at) {
    if (text[at] == u'\r' && at + 1 < text.size() && text[at + 1] == u'\n') {
        return at + 2;
    }
    return at + 1;
}

// The start of the line after the one that holds `from`.
qsizetype nextLine(QStringView text, qsizetype from) {
    for (qsizetype i = from; i < text.size(); ++i) {
        if (isBreak(text[i])) {
            return afterBreak(text, i);
        }
    }
    return text.size();
}

struct Read {
    Record record;
    qsizetype next = 0; // where the next record starts
};

// The record that starts at `at`.
//
// After a malformed record the next one starts a line later. That reading
// cannot turn malformed again: the rest of the text lay inside the unclosed
// field, where every quote came in a pair (a lone one would have closed it),
// and from the start of a field an even run of quotes always closes again.
// So each part of the text is read at most twice.
Read readRecord(QStringView text, qsizetype at, QChar separator) {
    const qsizetype n = text.size();
    Record record;
    QString field;
    qsizetype i = at;
    while (true) {
        qsizetype quote = i;
        while (separator != u' ' && quote < n && text[quote] == u' ') {
            ++quote;
        }
        if (quote < n && text[quote] == u'"') {
            bool closed = false;
            for (i = quote + 1; i < n; ++i) {
                if (text[i] != u'"') {
                    field += text[i];
                } else if (i + 1 < n && text[i + 1] == u'"') {
                    field += u'"';
                    ++i;
                } else {
                    closed = true;
                    ++i;
                    break;
                }
            }
            if (!closed) {
                return {Record{{}, true}, nextLine(text, at)};
            }
        }
        while (i < n && text[i] != separator && !isBreak(text[i])) {
            field += text[i];
            ++i;
        }
        record.fields << field;
        field.clear();
        if (i >= n) {
            return {record, n};
        }
        if (isBreak(text[i])) {
            return {record, afterBreak(text, i)};
        }
        ++i; // the separator: another field follows, empty at the very end
    }
}

} // namespace

QList<Record> records(QStringView text, QChar separator) {
    QList<Record> out;
    qsizetype at = 0;
    int line = 1;
    qsizetype counted = 0; // the line breaks before here are in `line`
    while (at < text.size()) {
        for (; counted < at; ++counted) {
            if (isBreak(text[counted])) {
                counted = afterBreak(text, counted) - 1;
                ++line;
            }
        }
        Read read = readRecord(text, at, separator);
        read.record.line = line;
        out << std::move(read.record);
        at = read.next;
    }
    return out;
}

QChar detectSeparator(QStringView text, QChar preferred) {
    const std::array<QChar, 4> order = {preferred, u',', u'\t', u';'};
    std::array<int, 4> found = {};
    bool quoted = false;
    for (const QChar c : text) {
        if (c == u'"') {
            quoted = !quoted;
        } else if (quoted) {
            continue;
        } else if (isBreak(c)) {
            break;
        } else {
            for (std::size_t k = 0; k < order.size(); ++k) {
                found[k] += c == order[k] ? 1 : 0;
            }
        }
    }
    std::size_t best = 0;
    for (std::size_t k = 1; k < order.size(); ++k) {
        if (found[k] > found[best]) {
            best = k;
        }
    }
    return order[best];
}

} // namespace delimited
