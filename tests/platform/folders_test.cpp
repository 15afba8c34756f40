/*
 * Checks where the folders module puts user data, work files, output, old word lists, letters and
 * memory aids, both for the XDG data folder and for a single portable folder named by
 * $LEXIPHON_HOME. XdgHome points $HOME and the XDG variables at a temporary folder for one test
 * and restores them when destroyed, while TestHome from the test support gives a plain temporary
 * folder. Several tests create files or folders beside the test executable and remove them at the
 * end, so each first asserts that they are absent.
 */
#include "platform/folders/folders.h"
#include "platform/folders/shareddata.h"
#include "tests/support/testenv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/mount.h>

// $HOME and the XDG folders pointed at a temporary folder for one test.
class XdgHome {
  public:
    // Saves the current values in kNames order, so that the destructor can put them back by index.
    XdgHome() {
        for (const char* name : kNames) {
            old_.append(qgetenv(name));
        }
        qputenv("HOME", root_.path().toUtf8());
        qputenv("XDG_DATA_HOME", (root_.path() + "/data").toUtf8());
        qputenv("XDG_CONFIG_HOME", (root_.path() + "/config").toUtf8());
        qputenv("XDG_CACHE_HOME", (root_.path() + "/cache").toUtf8());
        // Unset so that the test sees the XDG layout and not a portable folder taken from the
        // caller's environment.
        qunsetenv("LEXIPHON_HOME");
    }
    // Puts the five saved values back by index, in the same order in which they were saved.
    ~XdgHome() {
        for (int i = 0; i < 5; ++i) {
            qputenv(kNames[i], old_[i]);
        }
    }
    QString path(const QString& name) const { return root_.path() + "/" + name; }

  private:
    // This order is the order of old_, and the destructor's count of 5 depends on it.
    static constexpr const char* kNames[5] = {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME",
                                              "XDG_CACHE_HOME", "LEXIPHON_HOME"};
    // Removed together with its contents after the destructor body has restored the environment,
    // because members are destroyed after that body.
    QTemporaryDir root_;
    QList<QByteArray> old_;
};

TEST(Folders, UserDataLiesInTheDataFolderUnlessAProgramFolderIsGiven) {
    const QString exe = QCoreApplication::applicationDirPath();
    // A letter folder beside the executable changes letterFolder's answer, so the test must start
    // without one.
    ASSERT_FALSE(QFileInfo::exists(exe + "/letter"));
    XdgHome xdg;
    const QString data = xdg.path("data/lexiphon");
    // With no $LEXIPHON_HOME, the program folder is the program's subfolder of $XDG_DATA_HOME, and
    // it already exists.
    EXPECT_EQ(folders::programFolder(), data);
    EXPECT_TRUE(folders::folderexists(data));
    EXPECT_TRUE(folders::isDataFolder(data));
    // Work files are no user data: they go to the cache, which backups skip.
    EXPECT_EQ(folders::tempFolder(data), xdg.path("cache/lexiphon"));
    // Letters beside the executable are read in place; user data never goes there.
    EXPECT_EQ(folders::letterFolders(data),
              (QStringList{data + "/letter", exe + "/letter",
                           QDir::cleanPath(exe + "/../share/lexiphon/letter")}));
    // While neither letter folder exists, the data folder's own letter folder is named.
    EXPECT_EQ(folders::letterFolder(data), data + "/letter");
    ASSERT_TRUE(QDir().mkpath(exe + "/letter"));
    // Once a letter folder exists beside the executable, that folder is returned instead.
    EXPECT_EQ(folders::letterFolder(data), exe + "/letter");
    QDir(exe + "/letter").removeRecursively();

    // $LEXIPHON_HOME: the portable layout, everything in that one folder.
    TestHome home;
    // As soon as a TestHome exists, the program folder is its folder.
    EXPECT_EQ(folders::programFolder(), home.path());
    // A path with a '..' segment and a trailing slash still yields the cleaned folder.
    qputenv("LEXIPHON_HOME", (home.path() + "/sub/../").toUtf8());
    EXPECT_EQ(folders::programFolder(), home.path());
    // A portable folder is not treated as the data folder.
    EXPECT_FALSE(folders::isDataFolder(home.path()));
    // A new portable folder reads the build's or the installation's letters.
    EXPECT_EQ(folders::letterFolders(home.path()),
              (QStringList{home.file("letter"), exe + "/letter",
                           QDir::cleanPath(exe + "/../share/lexiphon/letter")}));
    // Output for a portable folder goes to that folder's own output subfolder.
    EXPECT_EQ(folders::defaultOutputFolder(home.path()), home.file("output"));
}

// Only the data folder sends output to the music folder; any other program folder gets an output
// subfolder, joined without a doubled slash.
TEST(Folders, OutputGoesToTheMusicFolderForTheDataFolder) {
    XdgHome xdg;
    const QString data = folders::programFolder();
    const QString music = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
    // The music location must come from the redirected $HOME, or the expectation would look at the
    // real user's folder.
    ASSERT_TRUE(music.startsWith(xdg.path(""))) << music.toStdString();
    EXPECT_EQ(folders::defaultOutputFolder(data), music + "/Lexiphon");
    const std::pair<QString, QString> given[] = {{"/a/b", "/a/b"}, {"/a/b/", "/a/b"}};
    for (const auto& [programFolder, joined] : given) {
        EXPECT_EQ(folders::defaultOutputFolder(programFolder), joined + "/output");
    }
}

