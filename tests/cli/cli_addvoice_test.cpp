// lexiphon-cli add-voice: the add-voice dialog's "添　加" without the window.
#include "tests/cli/clirunner.h"
#include "tests/support/testenv.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

// One row of the table-driven test: the arguments that follow "add-voice", the expected exit code,
// the exact stdout and stderr, and the exact bytes of the index file after the run.
struct AddVoiceCase {
    const char* name;
    QStringList args; // after "add-voice"; INDEX stands for the index file
    int code;
    const char* out;
    const char* err;
    const char* index; // the index file afterwards
};

// Every case starts from the index "[word]\r\napple=/v/old.wav\r\n". "Apple" replaces the stored
// "apple" entry rather than adding a second key. An empty file name exits 1 and an unknown
// --section exits 2, and in both cases the index keeps its bytes.
const AddVoiceCase kCases[] = {
    {"IntoANewSection",
     {"--section", "mean", "INDEX", "apple", "/v/apple-cn.wav"},
     0,
     "好了: 新语音文件添加成功！\n",
     "",
     "[word]\r\napple=/v/old.wav\r\n[mean]\r\napple=/v/apple-cn.wav\r\n"},
    {"ReplacesTheWordsFile",
     {"INDEX", "Apple", "/v/new.wav"},
     0,
     "好了: 新语音文件添加成功！\n",
     "",
     "[word]\r\napple=/v/new.wav\r\n"},
    {"EmptyFile",
     {"INDEX", "apple", ""},
     1,
     "",
     "错误: 单词和语音文件不能为空！\n",
     "[word]\r\napple=/v/old.wav\r\n"},
    {"UnknownSection",
     {"--section", "RPath", "INDEX", "apple", "/a.wav"},
     2,
     "",
     "lexiphon-cli add-voice: --section must be word, mean or sample, not \"RPath\"\n",
     "[word]\r\napple=/v/old.wav\r\n"},
};

class CliAddVoice : public ::testing::TestWithParam<AddVoiceCase> {
  protected:
    TestHome home;
};

// Each case gets a fresh home, so no case sees another's index. The last check compares raw bytes,
// which also proves that a failing case did not rewrite the file.
TEST_P(CliAddVoice, WritesWithTheDialogsChecksAndMessages) {
    const AddVoiceCase& c = GetParam();
    const QString index = home.file("word.idx");
    writeFileContents(index, "[word]\r\napple=/v/old.wav\r\n");
    QStringList args{"add-voice"};
    for (const QString& a : c.args) {
        // Only an argument equal to "INDEX" is replaced by the real path. This lets the static
        // table name a file that exists only once the fixture has run.
        args << (a == "INDEX" ? index : a);
    }
    const CliRun r = runCli(args);
    EXPECT_EQ(r.code, c.code) << r.err.toStdString();
    EXPECT_EQ(r.out, QString::fromUtf8(c.out));
    EXPECT_EQ(r.err, QString::fromUtf8(c.err));
    EXPECT_EQ(fileContents(index), QByteArray(c.index));
}

// Naming each instance after its case gives reports such as Cases/CliAddVoice.EmptyFile instead of
// a bare index.
INSTANTIATE_TEST_SUITE_P(Cases, CliAddVoice, ::testing::ValuesIn(kCases),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(CliAddVoiceFailure, AnIndexThatCannotBeWrittenExitsOneWithTheReason) {
    TestHome home;
    // A folder stands at the index's path, so the file cannot be opened for writing. That is a
    // runtime failure with exit 1, not a usage error.
    ASSERT_TRUE(QDir(home.path()).mkdir("word.idx"));
    const CliRun r = runCli({"add-voice", home.file("word.idx"), "apple", "/a.wav"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, QString());
    EXPECT_EQ(r.err, QString::fromUtf8("未能添加语音库: 索引文件格式不符合要求，添加失败。 "
                                       "请重新设置索引文件\n"));
    // With only a word after the command, the arguments are incomplete, which counts as a usage
    // error with exit 2.
    EXPECT_EQ(runCli({"add-voice", "apple"}).code, 2);

    // A full disk: the write of the longer index is cut short, which fails
    // the command and leaves the index as it was.
    const QByteArray before = "[word]\r\napple=/a.wav\r\n";
    writeFileContents(home.file("full.idx"), before);
    // The old index is 22 bytes, so the cap is 26 bytes. Adding a "pear" entry makes the index
    // longer than that, so the write stops partway.
    const CliRun full = runCli({"add-voice", home.file("full.idx"), "pear", "/p.wav"},
                               fileSizeLimit(before.size() + 4));
    EXPECT_EQ(full.code, 1) << full.out.toStdString();
    // Comparing with the saved bytes shows the failed write neither truncated nor replaced the
    // existing index.
    EXPECT_EQ(fileContents(home.file("full.idx")), before);
}

} // namespace
