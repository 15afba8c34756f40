/*
 * Tests the scan that turns a folder tree into the word section of a voice index. It covers the
 * type table parsed from a semicolon list, the order and form of the written key=path lines, the
 * summary text with per-type counts and kilobytes, and the names that are skipped with their
 * reasons. makeIndex fills the counts of the TypeTable it is given, so each case builds a fresh
 * table and compares the summary with summaryText of that table. Trees are real files under a
 * temporary folder; the Names fixture makes them by raw bytes, because some of the names are not
 * valid text.
 */
#include "tabrix/indexmaker.h"
#include "tests/tabrix/treefixture.h"
#include "voiceindex/voiceindex.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace tabrix;

namespace {

// Each piece is trimmed and kept even when it ends up empty, but a last piece that is empty before
// trimming is dropped: "" gives no row, ";" gives one empty row, and "   " gives one empty row.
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
        // A fresh table per case, so no counts carry over from the case before.
        const TypeTable table = makeTypeTable(c.text);
        QStringList got;
        for (const TypeRow& row : table) {
            got << row.type;
            // matchLength counts the dot before the type: "wav" matches the last 4 characters,
            // ".wav", and an empty type matches 1, a final dot.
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
    // Of the 120 pieces only the first kMaxTypes are kept, in input order; the last row being t99
    // shows that the limit is 99.
    ASSERT_EQ(table.size(), kMaxTypes);
    EXPECT_EQ(table.first().type, QString("t1"));
    EXPECT_EQ(table.last().type, QString("t99"));
}

TEST(StripNullsTest, CutsAtTheFirstNul) {
    QString text = QString("apple.wav") + QChar(u'\0') + QString("junk");
    EXPECT_EQ(StripNulls(text), QString("apple.wav"));
    // The argument itself is cut, as well as the returned value.
    EXPECT_EQ(text, QString("apple.wav"));
    QString plain = "pear.mp3";
    EXPECT_EQ(StripNulls(plain), QString("pear.mp3"));
}

// lines are the expected entries in file order; "R/" is replaced by the root and a slash before
// comparing, and summary is the exact expected text with CRLF line ends.
struct ScanCase {
    const char* what;
    const char* types;
    QStringList tree;
    QStringList lines; // after "[word]"; "R" stands for the root folder
    const char* summary;
};

// Sizes in the summaries are kilobytes rounded down from the 1536-byte files: one file gives 1K,
// and three files give 4608 bytes, shown as 4K. In the depth case the five files make 7680 bytes,
// 7K, and the matching folder clip.wav is counted as a wav file but adds nothing to that figure.
// Matching is by suffix and by case, so plum.WAV and a bare "wav" are left out.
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
    {"names that cannot be one entry are skipped and named",
     "wav",
     {"a=b.wav", "[x] y.wav", "z.wav", "[disc]/c.wav"},
     {"z=R/z.wav", "c=R/[disc]/c.wav"},
     "建立索引的文件数：\r\n\r\nwav文件：2个;3K\r\n\r\n未建立索引的文件：2个\r\n"
     "[x] y.wav（名称会被读作节名）\r\na=b.wav（名称含“=”）"},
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
        // The cases share the fixture's folder, so each one starts from an empty root and no
        // index.
        QDir(root()).removeRecursively();
        QFile::remove(indexPath());
        makeTree(c.tree);
        TypeTable types = makeTypeTable(QString::fromUtf8(c.types));
        QStringList visited;
        const Result<IndexSummary> made =
            makeIndex(root(), indexPath(), types, [&](const QString& f) { visited << f; });
        ASSERT_TRUE(made.ok());
        EXPECT_EQ(made->text, QString::fromUtf8(c.summary));
        QStringList expected{"[word]"};
        for (const QString& line : c.lines) {
            expected << QString(line).replace("R/", root() + "/");
        }
        // These names are all ASCII, whose bytes are the same in GBK and UTF-8, so the UTF-8 form
        // of the expected lines must match the file byte for byte.
        EXPECT_EQ(indexBytes(), (expected.join("\r\n") + "\r\n").toUtf8());
        EXPECT_EQ(visited.first(), root() + "/");
    }
}

