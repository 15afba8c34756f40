#pragma once

#include "lexiphon/settings/settings.h"

#include <QString>

// One row of the table `word`. `id` is the list number shown in front of the
// word; `pos` is the insertion-order key that defines stored order.
struct WordRecord {
    qint64 pos = 0;
    int id = 0;
    QString word;
    QString mean;
    QString sample;
    QString wordsound;
    QString meansound;
    QString samplesound;
    QString samplesoundcn;
    double starttime = 0;
    double endtime = 0;
    int selected = 0;
    float sort = 0;
    int matchclass = 0;
};

// Replaces each of / \ < > * : ? | and the double quote with a comma.
QString cleanword(const QString& word);

// The text of one word-list line: the number, two spaces, then the word
// (mode 1), the meaning (mode 2) or word "=" meaning (mode 3).
QString listline(const WordRecord& r, DisplayMode mode);
