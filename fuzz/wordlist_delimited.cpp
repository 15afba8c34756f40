// The CSV/TSV and Anki-text word-list readers: every entry is a stored word
// (cleaned, trimmed, on one line, without control characters), the counts
// add up, and entries written back as quoted CSV under a header row read back
// as the same entries.
#include "fuzz/support.h"
#include "lexiphon/wordstore/importlist.h"
#include "platform/textcodec/textcodec.h"

namespace {

bool oneTrimmedLine(const QString& s) {
    return s.trimmed() == s && !s.contains(u'\r') && !s.contains(u'\n');
}

QString quoted(QString field) {
    field.replace(u'"', QStringLiteral("\"\""));
    return u'"' + field + u'"';
}

void checkList(const WordList& list) {
    const ImportCounts& c = list.counts;
    FUZZ_CHECK(c.withMeaning + c.withoutMeaning == list.entries.size(),
               QStringLiteral("%1 + %2 words counted, %3 read")
                   .arg(c.withMeaning)
                   .arg(c.withoutMeaning)
                   .arg(list.entries.size()));
    FUZZ_CHECK(c.skipped >= (c.header ? 1 : 0), QString());
    for (const ImportEntry& e : list.entries) {
        FUZZ_CHECK(!e.word.isEmpty() && importword(e.word) == e.word, e.word);
        FUZZ_CHECK(oneTrimmedLine(e.word) && oneTrimmedLine(e.mean) && oneTrimmedLine(e.sample),
                   e.word + u'|' + e.mean + u'|' + e.sample);
        // No NUL, tab or other control character is stored.
        FUZZ_CHECK(importtext(e.word) == e.word && importtext(e.mean) == e.mean &&
                       importtext(e.sample) == e.sample,
                   e.word + u'|' + e.mean + u'|' + e.sample);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = fuzz::bytesOf(data, size);
    // Both suffixes: the separator a tie gives differs.
    const WordList list =
        readWordList(size % 2 ? QStringLiteral("list.csv") : QStringLiteral("list.tsv"), bytes);
    checkList(list);
    checkList(readAnkiText(textcodec::decodeText(bytes, textcodec::Utf16::ByBom)));

    const QChar separator = QStringLiteral(",;\t").at(static_cast<qsizetype>(size % 3));
    QString csv =
        QStringList{"Word", "Meaning", "Example"}.join(separator) + QStringLiteral("\r\n");
    for (const ImportEntry& e : list.entries) {
        csv += QStringList{quoted(e.word), quoted(e.mean), quoted(e.sample)}.join(separator) +
               QStringLiteral("\r\n");
    }
    const WordList again = readDelimitedList(csv, u',');
    FUZZ_CHECK(again.entries == list.entries && again.counts.header,
               QStringLiteral("%1 entries written, %2 read back")
                   .arg(list.entries.size())
                   .arg(again.entries.size()));
    return 0;
}