TEST_F(Scan, ALookupGivesTheFolderReachedFirst) {
    makeTree({"b/apple.wav", "a/apple.wav"});
    TypeTable types = makeTypeTable("wav");
    ASSERT_TRUE(makeIndex(root(), indexPath(), types).ok());
    const VoiceIndex index = VoiceIndex::load(indexPath());
    // Both apple entries are kept. A lookup, here with the key in other case, returns the first
    // one, which comes from a/ because subfolders are entered in name order.
    EXPECT_EQ(index.keys("word"), QStringList({"apple", "apple"}));
    EXPECT_EQ(index.value("word", "APPLE"), root() + "/a/apple.wav");
}

TEST_F(Scan, LinkedFoldersAreListedButNotEntered) {
    makeTree({"sub/s.wav"});
    // loop.wav is a link back to the root. Its name ends in .wav, so it is written as an entry,
    // but the scan does not follow it; following it would reach the root again and again.
    ASSERT_TRUE(QFile::link(root(), root() + "/sub/loop.wav"));
    TypeTable types = makeTypeTable("wav");
    ASSERT_TRUE(makeIndex(root(), indexPath(), types).ok());
    EXPECT_EQ(VoiceIndex::load(indexPath()).keys("word"), QStringList({"loop", "s"}));
}

TEST_F(Scan, RelativeFolderGivesAbsoluteEntries) {
    makeTree({"apple.wav"});
    const QString old = QDir::currentPath();
    // The relative name "voice" is read against the working folder. The working folder is restored
    // before the assertion, so a failure cannot leave it changed for later tests.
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
    // The folder "missing" does not exist, so the index file cannot be created, and the error
    // names the full path.
    const QString bad = dir_.filePath("missing/word.idx");
    const Result<IndexSummary> made = makeIndex(root(), bad, types);
    EXPECT_FALSE(made.ok());
    EXPECT_EQ(made.error(), QString::fromUtf8("无法写入索引文件：") + bad);
}

// File names an index may not be able to hold. Each case is scanned alone
// into a GBK index (the file every run starts from: missing or empty) and
// into a UTF-8 one.
struct NameCase {
    const char* what;
    QByteArray name;        // the bytes the file system holds; a "/" makes a folder
    const char* key;        // the entry's key when it is written
    const char* gbkReason;  // why a GBK index leaves it out; nullptr: written
    const char* utf8Reason; // the same for a UTF-8 index
};

// Reasons appear in the summary inside full-width parentheses after the name.
const char* kEncoding = "含索引文件编码无法保存的字符";
const char* kUndecodable = "文件名不是有效的文字，无法按名称找到";

// A GBK index skips the emoji, the CJK letter beyond the basic plane and the folder named with an
// emoji, while a UTF-8 index holds all three. Both skip "=", a name wholly in brackets, a line
// break and undecodable bytes, and both take an unclosed "[" as a plain key.
const NameCase kNames[] = {
    {"plain", "apple.wav", "apple", nullptr, nullptr},
    {"Chinese that GBK holds", "苹果.wav", "苹果", nullptr, nullptr},
    {"an emoji", "😀.wav", "😀", kEncoding, nullptr},
    {"a rare CJK letter (U+20000)", "𠀀.wav", "𠀀", kEncoding, nullptr},
    {"a folder GBK cannot name", "🎵/x.wav", "x", kEncoding, nullptr},
    {"\"=\" in the key", "a=b.wav", "", "名称含“=”", "名称含“=”"},
    {"a key read as a header", "[live] take.wav", "", "名称会被读作节名", "名称会被读作节名"},
    {"an unclosed \"[\" is a plain key", "[take.wav", "[take", nullptr, nullptr},
    {"a line break", "new\nline.wav", "", "名称含换行符", "名称含换行符"},
    {"bytes that are no UTF-8 (a GBK-named file)", "\xB2\xE2.wav", "", kUndecodable, kUndecodable},
    {"a folder of such bytes", "\xB2\xE2/in.wav", "", kUndecodable, kUndecodable},
};

class Names : public RecordingTree {
  protected:
    // Qt cannot list or remove a name that is no valid text: the tree goes by its bytes.
    ~Names() override { std::filesystem::remove_all(QFile::encodeName(dir_.path()).toStdString()); }

    // Removes by bytes for the same reason as the destructor, and deletes the index so the next
    // case starts from a missing one.
    void clearTree() const {
        std::filesystem::remove_all(QFile::encodeName(root()).toStdString());
        QFile::remove(indexPath());
    }

