// The GDS word-list reader: fixed records after a header; a record cut short
// adds nothing, and no record gives more than one word.
#include "fuzz/support.h"
#include "lexiphon/wordstore/importlist.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = fuzz::bytesOf(data, size);
    const QList<ImportEntry> entries = parseGdsFile(bytes);
    const qsizetype records =
        bytes.size() < kGdsHeaderSize ? 0 : (bytes.size() - kGdsHeaderSize) / kGdsRecordSize;
    FUZZ_CHECK(entries.size() <= records, QString::number(entries.size()));
    for (const ImportEntry& e : entries) {
        FUZZ_CHECK(e.sample.isEmpty(), e.sample);
        FUZZ_CHECK(e.word.size() <= 30 && e.mean.size() <= 40, e.word + u'=' + e.mean);
    }
    // The same file without its cut-short last record reads the same.
    const QByteArray whole = bytes.left(kGdsHeaderSize + records * kGdsRecordSize);
    FUZZ_CHECK(parseGdsFile(whole) == entries, QString());
    return 0;
}
