#include "tabrix/indexmaker.h"
#include "tests/tabrix/treefixture.h"
#include "voiceindex/voiceindex.h"

using namespace tabrix;

namespace {

TEST(TypeTable, TakesPiecesSeparatedBySemicolons) {
    struct Case {
        const char* text;
        QStringList types;
    } cases[] = {
        {"wav;mp3", {"wav", "mp3"}},
        {" wav ; mp3 ;", {"wav", "mp3"}},
        {"wav;;mp3", {"wav", "", "mp3"}},
        {"wav;av", {"wav", "av"}},
        {"   ", {""}},
        {"", {}},
        {";", {""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const TypeTable table = makeTypeTable(c.text);
        QStringList got;
        for (const TypeRow& row : table) {
            got << row.type;
            EXPECT_EQ(row.matchLength, row.type.size() + 1);
            EXPECT_EQ(row.fileCount, 0);
            EXPECT_EQ(row.byteTotal, 0);
        }
        EXPECT_EQ(got, c.types);
    }
}

TEST(TypeTable, KeepsAtMost99Rows) {
    QStringList pieces;
    for (int i = 1; i <= 120; ++i) {
        pieces << QString("t%1").arg(i);
    }
    const TypeTable table = makeTypeTable(pieces.join(';'));
    ASSERT_EQ(table.size(), kMaxTypes);
    EXPECT_EQ(table.first().type, QString("t1"));
    EXPECT_EQ(table.last().type, QString("t99"));
}

TEST(StripNullsTest, CutsAtTheFirstNul) {
    QString text = QString("apple.wav") + QChar(u'\0') + QString("junk");
    EXPECT_EQ(StripNulls(text), QString("apple.wav"));
    EXPECT_EQ(text, QString("apple.wav"));
    QString plain = "pear.mp3";
    EXPECT_EQ(StripNulls(plain), QString("pear.mp3"));
}

struct ScanCase {
    const char* what;
    const char* types;
    QStringList tree;
    QStringList lines; // after "[word]"; "R" stands for the root folder
    const char* summary;
};

const ScanCase kScans[] = {
    {"type comparison respects case",
     "wav;mp3",
     {"apple.wav", "pear.mp3", "plum.WAV"},
     {"apple=R/apple.wav", "pear=R/pear.mp3"},
     "建立索引的文件数：\r\n\r\nwav文件：1个;1K\r\nmp3文件：1个;1K"},
    {"only the matched type leaves the name",
     "wav",
     {"a.b.wav", ".wav", "wav", "New York.wav"},
     {"=R/.wav", "New York=R/New York.wav", "a.b=R/a.b.wav"},
     "建立索引的文件数：\r\n\r\nwav文件：3个;4K"},
    {"first matching row wins",
     "wav;av",
     {"x.wav", "y.av"},
     {"x=R/x.wav", "y=R/y.av"},
     "建立索引的文件数：\r\n\r\nwav文件：1个;1K\r\nav文件：1个;1K"},
    {"own entries before subfolders, depth first, in name order",
     "wav;mp3",
     {"b/apple.wav", "a/apple.wav", "a/deep/New York.mp3", "zebra.wav", "clip.wav/inner.wav",
      ".hidden/h.wav"},
     {"clip=R/clip.wav", "zebra=R/zebra.wav", "h=R/.hidden/h.wav", "apple=R/a/apple.wav",
      "New York=R/a/deep/New York.mp3", "apple=R/b/apple.wav", "inner=R/clip.wav/inner.wav"},
     "建立索引的文件数：\r\n\r\nwav文件：6个;7K\r\nmp3文件：1个;1K"},
    {"names that cannot be one entry are skipped",
     "wav",
     {"a=b.wav", "[x] y.wav", "z.wav", "[disc]/c.wav"},
     {"z=R/z.wav", "c=R/[disc]/c.wav"},
     "建立索引的文件数：\r\n\r\nwav文件：2个;3K"},
    {"an empty type matches names ending in a dot",
     "   ",
     {"odd.", "plain"},
     {"odd=R/odd."},
     "建立索引的文件数：\r\n\r\n文件：1个;1K"},
};

class Scan : public RecordingTree {};

TEST_F(Scan, WritesOneEntryPerMatchingName) {
    for (const ScanCase& c : kScans) {
        SCOPED_TRACE(c.what);
        QDir(root()).removeRecursively();
        QFile::remove(indexPath());
        makeTree(c.tree);
        TypeTable types = makeTypeTable(QString::fromUtf8(c.types));
        QStringList visited;
        const IndexResult made =
            makeIndex(root(), indexPath(), types, [&](const QString& f) { visited << f; });
        ASSERT_TRUE(made.ok());
        EXPECT_EQ(made.summary, QString::fromUtf8(c.summary));
        QStringList expected{"[word]"};
        for (const QString& line : c.lines) {
            expected << QString(line).replace("R/", root() + "/");
        }
        EXPECT_EQ(indexBytes(), (expected.join("\r\n") + "\r\n").toUtf8());
        EXPECT_EQ(visited.first(), root() + "/");
    }
}

TEST_F(Scan, ALookupGivesTheFolderReachedFirst) {
    makeTree({"b/apple.wav", "a/apple.wav"});
    TypeTable types = makeTypeTable("wav");
    ASSERT_TRUE(makeIndex(root(), indexPath(), types).ok());
    const VoiceIndex index = VoiceIndex::load(indexPath());
    EXPECT_EQ(index.keys("word"), QStringList({"apple", "apple"}));
    EXPECT_EQ(index.value("word", "APPLE"), root() + "/a/apple.wav");
}

TEST_F(Scan, LinkedFoldersAreListedButNotEntered) {
    makeTree({"sub/s.wav"});
    ASSERT_TRUE(QFile::link(root(), root() + "/sub/loop.wav"));
    TypeTable types = makeTypeTable("wav");
    ASSERT_TRUE(makeIndex(root(), indexPath(), types).ok());
    EXPECT_EQ(VoiceIndex::load(indexPath()).keys("word"), QStringList({"loop", "s"}));
}

TEST_F(Scan, RelativeFolderGivesAbsoluteEntries) {
    makeTree({"apple.wav"});
    const QString old = QDir::currentPath();
    QDir::setCurrent(dir_.path());
    TypeTable types = makeTypeTable("wav");
    const bool ok = makeIndex("voice", indexPath(), types).ok();
    QDir::setCurrent(old);
    ASSERT_TRUE(ok);
    EXPECT_EQ(VoiceIndex::load(indexPath()).value("word", "apple"), root() + "/apple.wav");
}

TEST_F(Scan, UnwritableIndexIsAFailure) {
    makeTree({"apple.wav"});
    TypeTable types = makeTypeTable("wav");
    const QString bad = dir_.filePath("missing/word.idx");
    const IndexResult made = makeIndex(root(), bad, types);
    EXPECT_FALSE(made.ok());
    EXPECT_EQ(made.failure, QString::fromUtf8("无法写入索引文件：") + bad);
}

TEST(RootFolder, OnlyTheRootAsks) {
    EXPECT_TRUE(isRootFolder("/"));
    EXPECT_TRUE(isRootFolder("//"));
    EXPECT_FALSE(isRootFolder("/home"));
    EXPECT_FALSE(isRootFolder(""));
}

} // namespace
