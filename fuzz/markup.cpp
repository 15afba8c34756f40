// The speech markup parser: every number it hands on is within its range.
#include "platform/speech/markup.h"
#include "fuzz/support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using Kind = speech::MarkupItem::Kind;
    const QString markup = QString::fromUtf8(fuzz::bytesOf(data, size));
    // Each parsed item is checked by its kind against the range that kind allows.
    for (const speech::MarkupItem& item : speech::parseMarkup(markup)) {
        const QString n = QString::number(item.number);
        // The switch names each kind, so a new kind without a case leaves its number unchecked.
        switch (item.kind) {
        case Kind::Rate:
            FUZZ_CHECK(item.number >= -10 && item.number <= 10, n);
            break;
        case Kind::Volume:
            FUZZ_CHECK(item.number >= 0 && item.number <= 100, n);
            break;
        case Kind::Silence:
            FUZZ_CHECK(item.number >= 0 && item.number <= speech::kMaxSilenceMsec, n);
            break;
        case Kind::Text:
        case Kind::Voice:
        case Kind::EndVolume:
            // Items whose kind carries no number must leave it at zero.
            FUZZ_CHECK(item.number == 0, n);
            break;
        }
    }
    // Zero is the only return value libFuzzer expects from a test input.
    return 0;
}
