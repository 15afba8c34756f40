/*
 * Tests WavMerger, which appends a source WAV's data, or a pause of zeros, onto the end of a
 * target WAV and rewrites the target's size fields. The merger sends each problem to the
 * ScriptedPrompts it was built with, so tests check both the merged bytes and the prompts raised.
 * readwavhead is also checked on whole, cut-off, missing and unreadable files. The last test runs
 * the same merges once against files kept in a WorkFiles store and once on disk, and compares the
 * results.
 */
#include "lexiphon/generation/wavmerge.h"
#include "lexiphon/generation/workfiles.h"
#include "platform/prompts/prompts.h"
#include "tests/generation/audiofixtures.h"
#include "tests/support/testenv.h"

#include <QDir>
#include <QFile>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

// Overwrites the 32-bit little-endian field at byte 40, where the data chunk's size sits in the
// 44-byte header that writeTestWav produces (RIFF, size and WAVE take 12 bytes, the fmt chunk 24,
// then "data" at 36). This lets a header claim more data than the file holds.
void setDataSizeField(const QString& path, qint32 size) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    char raw[4];
    qToLittleEndian(size, raw);
    f.seek(40);
    f.write(raw, 4);
}

// The members are declared in this order on purpose: merger keeps the prompts it is built with, so
// prompts has to be constructed before it. Each test gets a fresh home, prompt log and merger.
class WavMergeTest : public ::testing::Test {
  protected:
    QString path(const QString& name) const { return home.file(name); }

    TestHome home;
    ScriptedPrompts prompts;
    WavMerger merger{prompts};
};

// Both files are 16000 Hz, 16-bit mono, so they share one format and no prompt is raised.
TEST_F(WavMergeTest, AppendsSourceDataAndKeepsTargetFormat) {
    writeTestWav(path("t.wav"), 2.0);           // 64000 bytes at 32000 B/s
    writeTestWav(path("s.wav"), 3.0, 16000, 1); // 96000 bytes
    const QByteArray before = dataOf(path("t.wav"));
    const QByteArray source = dataOf(path("s.wav"));
    const WavHead h1 = merger.readwavhead(path("t.wav"));

    EXPECT_TRUE(merger.LinkWav(path("t.wav"), path("s.wav")));

    const WavHead h = merger.readwavhead(path("t.wav"));
    // The data sizes add up, 64000 + 96000 = 160000, and riffSize is dataSize plus the 36 header
    // bytes that come before the data.
    EXPECT_EQ(h.dataSize, 160000);
    EXPECT_EQ(h.riffSize, 160036);
    WavHead expected = h1;
    expected.dataSize = h.dataSize;
    expected.riffSize = h.riffSize;
    // Apart from the two size fields, the target's header comes through byte for byte, so the
    // source's format fields never replace it.
    EXPECT_EQ(h.toBytes(), expected.toBytes());
    EXPECT_EQ(dataOf(path("t.wav")), before + source);
    EXPECT_TRUE(prompts.records().isEmpty());
}

// An empty source path appends pauseSeconds times the time-base byte rate in zeros. For a.wav that
// is 2 × 32000 = 64000 zero bytes after its 32000 bytes of tone, 96000 in all.
TEST_F(WavMergeTest, PauseAppendsZerosAtTheFirstTargetsRate) {
    writeTestWav(path("a.wav"), 1.0); // 32000 B/s fixes the time base
    writeTestWav(path("b.wav"), 1.0, 44100);
    merger.setPauseSeconds(2);
    ASSERT_TRUE(merger.LinkWav(path("a.wav"), QString()));
    EXPECT_EQ(merger.MergeByteRate(), 32000);
    EXPECT_EQ(dataOf(path("a.wav")).mid(32000), QByteArray(64000, '\0'));
    EXPECT_EQ(merger.readwavhead(path("a.wav")).dataSize, 96000);

    // A later target with another rate changes neither the time base nor the pause length.
    merger.setPauseSeconds(1);
    // b.wav's own rate is 44100 × 2 = 88200 B/s, but its one-second pause still adds 32000 bytes
    // at the stored base, so its data grows from 88200 to 120200 bytes.
    ASSERT_TRUE(merger.LinkWav(path("b.wav"), QString()));
    EXPECT_EQ(merger.MergeByteRate(), 32000);
    EXPECT_EQ(merger.readwavhead(path("b.wav")).dataSize, 88200 + 32000);
    EXPECT_EQ(merger.readwavhead(path("b.wav")).byteRate, 88200);
}

