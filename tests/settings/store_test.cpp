/*
 * Checks how SettingsStore::load builds a Settings record from an ini-backed Registry: defaults
 * for an empty store, the per-value read rules for bad or out-of-range text, tables parsed from
 * stored lists, case-insensitive names, and the English index falling back to the engine's. Each
 * case gets a Registry in a fresh temporary folder, so no stored value leaks from one case into
 * the next.
 */
#include "lexiphon/settings/settingsstore.h"
#include "lexiphon/settings/settingvalues.h"
#include "platform/registry/registry.h"
#include "tests/support/testenv.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// dir is declared before registry because the registry's file path is taken from dir when the
// fixture is built.
class StoreTest : public ::testing::Test {
  protected:
    QTemporaryDir dir;
    Registry registry{dir.filePath("registry.ini")};

    // Creates an empty file in the temporary folder and returns its path; the open result is not
    // checked.
    QString touch(const char* name) {
        QFile f(dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        return f.fileName();
    }
};

} // namespace

TEST_F(StoreTest, EmptyStoreGivesDefaults) {
    const Settings s = SettingsStore(registry).load();
    // Making and loading a store only reads: the key comes with the first value.
    EXPECT_FALSE(QFile::exists(registry.filePath()));
    // Mp3Rate and the audio formats are held as positions into their lists, so the defaults are
    // checked through the text at that position.
    EXPECT_EQ(BitRateList().at(s.Mp3Rate), "32");
    EXPECT_EQ(AudioFormatList().at(s.EnAudioFormat), "16kHz16BitMono");
    EXPECT_EQ(AudioFormatList().at(s.CnAudioFormat), "16kHz16BitMono");
    EXPECT_EQ(s.Sequence, 4);
    EXPECT_EQ(s.SLCtext, kDefaultSLCtext);
    EXPECT_EQ(s.WLCtable, defaultSettings().WLCtable);
    // The record's defaults and the table's default texts must agree.
    for (const ValueDescriptor& v : settingValues()) {
        // effectiveText renders a record field as text; "<unknown>" stands for a name it does not
        // know, so it can never match a descriptor's default.
        EXPECT_EQ(effectiveText(s, v.name).value_or("<unknown>"), QString::fromUtf8(v.defaultText))
            << v.name;
    }
}

// A missing value gives the default. AutoSearch is on only for exactly "1", while Spell is off
// only for exactly "0". Some values clamp (EnTTSRate 15 gives 10, SampleTimes 12 gives 9); others
// go back to their default (Mp3Rate 9 gives 2, Sequence 6 gives 4). Non-numeric text reads as 0
// and is then checked like any number: Mp3Rate "abc" stays 0, but MergeNum "abc" becomes 1.
TEST_F(StoreTest, ReadRules) {
    struct Case {
        const char* name;
        std::optional<const char*> stored;
        const char* expected;
        // When set, the value is written under this name instead of the case's name, to show that
        // load finds it regardless of letter case.
        const char* storedAs = nullptr; // another spelling of the name
    } cases[] = {
        {"AutoSearch", std::nullopt, "1"},
        {"AutoSearch", "", "0"},
        {"AutoSearch", "yes", "0"},
        {"AutoSearch", "1", "1"},
        {"Spell", "0", "0"},
        {"Spell", "no", "1"},
        {"Spell", "", "1"},
        {"ReadSampleCN", "1", "1"},
        {"ReadSampleCN", "true", "0"},
        {"UseSampleDB", "1", "1"},
        {"Mp3Rate", "9", "2"},
        {"Mp3Rate", "-1", "2"},
        {"Mp3Rate", "8", "8"},
        {"Mp3Rate", "abc", "0"},
        {"MergeNum", "0", "1"},
        {"MergeNum", "abc", "1"},
        {"MergeNum", "25", "25"},
        {"MergeNum", "7 words", "7"},
        {"EnAudioFormat", "36", "14"},
        {"CnAudioFormat", "-3", "14"},
        {"EnAudioFormat", "abc", "0"},
        {"CnAudioFormat", "35", "35"},
        {"EnTTSRate", "15", "10"},
        {"ChTTSRate", "-11", "-10"},
        {"EnTTSRate", "-3", "-3"},
        {"WordTimes", "0", "1"},
        {"SampleTimes", "12", "9"},
        {"Sequence", "6", "4"},
        {"Sequence", "5", "5"},
        {"WordSelect", "0", "1"},
        {"WordSelect", "3", "3"},
        {"DispMode", "3", "3"},
        {"DispMode", "4", "1"},
        {"WordSpaceTime", "0.4", "0.4"},
        {"SampleSpaceTime", "abc", "0"},
        {"Delaytime", "1.5", "1.5"},
        {"IDXCN", "", ""},
        {"VOICEC", "(No Chinese Voice)", "(No Chinese Voice)"},
        {"SLCtext", "sb.=somebody", "sb.=somebody;"},
        // Stored under the other spelling of the name.
        {"MeancnSpacetime", "3", "3", "MeancnSpaceTime"},
        {"EnAudioFormat", "5", "5", "EnAudioformat"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " <- " + (c.stored ? *c.stored : "(absent)"));
        QTemporaryDir caseDir;
        Registry reg(caseDir.filePath("r.ini"));
        if (c.stored) {
            // The write must succeed, or the case would test defaults instead of the stored text.
            ASSERT_TRUE(succeeded(reg.writeText(kSettingsKey, c.storedAs ? c.storedAs : c.name,
                                                QString::fromUtf8(*c.stored))));
        }
        EXPECT_EQ(effectiveText(SettingsStore(reg).load(), c.name).value_or("<unknown>"),
                  QString::fromUtf8(c.expected));
    }
}

