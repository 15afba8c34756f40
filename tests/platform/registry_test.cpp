#include "platform/registry/registry.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
const QString kKey = QStringLiteral("Software\\Sonrel\\Lexiphon");
}

TEST(Registry, TextValuesAndCaseInsensitiveNames) {
    QTemporaryDir dir;
    Registry reg(dir.filePath("r.ini"));
    EXPECT_FALSE(reg.readText(kKey, "MergeNum").has_value());
    EXPECT_FALSE(reg.keyExists(kKey));
    reg.createKey(kKey);
    EXPECT_TRUE(reg.keyExists("software\\sonrel\\LEXIPHON"));
    EXPECT_TRUE(reg.valueNames(kKey).isEmpty());

    reg.writeText(kKey, "MeancnSpacetime", "3");
    EXPECT_EQ(reg.readText(kKey, "MeancnSpaceTime").value_or("-"), QString("3"));
    reg.writeText(kKey, "MEANCNSPACETIME", "4");
    EXPECT_EQ(reg.valueNames(kKey), QStringList{"MeancnSpacetime"});
    EXPECT_EQ(reg.readText(kKey.toUpper(), "meancnspacetime").value_or("-"), QString("4"));

    reg.writeText(kKey, "Empty", "");
    ASSERT_TRUE(reg.readText(kKey, "Empty").has_value());
    EXPECT_TRUE(reg.readText(kKey, "Empty")->isEmpty());

    reg.writeText(kKey, "VOICEC", QString::fromUtf8("(No Chinese Voice) 中文"));
    EXPECT_EQ(Registry(dir.filePath("r.ini")).readText(kKey, "voicec").value_or(""),
              QString::fromUtf8("(No Chinese Voice) 中文"));
}

TEST(Registry, DwordsAndKeysAreSeparate) {
    QTemporaryDir dir;
    Registry reg(dir.filePath("r.ini"));
    reg.writeDword("Software\\Microsoft\\Speech\\Voices", "DefaultTTSRate", 4294967293u);
    EXPECT_EQ(reg.readDword("Software\\Microsoft\\Speech\\Voices", "defaultttsrate").value_or(0),
              4294967293u);
    EXPECT_FALSE(reg.readText("Software\\Sonrel", "DefaultTTSRate").has_value());
    reg.writeText("Software\\Sonrel", "IDX", "/a/b.idx");
    EXPECT_FALSE(reg.readText(kKey, "IDX").has_value());
    EXPECT_TRUE(reg.deleteValue("Software\\Sonrel", "idx"));
    EXPECT_FALSE(reg.readText("Software\\Sonrel", "IDX").has_value());
}

TEST(Registry, ValueWrittenByAnotherProcessIsRead) {
    QTemporaryDir dir;
    const QString file = dir.filePath("shared.ini");
    Registry reg(file);
    reg.writeText(kKey, "Sequence", "2");
    // Two writers at once must both land.
    QProcess a, b;
    a.start(REGISTRY_WRITER, {file, kKey, "A", "x", "40"});
    b.start(REGISTRY_WRITER, {file, "Software\\Sonrel", "B", "y", "40"});
    ASSERT_TRUE(a.waitForFinished(30000));
    ASSERT_TRUE(b.waitForFinished(30000));
    EXPECT_EQ(a.exitCode(), 0);
    EXPECT_EQ(reg.readText(kKey, "A39").value_or(""), QString("x"));
    EXPECT_EQ(reg.readText(kKey, "A0").value_or(""), QString("x"));
    EXPECT_EQ(reg.readText("Software\\Sonrel", "B39").value_or(""), QString("y"));
    EXPECT_EQ(reg.readText(kKey, "Sequence").value_or(""), QString("2"));
}
