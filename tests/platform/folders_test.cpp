#include "platform/folders/folders.h"
#include "tests/support/testenv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(Folders, ProgramFolderIsHomeElseExecutableFolderWithLettersElseDataFolder) {
    const QString exeLetters = QCoreApplication::applicationDirPath() + "/letter";
    ASSERT_FALSE(QFileInfo::exists(exeLetters));
    TestHome home;
    QTemporaryDir data;
    const QByteArray oldData = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    struct Case {
        const char* label;
        QString homeVariable;
        bool lettersBesideExecutable;
        QString expected;
    };
    const Case cases[] = {
        {"home", home.path(), false, home.path()},
        {"home cleaned", home.path() + "/sub/../", true, home.path()},
        {"executable folder", QString(), true, QCoreApplication::applicationDirPath()},
        {"data folder", QString(), false, data.path() + "/lexiphon"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        qputenv("LEXIPHON_HOME", c.homeVariable.toUtf8());
        if (c.lettersBesideExecutable) {
            QDir().mkpath(exeLetters);
        }
        EXPECT_EQ(folders::programFolder(), c.expected);
        EXPECT_TRUE(folders::folderexists(c.expected));
        QDir(exeLetters).removeRecursively();
    }
    qputenv("XDG_DATA_HOME", oldData);
}

TEST(Folders, WorkFoldersLieInTheGivenProgramFolder) {
    const std::pair<QString, QString> cases[] = {{"/a/b", "/a/b"}, {"/a/b/", "/a/b"}};
    for (const auto& [programFolder, joined] : cases) {
        EXPECT_EQ(folders::tempFolder(programFolder), joined + "/tmp");
        EXPECT_EQ(folders::defaultOutputFolder(programFolder), joined + "/output");
    }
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
