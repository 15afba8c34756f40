/*
 * Tests Registry, which keeps registry-style keys and values in an INI file. Names of keys and
 * values match without regard to case, texts and dwords are kept apart, and the file stays
 * readable by QSettings. Several tests start the registry_writer program so that other processes
 * write the same file, which shows that one Registry sees another process's writes and that
 * concurrent writers lose nothing. The failure cases check that a failed write names the file and
 * the reason and leaves the file's previous content in place.
 */
#include "platform/registry/registry.h"
#include "tests/support/testenv.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Backslash-separated key path; the QSettings test below shows its stored form, in lower case with
// slashes.
const QString kKey = QStringLiteral("Software\\Sonrel\\Lexiphon");

} // namespace

TEST(Registry, TextValuesAndCaseInsensitiveNames) {
    QTemporaryDir dir;
    Registry reg(dir.filePath("r.ini"));
    // Reading from a file that does not exist yet gives no value, not a failure.
    EXPECT_FALSE(reg.readText(kKey, "MergeNum").has_value());
    EXPECT_FALSE(reg.keyExists(kKey));
    ASSERT_TRUE(succeeded(reg.createKey(kKey)));
    EXPECT_TRUE(reg.keyExists("software\\sonrel\\LEXIPHON"));
    // A parent key counts as existing once one of its child keys has been created.
    EXPECT_TRUE(reg.keyExists("Software\\Sonrel"));
    // A key created without values lists no names.
    EXPECT_TRUE(reg.valueNames(kKey).isEmpty());

    ASSERT_TRUE(succeeded(reg.writeText(kKey, "MeancnSpacetime", "3")));
    // Lookup ignores the case of the value name: it is written as 'Spacetime' and read as
    // 'SpaceTime'.
    EXPECT_EQ(reg.readText(kKey, "MeancnSpaceTime").value_or("-"), QString("3"));
    ASSERT_TRUE(succeeded(reg.writeText(kKey, "MEANCNSPACETIME", "4")));
    // Writing under a different case replaces the value, but the spelling written first is the one
    // kept.
    EXPECT_EQ(reg.valueNames(kKey), QStringList{"MeancnSpacetime"});
    EXPECT_EQ(reg.readText(kKey.toUpper(), "meancnspacetime").value_or("-"), QString("4"));

    ASSERT_TRUE(succeeded(reg.writeText(kKey, "Empty", "")));
    // An empty text is a value that is present, not the same as a missing one.
    ASSERT_TRUE(reg.readText(kKey, "Empty").has_value());
    EXPECT_TRUE(reg.readText(kKey, "Empty")->isEmpty());

    ASSERT_TRUE(
        succeeded(reg.writeText(kKey, "VOICEC", QString::fromUtf8("(No Chinese Voice) 中文"))));
    // A fresh Registry on the same file reads the text back, so the text reached the disk,
    // non-Latin characters included.
    EXPECT_EQ(Registry(dir.filePath("r.ini")).readText(kKey, "voicec").value_or(""),
              QString::fromUtf8("(No Chinese Voice) 中文"));
}

// Blanks of other scripts at either end of a text are part of it, also after
// another value is written (the file is then read and written anew).
TEST(Registry, TextsEndingInOtherBlanksKeepThem) {
    QTemporaryDir dir;
    const QString path = dir.filePath("r.ini");
    // Each text starts or ends with a Unicode space or line break that is not ASCII whitespace:
    // ideographic space, no-break space, next line or em space.
    const QStringList texts{QString::fromUtf8("音乐\u3000"), QString::fromUtf8("\u3000前"),
                            QString::fromUtf8("a\u00a0"), QString::fromUtf8("/tmp/\u0085"),
                            QString::fromUtf8("x\u2003")};
    for (qsizetype i = 0; i < texts.size(); ++i) {
        ASSERT_TRUE(succeeded(Registry(path).writeText(kKey, QString("T%1").arg(i), texts[i])));
    }
    // Writing another value rewrites the file, so the texts must survive being parsed and written
    // out again.
    ASSERT_TRUE(succeeded(Registry(path).writeText(kKey, "Other", "1")));
    for (qsizetype i = 0; i < texts.size(); ++i) {
        // A new Registry for each read, so that every value comes from the file.
        EXPECT_EQ(Registry(path).readText(kKey, QString("T%1").arg(i)).value_or("-"), texts[i])
            << i;
    }
}

