// Only regular files of a word list's size are read, and a FIFO or a device
// never blocks or fills the memory.
#include "lexiphon/settings/settings.h"
#include "lexiphon/wordstore/importlist.h"
#include "lexiphon/wordstore/wordlistfile.h"
#include "platform/prompts/prompts.h"
#include "tests/support/testenv.h"

#include "tests/import/showentries.h"
#include <QDir>
#include <QFile>
#include <QStringEncoder>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

using Kind = WordListFault::Kind;

// Creates or truncates the file and resizes it to size bytes, which leaves only NUL bytes and, for
// 2 GB, a sparse file that takes no real space. A failure is recorded, but the path is still
// returned so the case goes on.
QString sized(const QString& path, qint64 size) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || !f.resize(size)) {
        ADD_FAILURE() << "cannot make " << path.toStdString();
    }
    return path;
}

// Writes the bytes with the test environment's helper and hands the path on, so each case's maker
// stays one expression.
QString written(const QString& path, const QByteArray& bytes) {
    writeFileContents(path, bytes);
    return path;
}

// A kind of file and the fault the reader must report for it. No fault means the read must give
// the file's exact bytes.
struct FileCase {
    const char* name;
    // Makes the file in the folder and gives its path ("" when this machine cannot).
    std::function<QString(const QString& folder)> make;
    std::optional<Kind> fault;
};

// The size cases sit on the limit: kWordListMaxBytes bytes is read, one more byte is TooLarge, and
// a 2 GB sparse file (qint64(2) << 30 = 2147483648 bytes) must be refused by its size. The GDS
// file holds only NULs yet is accepted, while NULs in a .csv make it Binary.
const FileCase kFileCases[] = {
    {"a text list", [](const QString& d) { return written(d + "/a.txt", "apple=苹果\r\n"); },
     std::nullopt},
    {"a UTF-16 list with its BOM",
     [](const QString& d) {
         // UTF-16LE with a BOM holds NUL bytes, since each ASCII letter is followed by 00, yet it
         // must not count as binary.
         return written(d + "/a.txt", QStringEncoder(QStringEncoder::Utf16LE,
                                                     QStringEncoder::Flag::WriteBom)(u"a\tb"));
     },
     std::nullopt},
    {"a GDS list (NULs pad its records)",
     [](const QString& d) { return sized(d + "/a.gds", kGdsHeaderSize + kGdsRecordSize); },
     std::nullopt},
    {"a list of the largest size",
     [](const QString& d) { return written(d + "/a.txt", QByteArray(kWordListMaxBytes, 'a')); },
     std::nullopt},
    {"a list one byte larger",
     [](const QString& d) { return written(d + "/a.txt", QByteArray(kWordListMaxBytes + 1, 'a')); },
     Kind::TooLarge},
    {"a sparse file of 2 GB",
     [](const QString& d) { return sized(d + "/big.txt", qint64(2) << 30); }, Kind::TooLarge},
    {"NUL bytes in a text list",
     [](const QString& d) { return written(d + "/a.csv", QByteArray("a,b\0\0", 5)); },
     Kind::Binary},
    {"nothing at the path", [](const QString& d) { return d + "/gone.txt"; }, Kind::Missing},
    {"a folder",
     [](const QString& d) {
         // A folder with a list's extension, so the extension alone cannot let it through.
         QDir(d).mkdir("dir.txt");
         return d + "/dir.txt";
     },
     Kind::NotRegular},
    {"a FIFO",
     [](const QString& d) {
         const QString path = d + "/fifo.txt";
         // If mkfifo returns nonzero, the empty path makes the test skip this case instead of
         // failing it.
         return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0 ? path : QString();
     },
     Kind::NotRegular},
    {"a .gds linked to a character device",
     [](const QString& d) {
         // The same device as /dev/zero, made here: never the machine's own /dev.
         const QString node = d + "/zero";
         // Making a character device usually needs privileges. Without them the empty path skips
         // the case.
         if (::mknod(QFile::encodeName(node).constData(), S_IFCHR | 0600, makedev(1, 5)) != 0) {
             return QString();
         }
         // QFile::link makes a symbolic link here, so the reader must follow it to the device and
         // refuse it as NotRegular even though the name ends in .gds.
         QFile::link(node, d + "/x.gds");
         return d + "/x.gds";
     },
     Kind::NotRegular},
};

void PrintTo(const FileCase& c, std::ostream* os) {
    *os << c.name;
}

class WordListFiles : public ::testing::TestWithParam<FileCase> {};