// The tables come from the stored texts through parselist: the malformed WLC pieces are dropped,
// and an empty stored SLCtext gives an empty table, not the default one.
TEST_F(StoreTest, TablesFollowStoredLists) {
    ASSERT_TRUE(succeeded(
        registry.writeText(kSettingsKey, "WLCtext", QString::fromUtf8("n.=名词;x;=y;z=;"))));
    ASSERT_TRUE(succeeded(registry.writeText(kSettingsKey, "SLCtext", "")));
    const Settings s = SettingsStore(registry).load();
    EXPECT_EQ(s.WLCtable, SubstitutionTable({{"n.", QString::fromUtf8("。名词。")}}));
    EXPECT_TRUE(s.SLCtable.isEmpty());
}

// readreg returns no value for a missing name and an empty string for a stored empty value; the
// lookup ignores case ("IDX" written, "idx" read).
TEST_F(StoreTest, ReadregTellsMissingFromEmpty) {
    SettingsStore store(registry);
    EXPECT_FALSE(store.readreg("IDX").has_value());
    ASSERT_TRUE(succeeded(store.writereg("IDX", "")));
    ASSERT_TRUE(store.readreg("idx").has_value());
    EXPECT_TRUE(store.readreg("idx")->isEmpty());
}

// writereg stores under the table's spelling, whatever spelling is passed in, and replaces a value
// stored under another spelling: only three names remain after the "EnAudioformat" value is
// rewritten.
TEST_F(StoreTest, WriteregUsesTheTableSpelling) {
    ASSERT_TRUE(succeeded(registry.writeText(kSettingsKey, "EnAudioformat", "5")));
    SettingsStore store(registry);
    ASSERT_TRUE(succeeded(store.writereg("MeancnSpaceTime", "3")));
    ASSERT_TRUE(succeeded(store.writereg("EnAudioFormat", "7")));
    ASSERT_TRUE(succeeded(store.writereg("CnAudioformat", "8")));
    QStringList names = registry.valueNames(kSettingsKey);
    names.sort();
    EXPECT_EQ(names, QStringList({"CnAudioFormat", "EnAudioFormat", "MeancnSpacetime"}));
    EXPECT_EQ(store.readreg("MeancnSpaceTime").value_or(""), "3");
    EXPECT_EQ(store.readreg("enaudioformat").value_or(""), "7");
}

// A stored IDX that names no existing file, whether a deleted path or a prompt text, is replaced
// by the engine key's IDX when that key has one; otherwise the stored text is kept. An absent IDX
// takes the engine's too.
TEST_F(StoreTest, EnglishIndexFallsBackToTheEngineIndex) {
    const QString engineIdx = touch("engine.idx");
    const QString ownIdx = touch("own.idx");
    const QString deleted = dir.filePath("deleted.idx");
    struct Case {
        QString stored; // empty: absent
        QString engine; // empty: the engine has no IDX
        QString expected;
    } cases[] = {
        {deleted, engineIdx, engineIdx},
        {QString(), engineIdx, engineIdx},
        {ownIdx, engineIdx, ownIdx},
        {deleted, QString(), deleted},
        {QString::fromUtf8("请输入英语单词语音库索引文件"), engineIdx, engineIdx},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        QTemporaryDir caseDir;
        Registry reg(caseDir.filePath("r.ini"));
        if (!c.stored.isEmpty()) {
            ASSERT_TRUE(succeeded(reg.writeText(kSettingsKey, "IDX", c.stored)));
        }
        // IDXCN always names a missing file, to show that this value gets no fallback.
        ASSERT_TRUE(succeeded(reg.writeText(kSettingsKey, "IDXCN", deleted)));
        if (!c.engine.isEmpty()) {
            ASSERT_TRUE(succeeded(reg.writeText(kEngineKey, "IDX", c.engine)));
        }
        const Settings s = SettingsStore(reg).load();
        EXPECT_EQ(s.IDX, c.expected);
        EXPECT_EQ(s.IDXCN, deleted);
    }
}
