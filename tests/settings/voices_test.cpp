/*
 * Checks resolveVoices, which builds the English list from every installed voice name in order and
 * the Chinese list from voices whose language field includes 804, with the no-Chinese-voice entry
 * last. It then picks an index in each list. The cases show the order of choice: an exact stored
 * name first, then the last VW Kate or VW Paul for English, then the ranking, then the first
 * entry.
 */
#include "lexiphon/settings/settings.h"
#include "lexiphon/settings/voices.h"

#include <gtest/gtest.h>

namespace {
const QString kNone = QString::fromUtf8(kNoChineseVoice);
const VoiceInfo kKate{"VW Kate", "409"};
const VoiceInfo kPaul{"VW Paul", "409"};
const VoiceInfo kWang{"VW Wang", "804"};
// The name ends with a space: the list keeps it, while the chosen VOICE1 is "en-us", and a stored
// "en-us" does not match it.
const VoiceInfo kEn{"en-us ", "409"};
const VoiceInfo kGb{"en-gb", "809"};
// The language field "804;409" puts this voice in both lists.
const VoiceInfo kCmn{"cmn", "804;409"};
const VoiceInfo kHts{"hts", "409"};
const VoiceInfo kRms{"rms", "409"};
const VoiceInfo kPiper{"piper", "804"};
} // namespace

TEST(Voices, ListsHoldEveryVoiceAndTheChineseOnes) {
    // The English list is every name in order, the Chinese list only the two 804 voices plus the
    // no-Chinese-voice entry.
    const VoiceChoice c = resolveVoices({kEn, kCmn, kGb, kWang}, {}, {});
    EXPECT_EQ(c.english, QStringList({"en-us ", "cmn", "en-gb", "VW Wang"}));
    EXPECT_EQ(c.chinese, QStringList({"cmn", "VW Wang", kNone}));
}

TEST(Voices, Selection) {
    struct Case {
        const char* label;
        QList<VoiceInfo> installed;
        QString VOICE1, VOICEC;
        int englishIndex;
        QString expected1;
        int chineseIndex;
        QString expectedC;
    } cases[] = {
        {"preferred, Paul listed later",
         {kEn, kKate, kCmn, kPaul, kWang},
         "",
         "",
         3,
         "VW Paul",
         1,
         "VW Wang"},
        {"preferred, Kate listed later", {kPaul, kEn, kKate}, "", "", 2, "VW Kate", 0, kNone},
        {"no preferred voices", {kEn, kGb, kCmn}, "", "", 0, "en-us", 0, "cmn"},
        {"stored voices", {kEn, kGb, kCmn, kWang}, "en-gb", "cmn", 1, "en-gb", 0, "cmn"},
        {"last exact match wins", {kGb, kEn, kGb}, "en-gb", "", 2, "en-gb", 0, kNone},
        {"match is exact", {kGb, kEn}, "en-us", "", 0, "en-gb", 0, kNone},
        {"uninstalled English voice", {kKate, kEn, kPaul}, "gone", "", 0, "VW Kate", 0, kNone},
        {"uninstalled Chinese voice", {kEn, kCmn, kWang}, "", "gone", 0, "en-us", 0, "cmn"},
        {"no Chinese voice kept", {kEn, kCmn, kWang}, "", kNone, 0, "en-us", 2, kNone},
        {"no voices at all", {}, "en-us", "cmn", -1, "", 0, kNone},
        {"ranked voice when nothing is stored",
         {kEn, kHts, kCmn, kRms},
         "",
         "",
         1,
         "hts",
         0,
         "cmn"},
        {"ranking after the preferred names", {kHts, kKate}, "", "", 1, "VW Kate", 0, kNone},
        {"ranked Chinese voice", {kEn, kCmn, kPiper}, "", "", 0, "en-us", 1, "piper"},
        {"a stored voice outranks the ranking", {kHts, kGb}, "en-gb", "", 1, "en-gb", 0, kNone},
    };
    // The same ranking applies to every case; earlier names rank higher, so hts beats en-us and
    // piper beats cmn.
    const VoiceRanking ranking{{"hts", "rms", "en-us"}, {"piper", "cmn"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // For "no voices at all" the English index is -1 with an empty name, while the Chinese
        // list still holds the no-Chinese-voice entry at 0.
        const VoiceChoice r = resolveVoices(c.installed, c.VOICE1, c.VOICEC, ranking);
        EXPECT_EQ(r.englishIndex, c.englishIndex);
        EXPECT_EQ(r.VOICE1, c.expected1);
        EXPECT_EQ(r.chineseIndex, c.chineseIndex);
        EXPECT_EQ(r.VOICEC, c.expectedC);
    }
}
