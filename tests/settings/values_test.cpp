/*
 * Checks the descriptor table, storeAsControl (which checks a control's text, corrects or refuses
 * it, and writes it through a SettingsStore), reading stored text back with load, storeExitValues,
 * and how a failed write is reported. A refused value writes nothing, and a failed write leaves
 * the earlier value in place.
 */
#include "lexiphon/settings/settingsstore.h"
#include "lexiphon/settings/settingvalues.h"
#include "platform/registry/registry.h"
#include "tests/support/testenv.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Members are built in declaration order, so dir, then registry, then store, which refers to the
// registry.
class ValuesTest : public ::testing::Test {
  protected:
    QTemporaryDir dir;
    Registry registry{dir.filePath("registry.ini")};
    SettingsStore store{registry};
};

} // namespace

TEST_F(ValuesTest, Descriptors) {
    // The lookup ignores case and returns the descriptor with the table's own spelling; a name not
    // in the table gives nullptr.
    const ValueDescriptor* v = findSettingValue("meancnspacetime");
    ASSERT_NE(v, nullptr);
    EXPECT_STREQ(v->name, "MeancnSpacetime");
    EXPECT_EQ(v->kind, ValueKind::Seconds);
    EXPECT_EQ(findSettingValue("EnAudioformat")->kind, ValueKind::ListPosition);
    EXPECT_EQ(findSettingValue("AutoSearch")->rule, FlagRule::OneOnly);
    EXPECT_EQ(findSettingValue("maindir"), nullptr);
    EXPECT_FALSE(effectiveText(Settings(), "nosuch").has_value());
}

// Some bad texts are corrected before storing: MergeNum 0, "abc" or "" becomes 1, and Delaytime 0
// or -1 becomes 1. Others are refused: MergeNum 1000, SampleTimes 10, a flag other than "0" or
// "1". VOICE1 is trimmed but IDX is not. A blank SLCtext stores the default list, and list texts
// get a final semicolon.
TEST_F(ValuesTest, StoreAsControl) {
    struct Case {
        const char* name;
        const char* text;
        std::optional<const char*> stored; // nullopt: refused, nothing written
    } cases[] = {
        {"Spell", "0", "0"},
        {"spell", "1", "1"},
        {"Spell", "yes", std::nullopt},
        {"Spell", "", std::nullopt},
        {"MergeNum", "0", "1"},
        {"MergeNum", "abc", "1"},
        {"MergeNum", "", "1"},
        {"MergeNum", "100", "100"},
        {"MergeNum", "1000", std::nullopt},
        {"WordTimes", "0", "1"},
        {"MeanTimes", "7", "7"},
        {"SampleTimes", "10", std::nullopt},
        {"Delaytime", "0", "1"},
        {"Delaytime", "-1", "1"},
        {"Delaytime", "0.5", "0.5"},
        {"WordSpaceTime", "0", "0"},
        {"SampleSpaceTime", "0.4", "0.4"},
        {"MeanSpaceTime", "1.25", std::nullopt},
        {"Mp3Rate", "8", "8"},
        {"Mp3Rate", "9", std::nullopt},
        {"EnAudioFormat", "35", "35"},
        {"CnAudioformat", "-1", std::nullopt},
        {"EnTTSRate", "-10", "-10"},
        {"ChTTSRate", "11", std::nullopt},
        {"Sequence", "5", "5"},
        {"Sequence", "0", std::nullopt},
        {"DispMode", "3", "3"},
        {"WordSelect", "x", std::nullopt},
        {"VOICE1", "  VW Kate ", "VW Kate"},
        {"IDX", " /a b.idx", " /a b.idx"},
        {"SLCtext", "  ", "sb.=somebody;sth.=something;swh.=somewhere;"},
        {"WLCtext", "n.=名词", "n.=名词;"},
        {"NoSuchValue", "1", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " <- " + c.text);
        QTemporaryDir caseDir;
        Registry reg(caseDir.filePath("r.ini"));
        SettingsStore s(reg);
        // StoreResult carries ok, the text actually stored, and an error message that is set when
        // the text is refused.
        const StoreResult r = storeAsControl(s, c.name, QString::fromUtf8(c.text));
        EXPECT_EQ(r.ok, c.stored.has_value());
        if (c.stored) {
            EXPECT_EQ(r.stored, QString::fromUtf8(*c.stored));
            EXPECT_EQ(s.readreg(c.name).value_or("<missing>"), QString::fromUtf8(*c.stored));
        } else {
            EXPECT_FALSE(r.error.isEmpty());
            // A refused value must leave the key with no value names at all.
            EXPECT_TRUE(reg.valueNames(kSettingsKey).isEmpty());
        }
    }
}

