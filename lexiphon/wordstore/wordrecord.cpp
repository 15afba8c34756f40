/*
 * Builds one word-list line: the record's number, two spaces, then the word, the meaning or
 * word=meaning by display mode.
 */
#include "lexiphon/wordstore/wordrecord.h"

QString listline(const WordRecord& r, DisplayMode mode) {
    QString text;
    switch (mode) {
    case DisplayMode::Meaning:
        text = r.mean;
        break;
    case DisplayMode::WordAndMeaning:
        text = r.word + QLatin1Char('=') + r.mean;
        break;
    case DisplayMode::Word:
        text = r.word;
        break;
    }
    return QString::number(r.id) + QStringLiteral("  ") + text;
}