TEST(Registry, AGivenSpellingReplacesTheStoredOne) {
    QTemporaryDir dir;
    Registry reg(dir.filePath("r.ini"));
    ASSERT_TRUE(succeeded(reg.writeText(kKey, "EnAudioformat", "5")));
    ASSERT_TRUE(succeeded(reg.writeText(kKey, "Other", "x")));
    // With Spelling::AsGiven the stored spelling of the name is replaced as well as the value.
    ASSERT_TRUE(succeeded(reg.writeText(kKey, "EnAudioFormat", "7", Registry::Spelling::AsGiven)));
    EXPECT_EQ(reg.valueNames(kKey), QStringList({"EnAudioFormat", "Other"}));
    EXPECT_EQ(reg.readText(kKey, "enaudioformat").value_or(""), QString("7"));
}

TEST(Registry, DwordsAndKeysAreSeparate) {
    QTemporaryDir dir;
    Registry reg(dir.filePath("r.ini"));
    // 4294967293 is 2^32 - 3, near the top of the unsigned 32-bit range, so a signed or narrower
    // store would not return it intact.
    ASSERT_TRUE(succeeded(
        reg.writeDword("Software\\Microsoft\\Speech\\Voices", "DefaultTTSRate", 4294967293u)));
    EXPECT_EQ(reg.readDword("Software\\Microsoft\\Speech\\Voices", "defaultttsrate").value_or(0),
              4294967293u);
    // A value name found in one key is not found under another key, whether a sibling or a child.
    EXPECT_FALSE(reg.readText("Software\\Sonrel", "DefaultTTSRate").has_value());
    ASSERT_TRUE(succeeded(reg.writeText("Software\\Sonrel", "IDX", "/a/b.idx")));
    EXPECT_FALSE(reg.readText(kKey, "IDX").has_value());
    // Deleting also matches the name without regard to case.
    EXPECT_TRUE(succeeded(reg.deleteValue("Software\\Sonrel", "idx")));
    EXPECT_FALSE(reg.readText("Software\\Sonrel", "IDX").has_value());
    // Deleting what is not there leaves nothing to do, and is no failure.
    EXPECT_TRUE(succeeded(reg.deleteValue("Software\\Sonrel", "idx")));
}

// Texts that need the INI file's quoting and escapes come back as written,
// and the file stays one that QSettings (which wrote the earlier versions'
// files) reads the same way.
TEST(Registry, KeepsTheIniFormatOfEarlierVersions) {
    QTemporaryDir dir;
    const QString file = dir.filePath("r.ini");
    const QStringList texts = {
        QString::fromUtf8("n.=名词;adj.=形容词;x, y"),
        " blanks around ",
        "quote \" and back\\slash",
        "line\nbreak\ttab\r",
        "@at the start",
        QString::fromUtf8("😀 and 𠀀"),
        "",
    };
    {
        // Written with QSettings directly: keys in lower case joined by slashes, a '.key' entry
        // that marks the key, and texts stored with an 'sz:' prefix.
        QSettings old(file, QSettings::IniFormat);
        old.setValue("software/sonrel/lexiphon/.key", "1");
        for (int i = 0; i < texts.size(); ++i) {
            old.setValue(QString("software/sonrel/lexiphon/Old%1").arg(i), "sz:" + texts.at(i));
        }
        // A name with a space and non-ASCII characters needs QSettings' key escaping.
        old.setValue(QString::fromUtf8("software/sonrel/lexiphon/Named 中"), "sz:named");
        old.sync();
        ASSERT_EQ(old.status(), QSettings::NoError);
    }
    Registry reg(file);
    for (int i = 0; i < texts.size(); ++i) {
        // Each name is read in a different case from the one QSettings wrote it in.
        EXPECT_EQ(reg.readText(kKey, QString("old%1").arg(i)), std::optional(texts.at(i))) << i;
        // Registry writes new values into the same file, so that QSettings can check them below.
        ASSERT_TRUE(succeeded(reg.writeText(kKey, QString("New%1").arg(i), texts.at(i))));
    }
    EXPECT_EQ(reg.readText(kKey, QString::fromUtf8("NAMED 中")), std::optional<QString>("named"));

    // Opened after all Registry writes, so QSettings parses the file as Registry left it.
    QSettings back(file, QSettings::IniFormat);
    for (int i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(reg.readText(kKey, QString("new%1").arg(i)), std::optional(texts.at(i))) << i;
        EXPECT_EQ(back.value(QString("software/sonrel/lexiphon/New%1").arg(i)).toString(),
                  "sz:" + texts.at(i))
            << i;
        // The values QSettings wrote first must come through Registry's rewrites of the file
        // unchanged.
        EXPECT_EQ(back.value(QString("software/sonrel/lexiphon/Old%1").arg(i)).toString(),
                  "sz:" + texts.at(i))
            << i;
    }
}

