// The dictionary-example reader of import-examples: every row has a headword
// and a sentence, and rows written back as a TSV file read back the same.
#include "phrasebox/examplefile.h"
#include "fuzz/support.h"

namespace {

bool sameRows(const QList<LongmanSentence>& a, const QList<LongmanSentence>& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i].word != b[i].word || a[i].sentence != b[i].sentence ||
            a[i].soundfile != b[i].soundfile) {
            return false;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString path = fuzz::scratchPath(QStringLiteral("examples.txt"));
    fuzz::putFile(path, fuzz::bytesOf(data, size));
    const Result<phrasebox::ExampleFile> file = phrasebox::readExampleFile(path);
    FUZZ_CHECK(file, file.error());

    // Rows a TSV line can hold: no tab, the heading line's first field kept apart.
    QList<LongmanSentence> expected;
    QStringList lines{QStringLiteral("word\tsentence\tsoundfile")};
    for (const LongmanSentence& row : file->rows) {
        FUZZ_CHECK(!row.word.isEmpty() && !row.sentence.isEmpty(), row.word);
        const QString line = row.word + u'\t' + row.sentence + u'\t' + row.soundfile;
        if (line.count(u'\t') == 2) {
            expected << row;
            lines << line;
        }
    }
    for (const phrasebox::BadLine& bad : file->bad) {
        FUZZ_CHECK(bad.line >= 1, QString::number(bad.line));
    }
    // UTF-8 with its byte-order mark holds any text.
    fuzz::putFile(path, "\xEF\xBB\xBF" + lines.join(QStringLiteral("\r\n")).toUtf8());
    const Result<phrasebox::ExampleFile> again = phrasebox::readExampleFile(path);
    FUZZ_CHECK(again && again->bad.isEmpty() && sameRows(again->rows, expected),
               QStringLiteral("%1 rows written").arg(expected.size()));
    return 0;
}
