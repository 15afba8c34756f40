// The LRC reader: sentences come in time order, each from a line of the file,
// and none ends before it starts.
#include "fuzz/support.h"
#include "phrasebox/lrcfile.h"
#include "platform/textcodec/textcodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = textcodec::decodeText(fuzz::bytesOf(data, size));
    const qsizetype lines = textcodec::splitLines(text).size();
    const phrasebox::LrcText lrc = phrasebox::parseLrc(text);
    qint64 previous = std::numeric_limits<qint64>::min();
    for (const phrasebox::LrcSentence& s : lrc.sentences) {
        const QString where =
            QStringLiteral("line %1 at %2-%3: %4").arg(s.line).arg(s.start).arg(s.end).arg(s.text);
        FUZZ_CHECK(s.line >= 1 && s.line <= lines, where);
        FUZZ_CHECK(s.start >= previous, where);
        FUZZ_CHECK(s.end == 0 || s.end >= s.start, where);
        FUZZ_CHECK(!s.text.trimmed().isEmpty(), where);
        previous = s.start;
    }
    for (const phrasebox::LrcLeftOut& l : lrc.leftOut) {
        FUZZ_CHECK(l.line >= 1 && l.line <= lines, QString::number(l.line));
    }
    return 0;
}