TEST(Registry, ValueWrittenByAnotherProcessIsRead) {
    QTemporaryDir dir;
    const QString file = dir.filePath("shared.ini");
    Registry reg(file);
    ASSERT_TRUE(succeeded(reg.writeText(kKey, "Sequence", "2")));
    QProcess a;
    // With four arguments the writer program writes a single value, here into a different key.
    a.start(REGISTRY_WRITER, {file, "Software\\Sonrel", "IDX", "/v/word.idx"});
    ASSERT_TRUE(a.waitForFinished(30000));
    EXPECT_EQ(a.exitCode(), 0) << a.readAllStandardError().toStdString();
    // The Registry created before the other process ran still sees that process's write, so its
    // values are not served from a copy taken before the write.
    EXPECT_EQ(reg.readText("software\\sonrel", "idx").value_or(""), QString("/v/word.idx"));
    // The other process's write kept the value written here first.
    EXPECT_EQ(reg.readText(kKey, "Sequence").value_or(""), QString("2"));
}

// Every write that reports success is in the file afterwards, however the
// writes of two programs interleave.
TEST(Registry, ConcurrentWritersLoseNothing) {
    constexpr int kWrites = 300;
    QTemporaryDir dir;
    const QString file = dir.filePath("shared.ini");
    Registry reg(file);
    ASSERT_TRUE(succeeded(reg.writeText(kKey, "Sequence", "2")));
    QProcess a, b;
    // With a count, each writer writes the names A0..A299 or B0..B299, one write at a time, while
    // the other writer runs.
    a.start(REGISTRY_WRITER, {file, kKey, "A", "x", QString::number(kWrites)});
    b.start(REGISTRY_WRITER, {file, kKey, "B", "y", QString::number(kWrites)});
    ASSERT_TRUE(a.waitForFinished(120000));
    ASSERT_TRUE(b.waitForFinished(120000));
    ASSERT_EQ(a.exitCode(), 0) << a.readAllStandardError().toStdString();
    ASSERT_EQ(b.exitCode(), 0) << b.readAllStandardError().toStdString();

    QStringList missing;
    for (int i = 0; i < kWrites; ++i) {
        if (reg.readText(kKey, QString("A%1").arg(i)) != std::optional<QString>("x")) {
            missing << QString("A%1").arg(i);
        }
        if (reg.readText(kKey, QString("B%1").arg(i)) != std::optional<QString>("y")) {
            missing << QString("B%1").arg(i);
        }
    }
    EXPECT_TRUE(missing.isEmpty())
        << missing.size() << " lost: " << missing.join(' ').toStdString();
    // 300 names from each of the two writers plus Sequence make 601 names, so there are no extra
    // or duplicate entries either.
    EXPECT_EQ(reg.valueNames(kKey).size(), 2 * kWrites + 1);
    EXPECT_EQ(reg.readText(kKey, "Sequence").value_or(""), QString("2"));
}

