/*
 * Tests how VoiceIndex reads text. Section and key match in any case and with surrounding blanks
 * trimmed. The first '=' ends the key, and the first section of a name and the first key answer.
 * Lines before any header belong to no section, and CRLF, LF and CR each end a line. It then
 * checks that sections and keys list in file order, and that GBK, UTF-8 and BOM-marked files load
 * alike from disk.
 */
#include "platform/textcodec/textcodec.h"
#include "voiceindex/voiceindex.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct LookupCase {
    const char* what;
    const char* text; // UTF-8 source of the file's text
    const char* section;
    const char* key;
    // nullopt means the lookup must find nothing, which differs from "" as an entry found with an
    // empty value.
    std::optional<const char*> expected;
};

// Cases run in order with SCOPED_TRACE naming each one, so a failure points at its "what" text.
const LookupCase kLookups[] = {
    {"case of section and key", "[word]\r\napple=D:\\v\\apple.wav\r\n", "word", "APPLE",
     "D:\\v\\apple.wav"},
    {"upper-case header", "[WORD]\r\napple=/v/apple.wav\r\n", "word", "Apple", "/v/apple.wav"},
    {"first of two keys wins", "[word]\r\napple=/a/apple.wav\r\napple=/b/apple.wav\r\n", "word",
     "apple", "/a/apple.wav"},
    {"headerless file", "apple=/v/apple.wav\r\npear=/v/pear.wav\r\n", "word", "apple",
     std::nullopt},
    {"lines before the first header", "apple=/x.wav\r\n[word]\r\npear=/p.wav\r\n", "word", "apple",
     std::nullopt},
    {"blanks around key and value", "[word]\r\n  New York  =  /v/ny.wav  \r\n", "word", "New York",
     "/v/ny.wav"},
    {"blanks around the asked key", "[word]\r\nNew York=/v/ny.wav\r\n", " word ", " new york ",
     "/v/ny.wav"},
    {"first = ends the key", "[word]\r\na=b=c\r\n", "word", "a", "b=c"},
    {"key with = cannot be asked", "[word]\r\na=b=c\r\n", "word", "a=b", std::nullopt},
    {"key from another section", "[mean]\r\napple=/m.wav\r\n[word]\r\npear=/p.wav\r\n", "word",
     "apple", std::nullopt},
    {"section found past others", "[mean]\r\napple=/m.wav\r\n[word]\r\napple=/w.wav\r\n", "word",
     "apple", "/w.wav"},
    {"first section of a name answers", "[word]\r\npear=/1.wav\r\n[WORD]\r\napple=/2.wav\r\n",
     "word", "apple", std::nullopt},
    {"missing section", "[word]\r\napple=/a.wav\r\n", "sample", "apple", std::nullopt},
    {"LF-only lines", "[word]\napple=/a.wav\npear=/p.wav", "word", "pear", "/p.wav"},
    {"CR-only lines", "[word]\rapple=/a.wav\rpear=/p.wav", "word", "pear", "/p.wav"},
    {"empty value is found", "[word]\r\napple=\r\n", "word", "apple", ""},
    {"Chinese key and value", "[word]\r\n苹果=/语音/苹果.wav\r\n", "word", "苹果",
     "/语音/苹果.wav"},
    {"RPath", "[RPath]\r\nRPath=D:\\voice\r\n", "rpath", "RPATH", "D:\\voice"},
};

TEST(VoiceIndexLookup, AnswersByTheReadingRules) {
    for (const LookupCase& c : kLookups) {
        SCOPED_TRACE(c.what);
        const VoiceIndex index = VoiceIndex::parse(QString::fromUtf8(c.text));
        const std::optional<QString> got =
            index.find(QString::fromUtf8(c.section), QString::fromUtf8(c.key));
        // Presence is asserted first so the expected value is only dereferenced when an answer
        // exists on both sides.
        ASSERT_EQ(got.has_value(), c.expected.has_value());
        if (got) {
            EXPECT_EQ(*got, QString::fromUtf8(*c.expected));
        }
    }
}

TEST(VoiceIndexLookup, ListsSectionsAndKeysInFileOrder) {
    const VoiceIndex index = VoiceIndex::parse(
        "x=1\r\n[word]\r\napple=/a\r\nNew York=/n\r\napple=/b\r\n\r\n[mean]\r\npear=/p\r\n");
    EXPECT_EQ(index.sectionNames(), QStringList({"word", "mean"}));
    // Keys keep file order and duplicates, and the section name matches in any case.
    EXPECT_EQ(index.keys("WORD"), QStringList({"apple", "New York", "apple"}));
    EXPECT_TRUE(index.keys("sample").isEmpty());
    EXPECT_TRUE(index.hasSection("Mean"));
    EXPECT_FALSE(index.hasSection("sample"));
}

class VoiceIndexFile : public ::testing::Test {
  protected:
    // Every call overwrites the same word.idx; EXPECT_TRUE is used because gtest's ASSERT macros
    // need a void function and this one returns the path.
    QString write(const QByteArray& bytes) {
        const QString path = dir_.filePath("word.idx");
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    QTemporaryDir dir_;
};

TEST_F(VoiceIndexFile, ReadsGbkAndUtf8Files) {
    const QString text = QString::fromUtf8("[word]\r\n苹果=/语音/苹果.wav\r\n");
    // The same text as GBK, as plain UTF-8 and as UTF-8 after a BOM must all load to the same
    // entry.
    for (const QByteArray& bytes :
         {textcodec::toGbk(text), text.toUtf8(), QByteArray("\xEF\xBB\xBF") + text.toUtf8()}) {
        bool readable = false;
        const VoiceIndex index = VoiceIndex::load(write(bytes), &readable);
        EXPECT_TRUE(readable);
        EXPECT_EQ(index.value("word", QString::fromUtf8("苹果")),
                  QString::fromUtf8("/语音/苹果.wav"));
    }
}

TEST_F(VoiceIndexFile, MissingFileAnswersNothing) {
    bool readable = true;
    // A missing file sets readable to false and gives an index with no sections and no answers.
    const VoiceIndex index = VoiceIndex::load(dir_.filePath("none.idx"), &readable);
    EXPECT_FALSE(readable);
    EXPECT_FALSE(index.find("word", "apple"));
    EXPECT_TRUE(index.sectionNames().isEmpty());
}

} // namespace
