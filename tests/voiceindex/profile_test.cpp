/*
 * Tests the profile-style access to index files: reads that cut a value to a byte capacity counted
 * in GBK, lists packed as NUL-separated names, one-shot reads straight from a path, and the
 * writes. The cases check that writeEntry replaces the first matching key in place or appends to
 * the section, and otherwise adds a new section at the end. They also check that writeEntry
 * refuses anything that would not read back as one entry, and writes in the encoding the readers
 * will see. The ProfileFile tests share one path inside a per-test temporary folder, so each case
 * removes or rewrites the file first.
 */
#include "platform/textcodec/textcodec.h"
#include "tests/support/testenv.h"
#include "voiceindex/voiceindex.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace voiceindex;

namespace {

// ASSERT_TRUE inside a void helper returns only from the helper; the failure is still recorded,
// but the caller goes on with whatever file is there.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The capacity counts a terminating NUL, so at most capacity - 1 GBK bytes come back, and never
// part of a character. "/语音/苹果.wav" is 1+2+2+1+2+2+4 = 14 bytes. With capacity 5, four bytes fit:
// "/语" takes 3 and 音 would need two more, so the result is "/语". With capacity 3, only "/" fits.
TEST(ProfileLookup, CutsToTheCapacity) {
    const QString longPath = "/voice/" + QString(600, u'x') + ".wav";
    const QString exact = QString(510, u'y');
    const QString chinese = QString::fromUtf8("/语音/苹果.wav"); // 14 GBK bytes
    const VoiceIndex index = VoiceIndex::parse("[word]\r\nlong=" + longPath + "\r\nexact=" + exact +
                                               "\r\ncn=" + chinese + "\r\n");
    struct Case {
        const char* key;
        int capacity;
        QString text;
    } cases[] = {
        {"long", kReaderCapacity, longPath.left(510)},
        {"exact", kReaderCapacity, exact},
        {"exact", 510, exact.left(509)},
        {"cn", 99, chinese},
        {"cn", 5, QString::fromUtf8("/语")}, // 4 bytes fit
        {"cn", 3, QString::fromUtf8("/")},   // never half a character
        {"cn", 1, QString()},
        {"cn", 0, QString()},
        {"missing", 511, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.capacity));
        const ProfileText got = lookup(index, "word", c.key, c.capacity);
        EXPECT_EQ(got.text, c.text);
        // The length reported is the GBK byte count of the returned text, not its QString length.
        EXPECT_EQ(got.length, textcodec::gbkLength(c.text));
        // Length stays below the capacity so the NUL has room; max with 1 lets the capacity-0 case
        // pass with length 0.
        EXPECT_LT(got.length, std::max(c.capacity, 1));
    }
}

// Each name takes its bytes plus one NUL, and a final NUL closes the list but is not counted. Here
// that is 5 + 5 + 7 = 17, so 18 is the least capacity that holds it all. With less room the packed
// bytes stop at capacity - 2: 17 gives "word\0mean\0sampl" (15), and 10 gives "word\0mea" (8).
TEST(ProfileList, PacksNamesWithTheirNuls) {
    const QStringList names{"word", "mean", "sample"};
    struct Case {
        int capacity;
        QStringList items;
        int count;
    } cases[] = {
        {99, names, 17},                     // 5 + 5 + 7, the final NUL not counted
        {18, names, 17},                     // exactly enough
        {17, {"word", "mean", "sampl"}, 15}, // cut: capacity - 2
        {10, {"word", "mea"}, 8},
        {2, {}, 0},
        {1, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.capacity);
        const ProfileList got = packList(names, c.capacity);
        EXPECT_EQ(got.items, c.items);
        EXPECT_EQ(got.count, c.count);
    }
}

class ProfileFile : public ::testing::Test {
  protected:
    // Every name resolves inside dir_, which is removed with the fixture, so no test sees
    // another's files.
    QString path(const QString& name = "word.idx") const { return dir_.filePath(name); }
    QTemporaryDir dir_;
};

TEST_F(ProfileFile, OneShotReadsAnswerFromTheFile) {
    writeBytes(path(), "[word]\r\napple=/a.wav\r\npear=/p.wav\r\n[mean]\r\napple=/m.wav\r\n");
    EXPECT_EQ(lookup(path(), "WORD", "Apple", kReaderCapacity).text, QString("/a.wav"));
    EXPECT_EQ(lookup(path(), "sample", "apple", kReaderCapacity).length, 0);
    EXPECT_EQ(lookup(path("none.idx"), "word", "apple", kReaderCapacity).length, 0);
    EXPECT_EQ(sectionNames(path(), 99).items, QStringList({"word", "mean"}));
    // The word section's keys pack as "apple\0pear\0", which is 6 + 5 = 11 bytes; the same call on
    // a missing file gives 0.
    EXPECT_EQ(sectionKeys(path(), "word", 520).count, 11);
    EXPECT_EQ(sectionKeys(path("none.idx"), "word", 520).count, 0);
}