    // Makes the file by its bytes, which Qt cannot always spell.
    void makeRaw(const QByteArray& relative) const {
        // The path is built from the root's encoded bytes plus the raw relative bytes, so the name
        // is never decoded on the way.
        const std::filesystem::path path =
            (QFile::encodeName(root()) + '/' + relative).toStdString();
        std::filesystem::create_directories(path.parent_path());
        // Four bytes of content, so files made here add 0K to the summary.
        std::ofstream(path, std::ios::binary) << "RIFF";
        ASSERT_TRUE(std::filesystem::is_regular_file(path)) << path;
    }

    // Every entry of the index names a file that is there.
    void expectEveryEntryPointsAtItsFile() const {
        const VoiceIndex index = VoiceIndex::load(indexPath());
        for (const QString& key : index.keys("word")) {
            const QString path = index.value("word", key);
            EXPECT_TRUE(QFileInfo(path).isFile())
                << key.toStdString() << " -> " << path.toStdString();
        }
    }
};

TEST_F(Names, EachNameIsWrittenOrNamedInTheSummary) {
    // Each name is tried twice: with no index file, which gives a GBK index, and with a file
    // holding only the three bytes written below, which the maker reads as UTF-8.
    for (const bool utf8 : {false, true}) {
        for (const NameCase& c : kNames) {
            SCOPED_TRACE(std::string(utf8 ? "UTF-8 index: " : "GBK index: ") + c.what);
            clearTree();
            if (utf8) {
                QFile f(indexPath());
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write("\xEF\xBB\xBF");
            }
            makeRaw(c.name);
            TypeTable types = makeTypeTable("wav");
            const Result<IndexSummary> made = makeIndex(root(), indexPath(), types);
            ASSERT_TRUE(made.ok());
            const char* reason = utf8 ? c.utf8Reason : c.gbkReason;
            const VoiceIndex index = VoiceIndex::load(indexPath());
            if (reason == nullptr) {
                EXPECT_EQ(index.keys("word"), QStringList{QString::fromUtf8(c.key)});
                EXPECT_EQ(index.value("word", QString::fromUtf8(c.key)),
                          root() + "/" + QString::fromUtf8(c.name));
                EXPECT_EQ(types.first().fileCount, 1);
                EXPECT_TRUE(made->skipped.isEmpty());
                // With nothing skipped, the summary is exactly the per-type text built from the
                // filled table.
                EXPECT_EQ(made->text, summaryText(types));
            } else {
                EXPECT_TRUE(index.keys("word").isEmpty())
                    << index.keys("word").join(' ').toStdString();
                EXPECT_EQ(types.first().fileCount, 0);
                ASSERT_EQ(made->skipped.size(), 1);
                EXPECT_TRUE(made->skipped.first().path.startsWith(root() + "/"));
                // A skip adds a blank line, a count line and then one line per name, ending with
                // its reason in full-width parentheses.
                EXPECT_TRUE(made->text.startsWith(
                    summaryText(types) + QString::fromUtf8("\r\n\r\n未建立索引的文件：1个\r\n")))
                    << made->text.toStdString();
                EXPECT_TRUE(made->text.endsWith(
                    QString::fromUtf8("（") + QString::fromUtf8(reason) + QString::fromUtf8("）")))
                    << made->text.toStdString();
            }
            expectEveryEntryPointsAtItsFile();
        }
    }
}

