/*
 * Tests run, the whole index-making step. It takes the type list, the index path, hooks for
 * choosing a folder and marking the window busy, the prompts and the registry, and returns how it
 * ended. The fixture's hooks count folder choices and log busy flags, while ScriptedPrompts
 * answers yes/no questions from a queue and records every prompt. The tests fix the order run
 * keeps: an existing index is backed up before the folder is chosen; a refused or blank folder
 * ends the run before any busy flag or file; and the registry is written only after a Yes and a
 * successful scan.
 */
#include "platform/prompts/prompts.h"
#include "platform/registry/registry.h"
#include "tabrix/indexmaker.h"
#include "tests/support/testenv.h"
#include "tests/tabrix/treefixture.h"
#include "voiceindex/voiceindex.h"

using namespace tabrix;

namespace {

// The registry key under which a Yes stores the index path.
const char* kEngineKey = "Software\\Sonrel";

class Run : public RecordingTree {
  protected:
    Run() : registry_(dir_.filePath("registry.ini")) {
        makeTree({"apple.wav", "pear.mp3"});
        // Returns folder_, which tests set to empty or blank to stand for a cancelled or blank
        // choice.
        hooks_.chooseFolder = [this] {
            ++browsed_;
            return folder_;
        };
        hooks_.setBusy = [this](bool busy) { busyLog_ << busy; };
    }

    RunEnd go(const QString& indexPath) {
        return run("wav;mp3", indexPath, hooks_, prompts_, registry_);
    }
    RunEnd go() { return go(indexPath()); }