// Runs both the reading call and the check that does not read, and compares each with the case's
// expected fault.
TEST_P(WordListFiles, AreReadOnlyWhenRegularAndSmall) {
    const FileCase& c = GetParam();
    TestHome home;
    const QString path = c.make(home.path());
    if (path.isEmpty()) {
        GTEST_SKIP() << "this machine cannot make " << c.name;
    }
    const WordListFile file = readWordListFile(path);
    const std::optional<WordListFault> checked = wordListFileFault(path);
    if (!c.fault) {
        // The streamed message is only built when the expectation fails, that is when a fault is
        // present, so *file.fault is set whenever it is read.
        EXPECT_FALSE(file.fault) << wordListFaultLine(path, *file.fault).toStdString();
        EXPECT_FALSE(checked);
        EXPECT_EQ(file.bytes, fileContents(path));
        return;
    }
    ASSERT_TRUE(file.fault);
    EXPECT_EQ(file.fault->kind, *c.fault) << wordListFaultLine(path, *file.fault).toStdString();
    // A refused file must yield no bytes at all.
    EXPECT_TRUE(file.bytes.isEmpty());
    // The check without reading agrees, except on what only the bytes show.
    if (*c.fault == Kind::Binary) {
        // For NUL bytes in a text list, the stat-only check returns no fault.
        EXPECT_FALSE(checked);
    } else {
        ASSERT_TRUE(checked);
        EXPECT_EQ(checked->kind, *c.fault);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, WordListFiles, ::testing::ValuesIn(kFileCases),
                         [](const ::testing::TestParamInfo<FileCase>& p) {
                             return caseName(p.param.name);
                         });

} // namespace

// Each fault is said in the window's words and on the command line, naming
// the file and what is wrong with it.
TEST(WordListFaults, AreSaidInBothLanguages) {
    struct Case {
        WordListFault fault;
        const char* text;
        const char* line;
    };
    // Each fault holds a kind, a detail string and a size. Only TooLarge uses the size: 2 << 30
    // bytes prints as 2.0 GB, next to the 8.0 MB limit.
    const Case cases[] = {
        {{Kind::Missing, {}, 0}, "找不到单词文件：/w/a.txt", "cannot read /w/a.txt: no such file"},
        {{Kind::Unreadable, "Permission denied", 0},
         "无法读取单词文件：/w/a.txt\nPermission denied",
         "cannot read /w/a.txt: Permission denied"},
        {{Kind::NotRegular, "a FIFO", 0},
         "不是普通文件，不能作为单词文件导入：/w/a.txt",
         "/w/a.txt is not a regular file (a FIFO)"},
        {{Kind::TooLarge, {}, qint64(2) << 30},
         "单词文件太大（2.0 GB），不能导入：/w/a.txt\n一个单词表最多 7999 个单词，单词文件不能超过 "
         "8.0 MB。",
         "/w/a.txt is too large for a word list (2.0 GB; a list holds at most 7999 words, a file "
         "at most 8.0 MB)"},
        {{Kind::Binary, {}, 0},
         "不是单词文件（二进制数据）：/w/a.txt",
         "/w/a.txt is not a word list (binary data)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(wordListFaultText("/w/a.txt", c.fault), QString::fromUtf8(c.text));
        EXPECT_EQ(wordListFaultLine("/w/a.txt", c.fault), QString::fromUtf8(c.line));
    }
}

// The import says the fault in its box and stores nothing.
TEST(WordListFaults, EndTheImportWithTheirMessage) {
    TestHome home;
    WordDb db;
    // The import needs an open database, and ASSERT stops the test here if the file cannot be
    // opened.
    ASSERT_TRUE(succeeded(db.open(home.file("word.db"))));
    ASSERT_EQ(::mkfifo(QFile::encodeName(home.file("fifo.txt")).constData(), 0600), 0);
    ScriptedPrompts prompts;
    int finished = 0;
    ImportObserver observer;
    observer.finished = [&] { ++finished; };
    // Importing a FIFO must fail at the read. The result is ReadFailed with nothing stored, the
    // prompts hold one Chinese message naming the file, and the finished callback is still called
    // exactly once.
    const ImportResult result =
        importlist(home.file("fifo.txt"), db, defaultSettings(), prompts, observer);
    EXPECT_EQ(result.outcome, ImportResult::Outcome::ReadFailed);
    EXPECT_EQ(result.stored, 0);
    EXPECT_EQ(prompts.messages(),
              QStringList{QStringLiteral("不是普通文件，不能作为单词文件导入：") +
                          home.file("fifo.txt")});
    EXPECT_EQ(finished, 1);
}