TEST_F(Names, TheSummaryCountsEverySkipAndNamesTheFirstTen) {
    // Twelve names from 00=x.wav to 11=x.wav, zero-padded to two digits. With the undecodable
    // name, the emoji under sub/ (not held by the GBK index) and the line break, that makes 15
    // skips against one kept file.
    for (int i = 0; i < 12; ++i) {
        makeRaw(QString::fromUtf8("%1=x.wav").arg(i, 2, 10, QLatin1Char('0')).toUtf8());
    }
    makeRaw("\xB2\xE2.wav");
    makeRaw("sub/😀.wav");
    makeRaw("new\nline.wav");
    makeRaw("keep.wav");
    TypeTable types = makeTypeTable("wav");
    const Result<IndexSummary> made = makeIndex(root(), indexPath(), types);
    ASSERT_TRUE(made.ok());
    EXPECT_EQ(made->skipped.size(), 15);
    EXPECT_EQ(VoiceIndex::load(indexPath()).keys("word"), QStringList{"keep"});
    // keep.wav has 4 bytes, so it shows as 0K. Only the first ten skips in scan order are named:
    // the undecodable name, its bytes shown as backslash-x escapes, then 00 to 08. The other five
    // are only counted.
    EXPECT_EQ(made->text,
              QString::fromUtf8("建立索引的文件数：\r\n\r\nwav文件：1个;0K\r\n\r\n"
                                "未建立索引的文件：15个\r\n"
                                "\\xB2\\xE2.wav（文件名不是有效的文字，无法按名称找到）\r\n"
                                "00=x.wav（名称含“=”）\r\n01=x.wav（名称含“=”）\r\n"
                                "02=x.wav（名称含“=”）\r\n03=x.wav（名称含“=”）\r\n"
                                "04=x.wav（名称含“=”）\r\n05=x.wav（名称含“=”）\r\n"
                                "06=x.wav（名称含“=”）\r\n07=x.wav（名称含“=”）\r\n"
                                "08=x.wav（名称含“=”）\r\n"
                                "……另有5个"));
    // The rest are in the result, in scan order.
    EXPECT_EQ(made->skipped.at(12).path, root() + "/11=x.wav");
    // The line-break name comes after the twelve "=" names of the root, and the sub/ file comes
    // last, because own entries come before subfolders.
    EXPECT_EQ(made->skipped.at(13).path, root() + "/new\nline.wav");
    EXPECT_EQ(made->skipped.at(13).reason, SkipReason::LineBreak);
    EXPECT_EQ(made->skipped.at(14).path, root() + QString::fromUtf8("/sub/😀.wav"));
    EXPECT_EQ(made->skipped.at(14).reason, SkipReason::NotInEncoding);
}

// GBK bytes can happen to be valid UTF-8 ("说" is CB B5): the readers would
// take such an index for UTF-8 and find none of its Chinese names.
TEST_F(Names, AGbkIndexStaysReadAsGbk) {
    makeTree({QString::fromUtf8("说.wav")});
    TypeTable types = makeTypeTable("wav");
    ASSERT_TRUE(makeIndex(root(), indexPath(), types).ok());
    // The index must be marked and read as GBK, even though its bytes for this name also parse as
    // UTF-8.
    EXPECT_EQ(voiceindex::fileEncoding(indexPath()), voiceindex::Encoding::Gbk);
    const VoiceIndex index = VoiceIndex::load(indexPath());
    EXPECT_EQ(index.value("word", QString::fromUtf8("说")), root() + QString::fromUtf8("/说.wav"));
    EXPECT_EQ(index.keys("word").size(), 1);
    expectEveryEntryPointsAtItsFile();
}

TEST_F(Names, AnUnreadableFolderIsNamed) {
    // Permissions are not enforced for root, so the locked folder would still be read and nothing
    // would be skipped.
    if (::geteuid() == 0) {
        GTEST_SKIP() << "running as root: every folder can be read";
    }
    makeTree({"locked/in.wav", "open.wav"});
    // With only write permission the folder cannot be listed.
    ASSERT_TRUE(QFile::setPermissions(root() + "/locked", QFileDevice::WriteOwner));
    TypeTable types = makeTypeTable("wav");
    const Result<IndexSummary> made = makeIndex(root(), indexPath(), types);
    // Permissions are restored before any ASSERT can return early, so the temporary folder can
    // still be removed.
    QFile::setPermissions(root() + "/locked",
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ASSERT_TRUE(made.ok());
    ASSERT_EQ(made->skipped.size(), 1);
    // The folder itself is named, with a trailing slash; its files are not listed.
    EXPECT_EQ(made->skipped.first().path, root() + "/locked/");
    EXPECT_EQ(made->skipped.first().reason, SkipReason::FolderUnread);
}

TEST(RootFolder, OnlyTheRootAsks) {
    // A path made only of slashes is the root; an empty path is not.
    EXPECT_TRUE(isRootFolder("/"));
    EXPECT_TRUE(isRootFolder("//"));
    EXPECT_FALSE(isRootFolder("/home"));
    EXPECT_FALSE(isRootFolder(""));
}

} // namespace
