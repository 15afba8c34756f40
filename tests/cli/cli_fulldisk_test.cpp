// The command line on a file system that is full: every failure names the
// file it could not write and the system's reason, never another cause.
#include "platform/textcodec/textcodec.h"
#include "tests/cli/clirunner.h"
#include "tests/support/testenv.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/statvfs.h>

namespace {

constexpr const char* kNoSpace = "No space left on device";

// A small file system of the test's own (tmpfs) under the test's folder.
// Mounting needs root; elsewhere the tests skip.
class FullDisk : public ::testing::Test {
  protected:
    void SetUp() override {
        disk_ = home_.file("disk");
        ASSERT_TRUE(QDir().mkpath(disk_));
        if (::mount("tmpfs", QFile::encodeName(disk_).constData(), "tmpfs", 0, "size=4m") != 0) {
            GTEST_SKIP() << "cannot mount a small file system here (" << std::strerror(errno)
                         << "): the full-disk cases need root";
        }
        mounted_ = true;
        home_.addLetters();
        ASSERT_TRUE(textcodec::writeTextFile(home_.file("words.txt"),
                                             "apple=n. 苹果\ncat=n. 猫\nmilk=n. 牛奶\n"));
    }

    void TearDown() override {
        if (mounted_) {
            ::umount2(QFile::encodeName(disk_).constData(), MNT_DETACH);
        }
    }

    QString disk(const QString& name) const { return disk_ + "/" + name; }

    // Fills the small file system with one file until about `room` bytes
    // are left free (0: none).
    void fill(qint64 room) {
        struct statvfs fs {};
        ASSERT_EQ(::statvfs(QFile::encodeName(disk_).constData(), &fs), 0);
        const qint64 free = static_cast<qint64>(fs.f_bavail) * static_cast<qint64>(fs.f_frsize);
        QFile filler(disk("filler"));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray chunk(64 * 1024, '\0');
        qint64 left = room > 0 ? free - room : free + chunk.size();
        while (left > 0 &&
               filler.write(chunk.constData(), std::min<qint64>(left, chunk.size())) > 0) {
            left -= chunk.size();
        }
    }

    // A program folder on the small file system, holding the letters and
    // the three words.
    QString programFolderOnDisk() {
        const QString folder = disk("home");
        EXPECT_TRUE(QDir().mkpath(folder + "/letter"));
        for (const QString& n : QDir(home_.file("letter")).entryList(QDir::Files)) {
            QFile::copy(home_.file("letter/" + n), folder + "/letter/" + n);
        }
        const CliRun r = runCli({"--home", folder, "import", home_.file("words.txt")});
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        return folder;
    }

    TestHome home_;
    QString disk_;
    bool mounted_ = false;
};

TEST_F(FullDisk, GenerateInAFullProgramFolderSaysTheLockFileCannotBeWritten) {
    const QString folder = programFolderOnDisk();
    fill(0);
    const CliRun r = runCli({"--home", folder, "generate", "--output", home_.file("out")});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains("Error in Doing: Cannot make the run lock " + folder +
                               "/tmp/run.lock: " + kNoSpace))
        << r.err.toStdString();
    // Not the text of a lock another run holds.
    EXPECT_FALSE(r.err.contains(QString::fromUtf8("另一个"))) << r.err.toStdString();
}

TEST_F(FullDisk, GenerateIntoAFullOutputFolderSaysWhichFileAndWhy) {
    ASSERT_EQ(runCli({"import", home_.file("words.txt")}).code, 0);
    const QString out = disk("out");
    ASSERT_TRUE(QDir().mkpath(out));
    fill(8 * 1024); // a part of the group's MP3 fits
    const CliRun r = runCli({"generate", "--output", out});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains("Cannot write " + out + "/")) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(kNoSpace)) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains("Unknown error")) << r.err.toStdString();
}

TEST_F(FullDisk, ImportIntoAFullWordDatabaseNamesTheFileAndTheCause) {
    const QString folder = programFolderOnDisk();
    QString list;
    for (int i = 0; i < 3000; ++i) {
        list += QStringLiteral("word%1=n. 词%1--An example sentence for word %1.\n").arg(i);
    }
    ASSERT_TRUE(textcodec::writeTextFile(home_.file("more.txt"), list));
    fill(0);
    const CliRun r = runCli({"--home", folder, "import", home_.file("more.txt")});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains("Cannot store the words in " + folder + "/word.db: ") &&
                r.err.contains("database or disk is full"))
        << r.err.toStdString();
    EXPECT_FALSE(r.err.contains("no transaction is active")) << r.err.toStdString();
    const CliRun listed = runCli({"--home", folder, "list"});
    EXPECT_EQ(textcodec::splitLines(listed.out).size(), 3) << listed.err.toStdString();
}

TEST_F(FullDisk, IndexRepairOnAFullDiskSaysWhyAndKeepsTheIndex) {
    QByteArray index;
    for (int i = 0; i < 1000; ++i) {
        index += QStringLiteral("word%1=/voices/w%1.wav\r\n").arg(i).toLatin1();
    }
    const QString path = disk("voices.ini");
    writeFileContents(path, index);
    fill(8 * 1024); // a part of the new index fits
    const CliRun r = runCli({"check-index", "--repair", path});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(path)) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(kNoSpace)) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains("Unknown error")) << r.err.toStdString();
    EXPECT_EQ(fileContents(path), index);
}

} // namespace