    void writeIndex(const QByteArray& bytes) const {
        QFile f(indexPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    Registry registry_;
    ScriptedPrompts prompts_;
    RunHooks hooks_;
    QString folder_ = root();
    int browsed_ = 0;
    QList<bool> busyLog_;
};

TEST_F(Run, RegistersTheIndexOnYes) {
    const QString summary =
        QString::fromUtf8("建立索引的文件数：\r\n\r\nwav文件：1个;1K\r\nmp3文件：1个;1K");
    struct Case {
        bool yes;
        QString shown;
    } cases[] = {
        {false, summary},
        {true, summary + QString::fromUtf8("\r\n\r\n索引文件已添加到Sonrel设置中")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.yes);
        QFile::remove(indexPath());
        // Each case starts with no index and no registered value, so one case's result cannot pass
        // for the next one's.
        ASSERT_TRUE(succeeded(registry_.deleteValue(kEngineKey, "IDX")));
        prompts_.clear();
        // The one queued answer goes to the registration question. The second prompt is the
        // summary, which gets an extra line after a Yes.
        prompts_.queueAnswer(c.yes);
        ASSERT_EQ(go(), RunEnd::Finished);
        const auto& records = prompts_.records();
        ASSERT_EQ(records.size(), 2);
        EXPECT_EQ(records[0].kind, ScriptedPrompts::Kind::YesNo);
        EXPECT_EQ(records[0].title, QString::fromUtf8("确认"));
        EXPECT_EQ(records[0].text, QString::fromUtf8("是否将生成的索引文件添加到Sonrel使用中？"));
        EXPECT_EQ(records[1].title, QString::fromUtf8("完成"));
        EXPECT_EQ(records[1].text, c.shown);
        // The value is read here as idx and elsewhere as IDX; both reads are expected to find the
        // value that run stores.
        EXPECT_EQ(registry_.readText(kEngineKey, "idx"),
                  c.yes ? std::optional<QString>(indexPath()) : std::nullopt);
    }
    // Each of the two runs sets busy for the scan and clears it afterwards.
    EXPECT_EQ(busyLog_, QList<bool>({true, false, true, false}));
}

TEST_F(Run, RegistersAnAbsolutePathForARelativeName) {
    prompts_.queueAnswer(true);
    const QString old = QDir::currentPath();
    QDir::setCurrent(dir_.path());
    // The relative name is resolved against the working folder, and an absolute path is
    // registered.
    const RunEnd end = go("word.idx");
    QDir::setCurrent(old);
    ASSERT_EQ(end, RunEnd::Finished);
    EXPECT_EQ(registry_.readText(kEngineKey, "IDX"), std::optional<QString>(indexPath()));
}

TEST_F(Run, BacksUpAnExistingIndexAndRefusesASecondRun) {
    writeIndex("[word]\r\nold=/old.wav\r\n");
    ASSERT_EQ(go(), RunEnd::Finished);
    EXPECT_EQ(VoiceIndex::load(indexPath() + ".bak").value("word", "old"), QString("/old.wav"));
    EXPECT_EQ(VoiceIndex::load(indexPath()).value("word", "apple"), root() + "/apple.wav");
    EXPECT_FALSE(VoiceIndex::load(indexPath()).find("word", "old"));

    prompts_.clear();
    const QByteArray made = indexBytes();
    // The first run's backup is still there, so the second run stops with one prompt naming it.
    // browsed_ staying at 1 shows the check comes before the folder chooser, and the index is left
    // byte for byte.
    ASSERT_EQ(go(), RunEnd::Stopped);
    ASSERT_EQ(prompts_.records().size(), 1);
    EXPECT_EQ(prompts_.records()[0].title, QString::fromUtf8("文件已存在"));
    EXPECT_EQ(prompts_.records()[0].text,
              QString::fromUtf8("备份文件已存在，请删除") + indexPath() + ".bak");
    EXPECT_EQ(browsed_, 1);
    EXPECT_EQ(indexBytes(), made);
}

TEST_F(Run, BackupIsMadeBeforeTheFolderIsChosen) {
    writeIndex("[word]\r\n");
    folder_ = QString(); // the user cancels the folder browser
    EXPECT_EQ(go(), RunEnd::Stopped);
    // The old index has already been moved to .bak when the browser is cancelled, and no new index
    // is written.
    EXPECT_TRUE(QFile::exists(indexPath() + ".bak"));
    EXPECT_FALSE(QFile::exists(indexPath()));
    EXPECT_TRUE(prompts_.records().isEmpty());
}

TEST_F(Run, AnEmptyIndexIsAppendedTo) {
    // An existing but empty file is not backed up; the new content starts at its first byte.
    writeIndex(QByteArray());
    prompts_.queueAnswer(false);
    ASSERT_EQ(go(), RunEnd::Finished);
    EXPECT_FALSE(QFile::exists(indexPath() + ".bak"));
    EXPECT_TRUE(indexBytes().startsWith("[word]\r\napple="));
}

TEST_F(Run, EndsQuietlyWithoutAFolder) {
    struct Case {
        const char* what;
        QString folder;
        QStringList questions;
    } cases[] = {
        {"browser cancelled", QString(), {}},
        {"blank path", QString("  "), {}},
        {"No to the root question",
         QString("/"),
         {QString::fromUtf8("选择目录为根目录，搜索会花费大量时间。是否在根目录中搜索？")}},
    };
    // "  " counts as no folder, like a cancel, and asks nothing. "/" brings up the root question,
    // and with no answer queued the run ends there.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        prompts_.clear();
        folder_ = c.folder;
        EXPECT_EQ(go(), RunEnd::Stopped);
        QStringList asked;
        for (const auto& r : prompts_.records()) {
            EXPECT_EQ(r.kind, ScriptedPrompts::Kind::YesNo);
            EXPECT_EQ(r.title, QString::fromUtf8("确认"));
            asked << r.text;
        }
        EXPECT_EQ(asked, c.questions);
        EXPECT_FALSE(QFile::exists(indexPath()));
        // Every way stops before the scan, so setBusy is never called.
        EXPECT_TRUE(busyLog_.isEmpty());
    }
}

TEST_F(Run, AFolderInTheIndexPlaceIsNeverMoved) {
    makeTree({"keep/me.wav"});
    const QString folder = root() + "/keep";
    // A folder at the index path fails the write check before any backup, so it is neither renamed
    // nor emptied.
    ASSERT_EQ(go(folder), RunEnd::Stopped);
    EXPECT_TRUE(QFileInfo(folder + "/me.wav").isFile());
    EXPECT_FALSE(QFile::exists(folder + ".bak"));
    ASSERT_EQ(prompts_.records().size(), 1);
    EXPECT_EQ(prompts_.records()[0].text, QString::fromUtf8("无法写入索引文件：") + folder);
}

TEST_F(Run, AFailedWriteIsReportedWithTheBackup) {
    writeIndex("[word]\r\nold=/old.wav\r\n");
    // A folder in the index's place once the backup is made: the header cannot be written.
    hooks_.chooseFolder = [this] {
        QDir().mkpath(indexPath());
        return root();
    };
    ASSERT_EQ(go(), RunEnd::Stopped);
    ASSERT_EQ(prompts_.records().size(), 1);
    EXPECT_EQ(prompts_.records()[0].title, QString::fromUtf8("错误"));
    // The error also names the backup, so the old index can be found.
    EXPECT_EQ(prompts_.records()[0].text, QString::fromUtf8("无法写入索引文件：") + indexPath() +
                                              QString::fromUtf8("\r\n原索引文件已备份为：") +
                                              indexPath() + ".bak");
    // Nothing is registered when the write fails.
    EXPECT_FALSE(registry_.readText(kEngineKey, "IDX"));
    EXPECT_TRUE(VoiceIndex::load(indexPath() + ".bak").find("word", "old"));
}

TEST_F(Run, AFailedRegistrationIsNotedWithItsReason) {
    // A plain file where the registry's folder should be.
    QFile plain(dir_.filePath("plain"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    // The registry file cannot be created under a plain file, so storing the path fails.
    Registry blocked(dir_.filePath("plain/registry.ini"));
    prompts_.queueAnswer(true);
    // The index is still written; only the end value and the summary tell that registration
    // failed, and they give the reason.
    ASSERT_EQ(run("wav;mp3", indexPath(), hooks_, prompts_, blocked), RunEnd::FinishedUnregistered);
    ASSERT_EQ(prompts_.records().size(), 2);
    EXPECT_EQ(prompts_.records()[1].title, QString::fromUtf8("完成"));
    EXPECT_TRUE(prompts_.records()[1].text.contains(
        QString::fromUtf8(
            "\r\n\r\n索引文件未能添加到Sonrel设置中：cannot write the registry file ") +
        dir_.filePath("plain/registry.ini")))
        << prompts_.records()[1].text.toStdString();
    EXPECT_FALSE(prompts_.records()[1].text.contains(QString::fromUtf8("索引文件已添加")));
    EXPECT_EQ(VoiceIndex::load(indexPath()).value("word", "apple"), root() + "/apple.wav");
}

} // namespace
