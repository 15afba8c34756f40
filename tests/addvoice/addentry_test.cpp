/*
 * Runs addvoice::addEntry over a table of index texts. Each case expects the exact GBK bytes of
 * the file afterwards, exactly one prompt with a given title and text, and a Status that holds
 * only when the title is "好了". Separate tests cover an index that cannot be written, and
 * RecorderFiles creating, keeping and copying the recorder's working file.
 */
#include "addvoice/addentry.h"
#include "addvoice/recorderfiles.h"
#include "platform/prompts/prompts.h"
#include "platform/textcodec/textcodec.h"
#include "platform/wav/wavhead.h"
#include "tests/support/testenv.h"
#include "voiceindex/voiceindex.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

const QString kAdded = QString::fromUtf8("新语音文件添加成功！");
// This is the message expected when the index path cannot be written as a file.
const QString kFormat =
    QString::fromUtf8("索引文件格式不符合要求，添加失败。\r\n请重新设置索引文件");

struct AddCase {
    const char* name;
    // The nullptr case (MakesAMissingFile) expects addEntry to create the file with the new
    // section.
    const char* before; // the index file's text; nullptr: no file
    const char* section;
    const char* word;
    const char* file;
    const char* after; // the file's text afterwards
    const char* title; // the message's title
    const char* message;
};

// "添　加" in the cases that matter: a new section, a new file, replacing an
// entry in place (the line count stays), and refusals that leave the file.
const AddCase kCases[] = {
    {"NewSectionAtTheEnd", "[word]\r\napple=/v/apple.wav\r\n", "mean", "apple", "/v/apple-cn.wav",
     "[word]\r\napple=/v/apple.wav\r\n[mean]\r\napple=/v/apple-cn.wav\r\n", "好了",
     "新语音文件添加成功！"},
    {"ReplacesTheEntryInPlace", "[word]\r\nApple=/v/old.wav\r\npear=/v/pear.wav\r\n", "WORD",
     "apple", "/v/new.wav", "[word]\r\nApple=/v/new.wav\r\npear=/v/pear.wav\r\n", "好了",
     "新语音文件添加成功！"},
    {"AppendsToItsSection", "[word]\r\npear=/p.wav\r\n[mean]\r\npear=/pm.wav\r\n", "word",
     "New York", "/ny.wav",
     "[word]\r\npear=/p.wav\r\nNew York=/ny.wav\r\n[mean]\r\npear=/pm.wav\r\n", "好了",
     "新语音文件添加成功！"},
    {"MakesAMissingFile", nullptr, "sample", "apple", "/s.wav", "[sample]\r\napple=/s.wav\r\n",
     "好了", "新语音文件添加成功！"},
    {"EmptyWord", "[word]\r\n", "word", "", "/a.wav", "[word]\r\n", "错误",
     "单词和语音文件不能为空！"},
    {"EmptyFile", "[word]\r\n", "word", "apple", "", "[word]\r\n", "错误",
     "单词和语音文件不能为空！"},
    {"EqualsSignInTheWord", "[word]\r\n", "word", "a=b", "/a.wav", "[word]\r\n", "未能添加语音库",
     "单词或句子不能含有换行或“=”，语音文件名不能含有换行，添加失败。"},
};

class AddEntry : public ::testing::TestWithParam<AddCase> {
  protected:
    TestHome home;
    ScriptedPrompts prompts;
};

// In ReplacesTheEntryInPlace, the section "WORD" and the word "apple" both find their lowercase or
// capitalised forms in the file, the stored key keeps its spelling "Apple", and the line count
// does not change. In AppendsToItsSection, the new entry goes after the section's last line,
// before the next header.
TEST_P(AddEntry, WritesOrRefusesWithItsMessage) {
    const AddCase& c = GetParam();
    // Each test has its own TestHome, so word.idx exists only when `before` writes it.
    const QString index = home.file("word.idx");
    if (c.before) {
        writeFileContents(index, QByteArray(c.before));
    }
    const Status added =
        addvoice::addEntry({index, QString::fromUtf8(c.section)}, QString::fromUtf8(c.word),
                           QString::fromUtf8(c.file), prompts);
    // For the refusals, `after` equals `before`, so this check proves the file was left unchanged.
    // The expected text is converted to GBK because the file's bytes are compared.
    EXPECT_EQ(fileContents(index), textcodec::toGbk(QString::fromUtf8(c.after)));
    // One prompt is shown on success and on refusal alike.
    ASSERT_EQ(prompts.records().size(), 1);
    EXPECT_EQ(prompts.records().first().title, QString::fromUtf8(c.title));
    EXPECT_EQ(prompts.records().first().text, QString::fromUtf8(c.message));
    EXPECT_EQ(added.ok(), QString::fromUtf8(c.title) == QString::fromUtf8("好了"));
    // On failure the error carries the same text as the shown message; on success it is empty.
    EXPECT_EQ(added.error(), added ? QString() : QString::fromUtf8(c.message));
}