// A 22050 Hz source after a 16000 Hz target raises a single prompt whose text names both paths.
// The merge still appends all 44100 source bytes, and the header keeps the target's 16000 Hz.
TEST_F(WavMergeTest, FormatMismatchWarnsWithBothPathsAndStillMerges) {
    writeTestWav(path("t.wav"), 1.0, 16000);
    writeTestWav(path("s.wav"), 1.0, 22050);
    ASSERT_TRUE(merger.LinkWav(path("t.wav"), path("s.wav")));
    ASSERT_EQ(prompts.records().size(), 1);
    const auto& warning = prompts.records().first();
    EXPECT_EQ(warning.title, QString("麻烦了，请反馈此信息"));
    EXPECT_EQ(warning.text,
              path("t.wav") + " 和 " + path("s.wav") + "的文件格式不一样，生成后可能导致速度异常");
    const WavHead h = merger.readwavhead(path("t.wav"));
    EXPECT_EQ(h.dataSize, 32000 + 44100);
    EXPECT_EQ(h.sampleRate, 16000);
}

// The stereo source at the same sample rate has twice the byte rate, yet no prompt appears, so
// neither channels nor byte rate are part of the format check.
TEST_F(WavMergeTest, ChannelCountsAreNotCompared) {
    writeTestWav(path("t.wav"), 1.0, 16000, 1);
    writeTestWav(path("s.wav"), 1.0, 16000, 2);
    ASSERT_TRUE(merger.LinkWav(path("t.wav"), path("s.wav")));
    EXPECT_TRUE(prompts.records().isEmpty());
}

// The header is changed to claim 32000 bytes while only 16000 are present. The merger appends the
// 16000 real bytes and then 16000 zeros, so the appended length matches what the header said.
TEST_F(WavMergeTest, SourceShorterThanItsHeaderSaysAppendsZeros) {
    writeTestWav(path("t.wav"), 1.0);
    writeTestWav(path("s.wav"), 0.5); // 16000 bytes of data
    const QByteArray source = dataOf(path("s.wav"));
    setDataSizeField(path("s.wav"), 32000);
    ASSERT_TRUE(merger.LinkWav(path("t.wav"), path("s.wav")));
    const QByteArray appended = dataOf(path("t.wav")).mid(32000);
    EXPECT_EQ(appended, source + QByteArray(16000, '\0'));
    EXPECT_EQ(merger.readwavhead(path("t.wav")).dataSize, 64000);
}

// Nothing to append: "合并WAV文件时出错" with an empty title, target unchanged.
TEST_F(WavMergeTest, NothingToAppendLeavesTheTargetUnchanged) {
    struct Case {
        const char* name;
        const char* source; // nullptr: a pause
        int pauseSeconds;
    };
    // The three cases are a source file that does not exist, a source whose data chunk is empty,
    // and a pause of zero seconds.
    const Case cases[] = {
        {"missing source", "nothing.wav", 1},
        {"source without data", "empty.wav", 1},
        {"pause of no length", nullptr, 0},
    };
    // empty.wav is written once, before the loop. t.wav is rewritten on every pass and the prompts
    // are cleared, so each case starts from the same target with an empty prompt log.
    writeTestWav(path("empty.wav"), 0.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeTestWav(path("t.wav"), 1.0);
        const QByteArray before = fileContents(path("t.wav"));
        prompts.clear();
        merger.setPauseSeconds(c.pauseSeconds);
        // Passing an empty QString instead of a source path asks for a pause.
        EXPECT_FALSE(merger.LinkWav(path("t.wav"), c.source ? path(c.source) : QString()));
        ASSERT_EQ(prompts.records().size(), 1);
        EXPECT_EQ(prompts.records().first().text, QString("合并WAV文件时出错"));
        EXPECT_TRUE(prompts.records().first().title.isEmpty());
        // The target must be byte-identical after a failed merge: neither its header nor its data
        // is touched.
        EXPECT_EQ(fileContents(path("t.wav")), before);
    }
}

TEST_F(WavMergeTest, MissingTargetIsNotCreated) {
    writeTestWav(path("s.wav"), 1.0);
    // The Status returned here carries the error text the run reports; it names the source first
    // and the target second.
    const Status linked = merger.LinkWav(path("gone.wav"), path("s.wav"));
    EXPECT_FALSE(linked);
    // What the run says when a group cannot be merged.
    EXPECT_EQ(linked.error(), "Cannot merge " + path("s.wav") + " into " + path("gone.wav"));
    EXPECT_FALSE(QFile::exists(path("gone.wav")));
    // Several prompts may come before it, so only the last one is checked; its title tells the
    // step where the merge stopped.
    ASSERT_FALSE(prompts.records().isEmpty());
    EXPECT_EQ(prompts.records().last().text, QString("合并WAV文件时出错"));
    EXPECT_EQ(prompts.records().last().title, QString("Seek to End"));
}

