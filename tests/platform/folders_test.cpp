#include "platform/folders/folders.h"
#include "tests/support/testenv.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

TEST(Folders, ProgramFolderFollowsHomeAndOverride) {
    TestHome home;
    EXPECT_EQ(folders::programFolder(), QDir(home.path()).absolutePath());
    EXPECT_EQ(folders::tempFolder(), folders::programFolder() + "/tmp");
    EXPECT_EQ(folders::defaultOutputFolder(), folders::programFolder() + "/output");
    folders::setProgramFolder("/nonexistent/x/");
    EXPECT_EQ(folders::programFolder(), QString("/nonexistent/x"));
    folders::setProgramFolder(QString());
}

TEST(Folders, FolderExistsOnlyForDirectories) {
    TestHome home;
    QFile f(home.file("plain"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_TRUE(folders::folderexists(home.path()));
    EXPECT_FALSE(folders::folderexists(home.file("plain")));
    EXPECT_FALSE(folders::folderexists(home.file("missing")));
    EXPECT_FALSE(folders::folderexists(QString()));
    EXPECT_EQ(folders::joinPath("/a/", "b"), QString("/a/b"));
    EXPECT_EQ(folders::joinPath("/a", "b"), QString("/a/b"));
}
