// Commands that write the registry or an index report what they could not
// write: a failed "set" exits 1 with the reason, "make-index" names the files
// it left out.
#include "platform/textcodec/textcodec.h"
#include "tests/cli/clirunner.h"
#include "tests/support/testenv.h"
#include "voiceindex/voiceindex.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Each test gets its own TestHome, and with it a registry path that the tests can redirect.
class CliWrites : public ::testing::Test {
  protected:
    // Points the commands at another registry file for the rest of the test
    // (TestHome puts the first one back).
    void useRegistry(const QString& path) { qputenv("LEXIPHON_REGISTRY", path.toUtf8()); }

    // Parent folders are made first. With no bytes, the result is an empty file. The ASSERT ends
    // only this helper, not the calling test.
    void writeFile(const QString& path, const QByteArray& bytes = {}) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // "set" failed: exit 1, nothing on stdout, one line on stderr that says why.
    void expectSetFails(const QString& registryPath, const QString& reason) {
        // The value 7 is only something to write, and any failure must leave stdout empty.
        const CliRun r = runCli({"set", "MergeNum", "7"});
        EXPECT_EQ(r.code, 1);
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
        const QStringList lines = textcodec::splitLines(r.err);
        ASSERT_EQ(lines.size(), 1) << r.err.toStdString();
        EXPECT_TRUE(lines.first().startsWith("lexiphon-cli: set: cannot write the registry file " +
                                             registryPath + ": " + reason))
            << lines.first().toStdString();
    }

    TestHome home_;
};

TEST_F(CliWrites, SetSaysWhyTheRegistryCannotBeWritten) {
    // A plain file where the registry's folder should be: refused even as root.
    writeFile(home_.file("plain"));
    // The registry's folder would have to be made under a plain file, which fails whatever the
    // permissions.
    const QString registry = home_.file("plain/registry.ini");
    useRegistry(registry);
    expectSetFails(registry, "cannot create the folder " + home_.file("plain"));
    // The failed set stored nothing, so get prints 25.
    EXPECT_EQ(textcodec::splitLines(runCli({"get", "MergeNum"}).out), QStringList{"25"});
}

TEST_F(CliWrites, AFailedSetKeepsTheStoredValue) {
    ASSERT_EQ(runCli({"set", "MergeNum", "3"}).code, 0);
    // A folder where the lock file should be: the write cannot take its lock.
    const QString lock = home_.registryPath() + ".flock";
    ASSERT_TRUE(QFile::remove(lock));
    ASSERT_TRUE(QDir().mkpath(lock));
    expectSetFails(home_.registryPath(), "cannot open its lock file " + lock);
    // The failed set of 7 left the stored 3 in place.
    EXPECT_EQ(textcodec::splitLines(runCli({"get", "MergeNum"}).out), QStringList{"3"});
}

TEST_F(CliWrites, SetInAReadOnlyFolderFails) {
    if (geteuid() == 0) {
        GTEST_SKIP()
            << "running as root: a read-only folder is still writable "
               "(SetSaysWhyTheRegistryCannotBeWritten covers a folder that cannot be made)";
    }
    const QString folder = home_.file("ro");
    const QString registry = folder + "/registry.ini";
    useRegistry(registry);
    ASSERT_EQ(runCli({"set", "MergeNum", "3"}).code, 0);
    // The first set made the folder and the registry. Removing write permission makes the next set
    // fail. The empty reason means only the message's prefix is checked.
    ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    expectSetFails(registry, "");
    QFile::setPermissions(folder,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(textcodec::splitLines(runCli({"get", "MergeNum"}).out), QStringList{"3"});
}

TEST_F(CliWrites, ListOnAReadOnlyWordListPrintsItAndSaysTheNumbersWereNotStored) {
    if (!fileModesCanHold()) {
        GTEST_SKIP() << "running as root without the right to drop capabilities: a file "
                        "without write permission stays writable";
    }
    // After adding three words and deleting word 1, pear and plum are stored as 2 and 3. list
    // would number them anew but cannot store the new numbers.
    for (const char* word : {"apple", "pear", "plum"}) {
        ASSERT_EQ(runCli({"add", word}).code, 0);
    }
    ASSERT_EQ(runCli({"delete", "1"}).code, 0);
    const QString db = home_.file("word.db");
    ASSERT_TRUE(QFile::setPermissions(db, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    const QByteArray before = fileContents(db);
    // fileModesHold runs in the child, so the read-only mode binds the program even when it runs
    // as root. Permissions are restored right after the run.
    const CliRun r = runCli({"list"}, fileModesHold());
    QFile::setPermissions(db, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    // The numbers as stored: the new ones could not be.
    EXPECT_EQ(textcodec::splitLines(r.out), (QStringList{"2  pear", "3  plum"}));
    const QStringList err = textcodec::splitLines(r.err);
    ASSERT_EQ(err.size(), 1) << r.err.toStdString();
    EXPECT_TRUE(err.first().startsWith(
        "lexiphon-cli: list: warning: the new numbers could not be stored: "))
        << err.first().toStdString();
    EXPECT_TRUE(err.first().contains("readonly")) << err.first().toStdString();
    // The database must be byte for byte as it was before the list ran.
    EXPECT_EQ(fileContents(db), before);
}

TEST_F(CliWrites, MakeIndexNamesTheFilesItLeftOut) {
    const QString voice = home_.file("voice");
    // Each file only needs to start with "RIFF". Of the four names, only apple.wav is expected to
    // be indexed.
    for (const char* name : {"apple.wav", "a=b.wav", "[live] take.wav", "😀.wav"}) {
        writeFile(voice + "/" + QString::fromUtf8(name), "RIFF");
    }
    const QString index = home_.file("word.idx");
    const CliRun r = runCli({"make-index", "--types", "wav", voice, index});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QString out = r.out.trimmed();
    EXPECT_TRUE(out.startsWith(QString::fromUtf8("完成: 建立索引的文件数："))) << out.toStdString();
    EXPECT_TRUE(out.contains(QString::fromUtf8("wav文件：1个;0K"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QString::fromUtf8("未建立索引的文件：3个"))) << out.toStdString();
    for (const char* name : {"a=b.wav", "[live] take.wav", "😀.wav"}) {
        EXPECT_TRUE(out.contains(QString::fromUtf8(name))) << name;
    }
    // The index must hold apple under "word" and none of the three names listed as left out.
    EXPECT_EQ(VoiceIndex::load(index).keys("word"), QStringList{"apple"});
}

} // namespace