struct WriteCase {
    const char* what;
    // A value of nullopt means the file does not exist before the write; an empty QByteArray means
    // it exists with no bytes.
    std::optional<QByteArray> before; // nullopt: no file
    const char* section;
    const char* key;
    const char* value;
    QByteArray after;
};

// Expected bytes show the placement rules. The first key matching in any case is replaced and
// keeps its spelling, and later duplicates are untouched. A new entry goes after the section's
// last entry and before a trailing blank line. An unterminated last line gets its CRLF. A new
// section is written with the name as given. Non-ASCII text is written in GBK unless the file
// already reads as UTF-8.
const WriteCase kWrites[] = {
    {"replace keeps the line count and the key's spelling",
     "[word]\r\nApple=/old.wav\r\npear=/p.wav\r\napple=/second.wav\r\n", "WORD", "apple",
     "/new.wav", "[word]\r\nApple=/new.wav\r\npear=/p.wav\r\napple=/second.wav\r\n"},
    {"append at the end of the section", "[word]\r\napple=/a.wav\r\n\r\n[mean]\r\nx=/m.wav\r\n",
     "word", "pear", "/p.wav",
     "[word]\r\napple=/a.wav\r\npear=/p.wav\r\n\r\n[mean]\r\nx=/m.wav\r\n"},
    {"append to the last section", "[mean]\r\nx=/m.wav\r\n[word]\r\napple=/a.wav", "word", "pear",
     "/p.wav", "[mean]\r\nx=/m.wav\r\n[word]\r\napple=/a.wav\r\npear=/p.wav\r\n"},
    {"missing section appended", "[word]\r\napple=/a.wav\r\n", "sample", "apple", "/s.wav",
     "[word]\r\napple=/a.wav\r\n[sample]\r\napple=/s.wav\r\n"},
    {"headerless file gets a section", "apple=/a.wav\r\n", "word", "apple", "/w.wav",
     "apple=/a.wav\r\n[word]\r\napple=/w.wav\r\n"},
    {"missing file created", std::nullopt, "WORD", "New York", "/v/ny.wav",
     "[WORD]\r\nNew York=/v/ny.wav\r\n"},
    {"empty file", QByteArray(), "word", "apple", "/a.wav", "[word]\r\napple=/a.wav\r\n"},
    {"blanks around the key dropped", "[word]\r\n", "word", "  apple ", "/a.wav",
     "[word]\r\napple=/a.wav\r\n"},
    {"written in GBK", "[word]\r\n", "word", "苹果", "/语音.wav",
     "[word]\r\n\xC6\xBB\xB9\xFB=/\xD3\xEF\xD2\xF4.wav\r\n"},
    {"a UTF-8 file stays UTF-8", "[word]\r\n\xE6\xA2\xA8=/p.wav\r\n", "word", "苹果", "/a.wav",
     "[word]\r\n\xE6\xA2\xA8=/p.wav\r\n\xE8\x8B\xB9\xE6\x9E\x9C=/a.wav\r\n"},
};

TEST_F(ProfileFile, WriteEntryPlacesTheEntry) {
    for (const WriteCase& c : kWrites) {
        SCOPED_TRACE(c.what);
        // Cases share one path, so the previous case's file is removed before this one sets up its
        // own.
        QFile::remove(path());
        if (c.before) {
            writeBytes(path(), *c.before);
        }
        ASSERT_TRUE(writeEntry(path(), QString::fromUtf8(c.section), QString::fromUtf8(c.key),
                               QString::fromUtf8(c.value)));
        EXPECT_EQ(fileContents(path()), c.after);
    }
}