// A write that cannot reach the disk says so and leaves the file whole: the
// new text goes to a temporary file that is renamed only once complete.
TEST(Registry, AFailedWriteKeepsTheFileAndSaysWhy) {
    QTemporaryDir dir;
    const QString file = dir.filePath("r.ini");
    Registry reg(file);
    ASSERT_TRUE(succeeded(reg.writeText(kKey, "MergeNum", "5")));
    const QByteArray before = fileContents(file);

    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Limits the writer's files to 16 bytes more than the current file, so the file with the
    // 4096-character value added cannot be written; the writer ignores SIGXFSZ, so the write fails
    // instead of killing it.
    env.insert("REGISTRY_WRITER_FSIZE", QString::number(before.size() + 16));
    p.setProcessEnvironment(env);
    p.start(REGISTRY_WRITER, {file, kKey, "WLCtext", QString(4096, 'w')});
    ASSERT_TRUE(p.waitForFinished(30000));
    // Exit code 1 is the writer's report of a failed write, as distinct from 2 for missing
    // arguments or 3 for a limit it could not set.
    EXPECT_EQ(p.exitCode(), 1);
    const QString err = QString::fromLocal8Bit(p.readAllStandardError());
    EXPECT_TRUE(err.startsWith("cannot write the registry file " + file + ": "))
        << err.toStdString();

    // The original file is unchanged, byte for byte.
    EXPECT_EQ(fileContents(file), before);
    EXPECT_EQ(reg.readText(kKey, "MergeNum").value_or(""), QString("5"));
    EXPECT_FALSE(reg.readText(kKey, "WLCtext").has_value());
    // No half-written copy is left beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              QStringList({"r.ini", "r.ini.flock"}));
}

TEST(Registry, AFolderThatIsAFileIsAFailure) {
    QTemporaryDir dir;
    QFile plain(dir.filePath("plain"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    // The path runs through a plain file as though it were a folder, so no file can be created
    // there.
    const QString file = dir.filePath("plain/r.ini");
    Registry reg(file);
    const Status written = reg.writeText(kKey, "MergeNum", "5");
    ASSERT_FALSE(written);
    EXPECT_TRUE(written.error().startsWith("cannot write the registry file " + file + ": "))
        << written.error().toStdString();
    // The other writing operations fail the same way, and reading gives no value.
    EXPECT_FALSE(reg.createKey(kKey));
    EXPECT_FALSE(reg.deleteValue(kKey, "MergeNum"));
    EXPECT_FALSE(reg.readText(kKey, "MergeNum").has_value());
}

TEST(Registry, AReadOnlyFolderIsAFailure) {
    // Root is not held back by the folder's permission bits, so the failure cannot be provoked
    // that way.
    if (geteuid() == 0) {
        GTEST_SKIP() << "running as root: a read-only folder is still writable "
                        "(AFolderThatIsAFileIsAFailure and AFailedWriteKeepsTheFileAndSaysWhy "
                        "cover failed writes)";
    }
    QTemporaryDir dir;
    const QString file = dir.filePath("r.ini");
    Registry reg(file);
    ASSERT_TRUE(succeeded(reg.writeText(kKey, "MergeNum", "5")));
    // Read and search only: the existing file can still be read, but no new file can be created in
    // the folder, and the write needs one for its temporary file.
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    const Status written = reg.writeText(kKey, "MergeNum", "6");
    // Restored before the assertions, so the QTemporaryDir can still remove the folder when an
    // assertion stops the test.
    QFile::setPermissions(dir.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ASSERT_FALSE(written);
    EXPECT_TRUE(written.error().startsWith("cannot write the registry file " + file + ": "))
        << written.error().toStdString();
    // The failed write left the earlier value in place.
    EXPECT_EQ(reg.readText(kKey, "MergeNum").value_or(""), QString("5"));
}