// Each case's name becomes its test name.
INSTANTIATE_TEST_SUITE_P(Cases, AddEntry, ::testing::ValuesIn(kCases),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(AddEntryFailure, AnIndexThatCannotBeWrittenIsReportedAndKept) {
    TestHome home;
    ScriptedPrompts prompts;
    // A folder where the file should be: the write fails.
    ASSERT_TRUE(QDir(home.path()).mkdir("word.idx"));
    const Status added =
        addvoice::addEntry({home.file("word.idx"), "word"}, "apple", "/a.wav", prompts);
    EXPECT_FALSE(added);
    ASSERT_EQ(prompts.records().size(), 1);
    EXPECT_EQ(prompts.records().first().title, QString::fromUtf8("未能添加语音库"));
    EXPECT_EQ(prompts.records().first().text, kFormat);
    // The failure leaves the folder in place; nothing is removed or renamed.
    EXPECT_TRUE(QFileInfo(home.file("word.idx")).isDir());
}

TEST(RecorderFiles, TheWorkingFileIsMadeWhenMissingAndKeptWhenThere) {
    TestHome home;
    addvoice::RecorderFiles files(addvoice::workingFile(home.path()));
    EXPECT_EQ(files.working(), home.file("recorder.wav"));
    // reopen creates a header-only WAV at the working path: 16000 Hz, one channel, no data bytes.
    ASSERT_TRUE(succeeded(files.reopen()));
    const std::optional<WavHead> head = readHead(files.working());
    ASSERT_TRUE(head);
    EXPECT_TRUE(head->isRiffWave());
    EXPECT_EQ(head->sampleRate, 16000);
    EXPECT_EQ(head->channels, 1);
    EXPECT_EQ(head->dataSize, 0);

    writeTestWav(files.working(), 0.2);
    const QByteArray recorded = fileContents(files.working());
    // The second reopen finds the file already there, and the bytes written in between survive.
    ASSERT_TRUE(succeeded(files.reopen()));
    EXPECT_EQ(fileContents(files.working()), recorded);
}

TEST(RecorderFiles, SaveCopiesTheHeldFileAndNeverWritesAnOpenedOne) {
    TestHome home;
    addvoice::RecorderFiles files(addvoice::workingFile(home.path()));
    EXPECT_TRUE(files.lastChosen().isEmpty());
    ASSERT_TRUE(succeeded(files.reopen()));
    writeTestWav(files.working(), 0.3);
    // recorded() makes the working file the one that save copies.
    files.recorded();
    // Proposed as the word itself: no extension is added.
    ASSERT_TRUE(succeeded(files.save(home.file("apple"))));
    EXPECT_EQ(fileContents(home.file("apple")), fileContents(files.working()));
    EXPECT_EQ(files.lastChosen(), home.file("apple"));

    writeTestWav(home.file("opened.wav"), 0.1);
    const QByteArray opened = fileContents(home.file("opened.wav"));
    // opened() makes the opened file the held one and also the last chosen path.
    files.opened(home.file("opened.wav"));
    EXPECT_EQ(files.lastChosen(), home.file("opened.wav"));
    ASSERT_TRUE(succeeded(files.save(home.file("sentence one.wav"))));
    EXPECT_EQ(fileContents(home.file("sentence one.wav")), opened);
    // Saving over the held file itself changes nothing.
    ASSERT_TRUE(succeeded(files.save(home.file("opened.wav"))));
    EXPECT_EQ(fileContents(home.file("opened.wav")), opened);

    // A folder at the target path makes save fail with a non-empty error, and lastChosen keeps the
    // previous path.
    ASSERT_TRUE(QDir(home.path()).mkdir("taken"));
    const Status refused = files.save(home.file("taken"));
    EXPECT_FALSE(refused);
    EXPECT_FALSE(refused.error().isEmpty());
    EXPECT_EQ(files.lastChosen(), home.file("opened.wav"));
}

} // namespace
