/*
 * Checks how delimited::records splits text into records of fields by spreadsheet quoting rules,
 * and how delimited::detectSeparator picks a separator from the first record. Each RecordCase is
 * parsed with its separator, and the result is compared with the expected records. The start line
 * of each parsed record is zeroed first, because the line-number test checks lines on its own.
 * show prints both sides of a failed comparison.
 */
#include "lexiphon/wordstore/delimited.h"

#include "tests/import/showentries.h"

#include <gtest/gtest.h>

namespace {

using delimited::Record;

// Builds a record that is not flagged malformed and leaves its line unset, so expected values only
// compare fields and the flag.
Record rec(QStringList fields) {
    return {std::move(fields), false};
}
// An empty field list with the flag set is how a record with an unclosed quote is expected to come
// back: none of its text survives.
const Record kMalformed{{}, true};

// Each record prints as [f1|f2] or <malformed>, followed by a space. An empty list prints as an
// empty string.
std::string show(const QList<Record>& records) {
    std::string out;
    for (const Record& r : records) {
        out += r.malformed ? "<malformed>" : "[" + r.fields.join('|').toStdString() + "]";
        out += ' ';
    }
    return out;
}

struct RecordCase {
    const char* name;
    const char* text; // UTF-8
    char separator;
    QList<Record> expected;
};

const RecordCase kRecordCases[] = {
    {"plain fields", "a,b,c", ',', {rec({"a", "b", "c"})}},
    {"CR LF, LF and a lone CR end records",
     "a,b\r\nc\nd\re",
     ',',
     {rec({"a", "b"}), rec({"c"}), rec({"d"}), rec({"e"})}},
    {"a final line break adds no record", "a\r\n", ',', {rec({"a"})}},
    {"an empty line is one empty field", "a\n\nb", ',', {rec({"a"}), rec({""}), rec({"b"})}},
    {"empty fields, also at the end", ",a,,", ',', {rec({"", "a", "", ""})}},
    {"quotes hold the separator", "\"a,b\",c", ',', {rec({"a,b", "c"})}},
    {"doubled quotes are one", "\"say \"\"hi\"\"\",x", ',', {rec({"say \"hi\"", "x"})}},
    {"quotes hold line breaks", "\"a\r\nb\",c\nd", ',', {rec({"a\r\nb", "c"}), rec({"d"})}},
    {"an empty quoted field", "\"\",x", ',', {rec({"", "x"})}},
    {"a quote inside an unquoted field is a character",
     "5\" screen,x",
     ',',
     {rec({"5\" screen", "x"})}},
    {"spaces before an opening quote go", "a,  \"b,c\"", ',', {rec({"a", "b,c"})}},
    {"text after a closing quote belongs to the field", "\"a\"b ,c", ',', {rec({"ab ", "c"})}},
    {"the other separators are text", "a;b\tc,d", ';', {rec({"a", "b\tc,d"})}},
    {"tab separated", "a\tb c\t\"d\te\"", '\t', {rec({"a", "b c", "d\te"})}},
    {"with space as the separator a quote follows it", "a \"b c\"", ' ', {rec({"a", "b c"})}},
    {"an unclosed quote at the end is malformed", "a,b\nc,\"d", ',', {rec({"a", "b"}), kMalformed}},
    {"after an unclosed quote reading goes on at the next line",
     "a,\"b\nc,d\ne",
     ',',
     {kMalformed, rec({"c", "d"}), rec({"e"})}},
    {"an unclosed quote over doubled quotes",
     "\"a\n\"\"\n\"\"x",
     ',',
     {kMalformed, rec({""}), rec({"x"})}},
    {"empty text", "", ',', {}},
};

// Lets gtest print a failing parameter by its name instead of its raw bytes.
void PrintTo(const RecordCase& c, std::ostream* os) {
    *os << c.name;
}

class DelimitedRecords : public ::testing::TestWithParam<RecordCase> {};

TEST_P(DelimitedRecords, SplitAsSpreadsheetsWrite) {
    const RecordCase& c = GetParam();
    QList<Record> got = delimited::records(QString::fromUtf8(c.text), QLatin1Char(c.separator));
    for (Record& r : got) {
        r.line = 0; // RecordsKnowTheLineTheyStartOn checks the lines
    }
    EXPECT_EQ(got, c.expected) << "got " << show(got) << "\nwant " << show(c.expected);
}

// Each test is named after its case's name through caseName.
INSTANTIATE_TEST_SUITE_P(Cases, DelimitedRecords, ::testing::ValuesIn(kRecordCases),
                         [](const ::testing::TestParamInfo<RecordCase>& p) {
                             return caseName(p.param.name);
                         });

TEST(DelimitedRecords, RecordsKnowTheLineTheyStartOn) {
    const auto lines = [](const char* text) {
        QList<int> out;
        for (const Record& r : delimited::records(QString::fromUtf8(text), u',')) {
            out << r.line;
        }
        return out;
    };
    EXPECT_EQ(lines("a\r\n\"b\nc\"\rd\n\ne"), (QList<int>{1, 2, 4, 5, 6}));
    EXPECT_EQ(lines("a,\"b\nc,d\r\ne"), (QList<int>{1, 2, 3}));
}

struct SeparatorCase {
    const char* name;
    const char* text;
    char preferred;
    char expected;
};

// A tie between two candidates, neither of them the preferred one, goes by the fixed order comma,
// tab, semicolon. In the fifth case the preferred comma never occurs, so tab beats semicolon at
// one each.
const SeparatorCase kSeparatorCases[] = {
    {"the most frequent wins", "a;b;c,d", ',', ';'},
    {"only the first record counts", "a,b\nc;d;e;f", ',', ','},
    {"separators inside quotes do not count", "\"a;b;c\",d", ',', ','},
    {"the preferred one wins a tie", "a\tb;c", '\t', '\t'},
    {"comma before tab before semicolon on a tie", "a;b\tc", ',', '\t'},
    {"none found: the preferred one", "word", '\t', '\t'},
};

void PrintTo(const SeparatorCase& c, std::ostream* os) {
    *os << c.name;
}

class DelimitedSeparator : public ::testing::TestWithParam<SeparatorCase> {};

TEST_P(DelimitedSeparator, FoundInTheFirstRecord) {
    const SeparatorCase& c = GetParam();
    EXPECT_EQ(delimited::detectSeparator(QString::fromUtf8(c.text), QLatin1Char(c.preferred)),
              QLatin1Char(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Cases, DelimitedSeparator, ::testing::ValuesIn(kSeparatorCases),
                         [](const ::testing::TestParamInfo<SeparatorCase>& p) {
                             return caseName(p.param.name);
                         });

} // namespace