// full.wav is 0.25 s at 32000 B/s, so it holds 8000 bytes of data.
TEST_F(WavMergeTest, ReadWavHeadCoversWhatTheFileHolds) {
    writeTestWav(path("full.wav"), 0.25);
    QFile shortFile(path("short.wav"));
    ASSERT_TRUE(shortFile.open(QIODevice::WriteOnly));
    shortFile.write(fileContents(path("full.wav")).left(26)); // up to half the sample rate
    shortFile.close();

    const WavHead full = merger.readwavhead(path("full.wav"));
    EXPECT_EQ(full.riffId, QByteArray("RIFF"));
    EXPECT_EQ(full.waveId, QByteArray("WAVE"));
    EXPECT_EQ(full.dataId, QByteArray("data"));
    EXPECT_EQ(full.sampleRate, 16000);
    EXPECT_EQ(full.byteRate, 32000);
    EXPECT_EQ(full.blockAlign, 2);
    EXPECT_EQ(full.bitsPerSample, 16);
    EXPECT_EQ(full.dataSize, 8000);

    // The cut-off file ends two bytes into the sample-rate field. Because 16000 fits in the low
    // two little-endian bytes, the part that was read still gives 16000, while byteRate and every
    // later field stay zero.
    const WavHead part = merger.readwavhead(path("short.wav"));
    EXPECT_EQ(part.channels, 1);
    EXPECT_EQ(part.sampleRate, 16000);
    EXPECT_EQ(part.byteRate, 0);
    EXPECT_EQ(part.dataSize, 0);

    // A missing file gives a default header with no prompt. A path that exists but cannot be read
    // as a file, such as a directory, gives the same default header plus one prompt that names the
    // path.
    EXPECT_EQ(merger.readwavhead(path("missing.wav")).toBytes(), WavHead{}.toBytes());
    EXPECT_TRUE(prompts.records().isEmpty());

    QDir().mkpath(path("dir.wav"));
    EXPECT_EQ(merger.readwavhead(path("dir.wav")).toBytes(), WavHead{}.toBytes());
    ASSERT_EQ(prompts.records().size(), 1);
    EXPECT_EQ(prompts.records().first().text, "Read WAV head Error! " + path("dir.wav"));
    EXPECT_TRUE(prompts.records().first().title.isEmpty());
}

} // namespace

// Work files kept in memory merge to the bytes the same merges give on disk:
// sources longer or shorter than their headers say, pauses, a source read
// from disk, and a missing target that fails in both.
TEST(WavMergeInMemory, GivesTheBytesOfTheFilesOnDisk) {
    TestHome home;
    const QString memory = home.file("mem");
    const QString disk = home.file("disk");
    QDir().mkpath(memory);
    QDir().mkpath(disk);
    writeTestWav(home.file("letter.wav"), 0.5, 16000, 1);
    // When files is null, the merger gets nullptr and the lambda uses a default WorkFiles of its
    // own, so both the merger and the lambda go to disk. Otherwise both share the in-memory store.
    auto run = [&](const QString& folder, WorkFiles* files) {
        ScriptedPrompts prompts;
        WorkFiles onDisk;
        WorkFiles& work = files ? *files : onDisk;
        WavMerger merger{prompts, files};
        const QString target = folder + "/t.wav";
        const QString longer = folder + "/long.wav";
        const QString shorter = folder + "/short.wav";
        // source.wav is rewritten in home and not in the folder under test, so both runs start
        // from identical bytes.
        writeTestWav(home.file("source.wav"), 1.0);
        QByteArray source = fileContents(home.file("source.wav"));
        EXPECT_TRUE(work.write(target, source).ok());
        // long.wav has 100 stray bytes after its data, and short.wav is cut to 1000 bytes although
        // its header still claims a full second.
        EXPECT_TRUE(work.write(longer, source + QByteArray(100, 'x')).ok());
        EXPECT_TRUE(work.write(shorter, source.left(1000)).ok());
        merger.setPauseSeconds(1);
        EXPECT_TRUE(merger.LinkWav(target, longer).ok());
        EXPECT_TRUE(merger.LinkWav(target, QString()).ok());
        EXPECT_TRUE(merger.LinkWav(target, shorter).ok());
        // letter.wav exists only on disk, so in the memory run this merge reads its source from
        // disk.
        EXPECT_TRUE(merger.LinkWav(target, home.file("letter.wav")).ok());
        EXPECT_FALSE(merger.LinkWav(folder + "/gone.wav", longer).ok());
        // Renaming inside the store must also remove the old name from it.
        EXPECT_TRUE(work.rename(target, folder + "/moved.wav"));
        EXPECT_FALSE(work.exists(target));
        return std::pair(work.read(folder + "/moved.wav").value_or(QByteArray()),
                         prompts.messages());
    };
    WorkFiles inMemory(memory);
    const auto [fromMemory, memoryMessages] = run(memory, &inMemory);
    const auto [fromDisk, diskMessages] = run(disk, nullptr);
    // The memory folder stays empty on disk, so the in-memory run wrote nothing there.
    EXPECT_TRUE(QDir(memory).isEmpty());
    EXPECT_GT(fromDisk.size(), 100000);
    // Comparing with == inside EXPECT_TRUE means a failure does not print both byte arrays.
    EXPECT_TRUE(fromMemory == fromDisk);
    EXPECT_EQ(memoryMessages.size(), diskMessages.size());
}