// The stored texts load as stored. "MeancnSpaceTime" is written under its table spelling and loads
// into MeancnSpacetime, and Delaytime -1 reads back as "1".
TEST_F(ValuesTest, StoredTextReadsBackAsStored) {
    ASSERT_TRUE(storeAsControl(store, "WLCtext", QString::fromUtf8("n.=名词")).ok);
    ASSERT_TRUE(storeAsControl(store, "Delaytime", "-1").ok);
    ASSERT_TRUE(storeAsControl(store, "MeancnSpaceTime", "0.4").ok);
    const Settings s = store.load();
    EXPECT_EQ(s.WLCtable, SubstitutionTable({{"n.", QString::fromUtf8("。名词。")}}));
    EXPECT_EQ(effectiveText(s, "Delaytime").value_or(""), "1");
    EXPECT_DOUBLE_EQ(s.MeancnSpacetime, 0.4);
}

// storeExitValues writes exactly the eight names listed, and nothing else. FuzzySearch is not
// among them, so after the load it has its default of true.
TEST_F(ValuesTest, ExitValues) {
    Settings s;
    s.Spell = false;
    s.MemRoot = false;
    s.WLC = false;
    s.MergeNum = 7;
    s.DispMode = 2;
    s.FuzzySearch = false; // stored at once, never at exit
    ASSERT_TRUE(succeeded(storeExitValues(store, s)));
    QStringList names = registry.valueNames(kSettingsKey);
    names.sort();
    EXPECT_EQ(names, QStringList({"DispMode", "Mean", "MemAid", "MemRoot", "MergeNum", "Sample",
                                  "Spell", "WLC"}));
    const Settings back = store.load();
    for (const char* name :
         {"Spell", "MemAid", "MemRoot", "Sample", "Mean", "WLC", "MergeNum", "DispMode"}) {
        EXPECT_EQ(effectiveText(back, name), effectiveText(s, name)) << name;
    }
    EXPECT_TRUE(back.FuzzySearch);
}

// A registry that cannot be written: a lock file that is a folder refuses the
// write's lock, even to root.
TEST_F(ValuesTest, AFailedWriteIsReportedAndKeepsTheStoredValue) {
    ASSERT_TRUE(storeAsControl(store, "MergeNum", "3").ok);
    // The lock file already exists after the first write, since the remove must succeed; a folder
    // in its place makes each later write fail.
    const QString lock = registry.filePath() + ".flock";
    ASSERT_TRUE(QFile::remove(lock));
    ASSERT_TRUE(QDir().mkpath(lock));

    // The failed write gives ok false, an empty stored text and a message naming the registry
    // file, and the earlier "3" stays.
    const StoreResult r = storeAsControl(store, "MergeNum", "7");
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.stored.isEmpty());
    EXPECT_TRUE(r.error.startsWith("cannot write the registry file " + registry.filePath()))
        << r.error.toStdString();
    EXPECT_EQ(store.readreg("MergeNum").value_or(""), "3");

    Settings s;
    s.MergeNum = 9;
    // Status converts to false on failure and carries the same message. The exit values do not
    // replace the stored MergeNum.
    const Status exit = storeExitValues(store, s);
    EXPECT_FALSE(exit);
    EXPECT_TRUE(exit.error().startsWith("cannot write the registry file "))
        << exit.error().toStdString();
    EXPECT_EQ(store.readreg("MergeNum").value_or(""), "3");
    // writeFlag fails in the same way, and no Spell value is created.
    EXPECT_FALSE(store.writeFlag("Spell", false));
    EXPECT_FALSE(store.readreg("Spell").has_value());
}