// The word list beside the executable is offered only for the data folder, and only while the data
// folder has no word.db of its own; otherwise an empty string comes back.
TEST(Folders, AWordListBesideTheExecutableIsOfferedOnceForTheDataFolder) {
    XdgHome xdg;
    const QString data = folders::programFolder();
    const QString old = QCoreApplication::applicationDirPath() + "/word.db";
    ASSERT_FALSE(QFileInfo::exists(old));
    EXPECT_EQ(folders::oldWordList(data), QString());
    QFile f(old);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_EQ(folders::oldWordList(data), old);
    EXPECT_EQ(folders::oldWordList("/somewhere/else"), QString());
    QFile mine(data + "/word.db");
    ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
    mine.close();
    EXPECT_EQ(folders::oldWordList(data), QString()); // the data folder has its own
    QFile::remove(old);
}

// folderexists is true only for an existing directory, and it is false for a file, a missing path
// or an empty string.
TEST(Folders, FolderExistsOnlyForDirectories) {
    TestHome home;
    QFile f(home.file("plain"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_TRUE(folders::folderexists(home.path()));
    EXPECT_FALSE(folders::folderexists(home.file("plain")));
    EXPECT_FALSE(folders::folderexists(home.file("missing")));
    EXPECT_FALSE(folders::folderexists(QString()));
    // joinPath adds a separator only when the first part does not already end in one.
    EXPECT_EQ(folders::joinPath("/a/", "b"), QString("/a/b"));
    EXPECT_EQ(folders::joinPath("/a", "b"), QString("/a/b"));
}

// A finished file whose output name leads to another file system cannot be
// renamed there: it is copied beside the file it replaces, then renamed.
TEST(Folders, AnOutputOnAnotherFileSystemIsCopiedBesideTheFileItReplaces) {
    TestHome home;
    const QString disk = home.file("disk");
    ASSERT_TRUE(QDir().mkpath(disk));
    // A tmpfs mount puts disk on a different file system from the rest of home, which a rename
    // cannot cross; without the right to mount, the test is skipped.
    if (::mount("tmpfs", QFile::encodeName(disk).constData(), "tmpfs", 0, "size=1m") != 0) {
        GTEST_SKIP() << "cannot mount a file system here (" << std::strerror(errno)
                     << "): needs root";
    }
    writeFileContents(disk + "/deck.apkg", "old");
    // The output name is a symlink into the other file system, so placeOutput has to write through
    // the link to its target.
    ASSERT_TRUE(QFile::link(disk + "/deck.apkg", home.file("deck.apkg")));
    writeFileContents(home.file("new.part"), "new");
    const Status placed = folders::placeOutput(home.file("new.part"), home.file("deck.apkg"));
    const QByteArray written = fileContents(disk + "/deck.apkg");
    // Listed before the lazy detach, which would otherwise show the empty folder underneath.
    const QStringList onDisk = QDir(disk).entryList(QDir::Files | QDir::Hidden);
    ::umount2(QFile::encodeName(disk).constData(), MNT_DETACH);
    EXPECT_TRUE(succeeded(placed));
    EXPECT_EQ(written, "new");
    // Only the replaced file remains on the mounted disk, with no copy left beside it.
    EXPECT_EQ(onDisk, QStringList{"deck.apkg"});
    // The link itself is kept and not replaced by a regular file.
    EXPECT_TRUE(QFileInfo(home.file("deck.apkg")).isSymLink());
    EXPECT_FALSE(QFileInfo::exists(home.file("new.part")));
}

// A program folder without memory aids reads the demo's, beside the
// executable (the build tree) or in the installation; its own ones win.
TEST(Folders, MemoryAidsComeFromTheBuildUntilTheFolderHasItsOwn) {
    TestHome home;
    const QString exe = QCoreApplication::applicationDirPath();
    ASSERT_FALSE(QFileInfo::exists(exe + "/demo"));
    // With no demo folder, memAidFile names the program folder's own MemAid.db, even though that
    // file does not exist yet.
    EXPECT_EQ(folders::memAidFile(home.path()), home.file("MemAid.db"));
    ASSERT_TRUE(QDir().mkpath(exe + "/demo"));
    writeFileContents(exe + "/demo/MemAid.db", "aids");
    // Once a demo MemAid.db exists beside the executable, it is used in place of the missing own
    // file.
    EXPECT_EQ(folders::memAidFile(home.path()), exe + "/demo/MemAid.db");
    writeFileContents(home.file("MemAid.db"), "own aids");
    // The program folder's own file wins as soon as it exists.
    EXPECT_EQ(folders::memAidFile(home.path()), home.file("MemAid.db"));
    QDir(exe + "/demo").removeRecursively();
}