// A '=' in the key would end the key early, and a line break in the key or value would start
// another line. A key that reads as a header after its blanks are dropped would open a section. A
// ']' in a section name cannot be written as a header. Each refusal must leave the file byte for
// byte as it was.
TEST_F(ProfileFile, WriteEntryRefusesWhatCannotBeOneEntryAndSaysWhy) {
    const QByteArray before = "[word]\r\napple=/a.wav\r\n";
    writeBytes(path(), before);
    const struct {
        const char* section;
        const char* key;
        const char* value;
        const char* why; // a piece of the failure's message
    } cases[] = {
        {"word", "a=b", "/x.wav", "cannot be stored as one entry"},
        {"word", "two\nlines", "/x.wav", "cannot be stored as one entry"},
        {"word", "apple", "/x\r\n[mean]", "cannot be stored as one entry"},
        {"wo]rd", "apple", "/x.wav", "\"wo]rd\" cannot be the name of a section"},
        // A key that reads as a header would move every later entry out of the section.
        {"word", "[mean]", "/x.wav", "cannot be stored as one entry"},
        {"word", " [live] take", "/x.wav", "cannot be stored as one entry"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        const Status written = writeEntry(path(), c.section, c.key, c.value);
        EXPECT_FALSE(written.ok());
        EXPECT_TRUE(written.error().contains(c.why)) << written.error().toStdString();
    }
    // All six refusals leave the file unchanged.
    EXPECT_EQ(fileContents(path()), before);
}

// A write that fails names the file and the system's reason.
TEST_F(ProfileFile, AFailedWriteNamesTheFile) {
    // No folder on this path exists, so opening for writing fails. All three writers must report
    // the same "cannot write the index file <path>: " prefix followed by the system's reason, and
    // must not create the file.
    const QString nowhere = dir_.filePath("no/such/folder/word.idx");
    const Status writes[] = {
        writeEntry(nowhere, "word", "a", "/a.wav"),
        appendLines(nowhere, {"[word]"}),
        writeLines(nowhere, {"[word]"}),
    };
    for (const Status& written : writes) {
        EXPECT_FALSE(written.ok());
        EXPECT_TRUE(written.error().startsWith("cannot write the index file " + nowhere + ": "))
            << written.error().toStdString();
    }
    EXPECT_FALSE(QFile::exists(nowhere));
}

// With two "apple" entries, lookups answer with the first; writeEntry replaces that first one, so
// the new value is what a later lookup returns.
TEST_F(ProfileFile, ReplacedEntryIsWhatALookupReturns) {
    writeBytes(path(), "[word]\r\napple=/a.wav\r\napple=/b.wav\r\n");
    ASSERT_TRUE(writeEntry(path(), "word", "APPLE", "/c.wav"));
    EXPECT_EQ(lookup(path(), "word", "apple", kReaderCapacity).text, QString("/c.wav"));
}

TEST_F(ProfileFile, WholeFileWrites) {
    // appendLines creates the missing file, ends each line with CRLF, and with no encoding given
    // writes 梨 in GBK as C0 E6.
    ASSERT_TRUE(appendLines(path(), {"[word]"}));
    ASSERT_TRUE(appendLines(path(), {"apple=/a.wav", QString::fromUtf8("梨=/p.wav")}));
    EXPECT_EQ(fileContents(path()), QByteArray("[word]\r\napple=/a.wav\r\n\xC0\xE6=/p.wav\r\n"));

    // Rebuilding a headerless file behind a "[word]" header makes every line answer.
    const QString bare = path("bare.idx");
    writeBytes(bare, "apple=/a.wav\r\npear=/p.wav\r\n");
    // Lines before any header belong to no section, so the headerless file answers nothing until a
    // "[word]" line is put in front.
    EXPECT_EQ(lookup(bare, "word", "pear", kReaderCapacity).length, 0);
    QString text;
    ASSERT_TRUE(textcodec::readTextFile(bare, &text));
    QStringList lines = textcodec::splitLines(text);
    lines.prepend("[word]");
    ASSERT_TRUE(writeLines(bare, lines));
    EXPECT_EQ(lookup(bare, "word", "apple", kReaderCapacity).text, QString("/a.wav"));
    EXPECT_EQ(lookup(bare, "word", "pear", kReaderCapacity).text, QString("/p.wav"));
    EXPECT_EQ(backupPath(bare), bare + ".bak");
}

} // namespace

