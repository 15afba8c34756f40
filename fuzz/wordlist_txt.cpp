// The TXT word-list reader: what an export writes reads back as the same words
// and meanings.
#include "fuzz/support.h"
#include "lexiphon/wordstore/exportlist.h"
#include "lexiphon/wordstore/importlist.h"
#include "platform/textcodec/textcodec.h"

#include <QFile>

namespace {

bool isGbkText(const QString& text) {
    return textcodec::fromGbk(textcodec::toGbk(text)) == text;
}

// An export line "word=meaning" can hold the entry: a word that reads back as
// the word (not empty, no "=", no "--", not starting with "&", no blank at
// either end: the "+" an import deletes may leave one) and a meaning without
// "--", both in GBK. The export leaves the example out.
bool exportable(const ImportEntry& e) {
    return !e.word.isEmpty() && e.word.trimmed() == e.word && !e.word.contains(u'=') &&
           !e.word.contains(u"--") && !e.word.startsWith(u'&') && !e.mean.contains(u"--") &&
           isGbkText(e.word) && isGbkText(e.mean) && importword(e.word) == e.word;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QList<ImportEntry> entries =
        parseWordListText(textcodec::decodeText(fuzz::bytesOf(data, size)));

    QList<WordRecord> rows;
    QList<ImportEntry> expected;
    for (const ImportEntry& e : entries) {
        if (exportable(e)) {
            WordRecord r;
            r.word = e.word;
            r.mean = e.mean;
            rows << r;
            expected << ImportEntry{e.word, e.mean, QString()};
        }
    }
    const QString path = fuzz::scratchPath(QStringLiteral("words.txt"));
    QFile::remove(path);
    const Status written = exportWordList(rows, path);
    FUZZ_CHECK(written, written ? QString() : written.error());
    const QByteArray bytes = fuzz::fileBytes(path);
    // GBK bytes that happen to be valid UTF-8, or to start with its byte-order
    // mark, are read as UTF-8 (the reading rule of every text file of the
    // suite): such a list is not compared.
    if (bytes.startsWith("\xEF\xBB\xBF") || textcodec::looksLikeUtf8(bytes)) {
        return 0;
    }
    const QList<ImportEntry> again = parseWordListText(textcodec::decodeText(bytes));
    for (qsizetype i = 0; i < std::max(again.size(), expected.size()); ++i) {
        const ImportEntry a = expected.value(i);
        const ImportEntry b = again.value(i);
        FUZZ_CHECK(a == b, QStringLiteral("entry %1 written as \"%2\" = \"%3\", read back as "
                                          "\"%4\" = \"%5\" -- \"%6\"")
                               .arg(i)
                               .arg(a.word, a.mean, b.word, b.mean, b.sample));
    }
    return 0;
}
