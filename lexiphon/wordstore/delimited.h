#pragma once

#include <QChar>
#include <QList>
#include <QStringList>
#include <QStringView>

// Delimited text as spreadsheets write it (CSV, TSV; RFC 4180): a record ends
// at a line break (CR LF, LF or a lone CR); a field in double quotes may hold
// the separator, line breaks and "" for one quote. Beyond the RFC, as
// spreadsheets and hand-made lists need: spaces before an opening quote are
// dropped, a quote inside an unquoted field is an ordinary character, and text
// after a closing quote belongs to the field.
namespace delimited {

struct Record {
    QStringList fields; // an empty line is one empty field
    // A quote opened in this record is never closed, so the rest of the text
    // would be one field: the record has no fields, and reading goes on at the
    // line after its first line.
    bool malformed = false;
    int line = 0; // the line of the text (from 1) where the record starts
    bool operator==(const Record&) const = default;
};

// The records of the text in order.
QList<Record> records(QStringView text, QChar separator);

// The separator of the text's first record: of comma, tab and semicolon the
// one found most often outside quotes; on a tie, or when none is found, the
// preferred one comes first, then comma, tab, semicolon.
QChar detectSeparator(QStringView text, QChar preferred);

} // namespace delimited