// A missing file, an empty file and a pure-ASCII file all count as GBK; a BOM, even with nothing
// after it, makes the file UTF-8.
TEST_F(ProfileFile, TheEncodingIsTheOneTheReadersSee) {
    struct Case {
        const char* what;
        std::optional<QByteArray> bytes;
        Encoding encoding;
    } cases[] = {
        {"missing", std::nullopt, Encoding::Gbk},
        {"empty", QByteArray(), Encoding::Gbk},
        {"ASCII only", "[word]\r\napple=/a.wav\r\n", Encoding::Gbk},
        {"GBK", "[word]\r\n\xC6\xBB\xB9\xFB=/a.wav\r\n", Encoding::Gbk},
        {"UTF-8", "[word]\r\n\xE8\x8B\xB9\xE6\x9E\x9C=/a.wav\r\n", Encoding::Utf8},
        {"a BOM alone", "\xEF\xBB\xBF", Encoding::Utf8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(path());
        if (c.bytes) {
            writeBytes(path(), *c.bytes);
        }
        EXPECT_EQ(fileEncoding(path()), c.encoding);
    }
}

// Emoji and 𠀀 lie outside the Basic Multilingual Plane and GBK has no bytes for them, while UTF-8
// holds any character. The "?😀" case must still be refused although it also contains a plain '?'.
TEST(ProfileEncoding, GbkHoldsNoEmojiAndNoRareLetter) {
    EXPECT_TRUE(canEncode("apple=/a.wav", Encoding::Gbk));
    EXPECT_TRUE(canEncode(QString::fromUtf8("苹果=/语音/苹果.wav"), Encoding::Gbk));
    EXPECT_FALSE(canEncode(QString::fromUtf8("😀=/v/😀.wav"), Encoding::Gbk));
    EXPECT_FALSE(canEncode(QString::fromUtf8("𠀀"), Encoding::Gbk));
    EXPECT_FALSE(canEncode(QString::fromUtf8("?😀"), Encoding::Gbk));
    EXPECT_TRUE(canEncode(QString::fromUtf8("😀=/v/😀.wav"), Encoding::Utf8));
    EXPECT_TRUE(canEncode(QString::fromUtf8("𠀀"), Encoding::Utf8));
}

TEST_F(ProfileFile, WriteEntryRefusesWhatTheEncodingCannotHold) {
    const QByteArray gbk = "[word]\r\napple=/a.wav\r\n";
    writeBytes(path(), gbk);
    // Both the key and the value are checked against the GBK file's encoding, and the refused
    // writes leave its bytes unchanged.
    EXPECT_FALSE(writeEntry(path(), "word", QString::fromUtf8("😀"), "/v/smile.wav"));
    EXPECT_FALSE(writeEntry(path(), "word", "smile", QString::fromUtf8("/v/😀.wav")));
    EXPECT_EQ(fileContents(path()), gbk);

    const QByteArray utf8 = "\xEF\xBB\xBF[word]\r\napple=/a.wav\r\n";
    writeBytes(path(), utf8);
    // The same emoji entry is accepted once the file starts with a BOM, and reading back through
    // VoiceIndex::load recovers it.
    ASSERT_TRUE(writeEntry(path(), "word", QString::fromUtf8("😀"), QString::fromUtf8("/v/😀.wav")));
    EXPECT_EQ(VoiceIndex::load(path()).value("word", QString::fromUtf8("😀")),
              QString::fromUtf8("/v/😀.wav"));
}

TEST_F(ProfileFile, AppendsInTheEncodingGiven) {
    // An explicit UTF-8 encoding writes 梨 as E6 A2 A8 and, as the expected bytes show, adds no
    // BOM.
    ASSERT_TRUE(appendLines(path(), {"[word]", QString::fromUtf8("梨=/p.wav")}, Encoding::Utf8));
    EXPECT_EQ(fileContents(path()), QByteArray("[word]\r\n\xE6\xA2\xA8=/p.wav\r\n"));
    ASSERT_TRUE(appendLines(path("gbk.idx"), {QString::fromUtf8("梨=/p.wav")}, Encoding::Gbk));
    EXPECT_EQ(fileContents(path("gbk.idx")), QByteArray("\xC0\xE6=/p.wav\r\n"));
}

TEST_F(ProfileFile, AGbkFileThatLooksLikeUtf8GetsAMarker) {
    // "说" in GBK is CB B5, which is also valid UTF-8 (U+02F5).
    const QString entry = QString::fromUtf8("说=/v/说.wav");
    // The default GBK write stores 说 as CB B5, which also decodes as UTF-8, so the next assertion
    // sees UTF-8.
    ASSERT_TRUE(appendLines(path(), {"[word]", entry}));
    ASSERT_EQ(fileEncoding(path()), Encoding::Utf8);
    // keepReadingAsGbk marks the file so that fileEncoding and VoiceIndex::load read it as GBK
    // again; keys and values then come back as written.
    ASSERT_TRUE(keepReadingAsGbk(path()));
    EXPECT_EQ(fileEncoding(path()), Encoding::Gbk);
    const VoiceIndex index = VoiceIndex::load(path());
    EXPECT_EQ(index.value("word", QString::fromUtf8("说")), QString::fromUtf8("/v/说.wav"));
    EXPECT_EQ(index.keys("word"), QStringList{QString::fromUtf8("说")});

    // A file that reads as GBK already is left alone.
    const QByteArray plain = "[word]\r\n\xC6\xBB\xB9\xFB=/a.wav\r\n";
    writeBytes(path("plain.idx"), plain);
    // A file that already reads as GBK stays byte for byte the same, and a missing file makes
    // keepReadingAsGbk return false.
    ASSERT_TRUE(keepReadingAsGbk(path("plain.idx")));
    EXPECT_EQ(fileContents(path("plain.idx")), plain);
    EXPECT_FALSE(keepReadingAsGbk(path("missing.idx")));
}
