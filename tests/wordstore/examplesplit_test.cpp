// A mixed example splits into its English sentence and its Chinese translation.
#include "lexiphon/wordstore/examplefields.h"

#include <gtest/gtest.h>

namespace {

// The sample splits before its first double-byte character, but when the sample starts with one,
// the whole sample stays English.
TEST(SplitExample, AtTheFirstDoubleByteCharacterUnlessItComesFirst) {
    const struct {
        const char* sample;
        const char* english;
        const char* chinese;
    } cases[] = {
        {"", "", ""},
        {"The river is wide.", "The river is wide.", ""},
        {"Thank you. 谢谢你。", "Thank you. ", "谢谢你。"},
        {"I ate it, ok? 我吃了, ok?", "I ate it, ok? ", "我吃了, ok?"},
        // Full-width punctuation is double-byte too.
        {"Yes！好", "Yes", "！好"},
        {"谢谢 thank you", "谢谢 thank you", ""},
        {"a", "a", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sample);
        const ExampleParts parts = splitExample(QString::fromUtf8(c.sample));
        EXPECT_EQ(parts.english, QString::fromUtf8(c.english));
        EXPECT_EQ(parts.chinese, QString::fromUtf8(c.chinese));
        // The two parts always rejoin to the sample, so nothing is dropped or repeated at the cut.
        EXPECT_EQ(parts.english + parts.chinese, QString::fromUtf8(c.sample));
    }
}

} // namespace
