/*
 * Checks the index file check and repair. isfileok either passes a file that has a word section,
 * or asks through the prompts whether to repair it, or reports a missing file, a declined repair
 * or a backup already in the way, each outcome with its own messages. A repair keeps the old bytes
 * as the name plus .bak and writes a new file whose lines all end in CR LF, behind a word header
 * placed after any UTF-8 mark. A table drives each outcome from prepared files; further tests
 * compare the streaming IndexRepair, fed in pieces, and a large file against an independent
 * rewrite of the same rule, and check which sections addVoiceRefusal accepts.
 */
#include "platform/prompts/prompts.h"
#include "sonrel/indexcheck.h"
#include "tests/support/testenv.h"
#include "voiceindex/voiceindex.h"

#include <QFile>
#include <QRandomGenerator>
#include <optional>

using sonrel::IndexCheck;

namespace {

const QString kSuccess = QString::fromUtf8("TTS和真人语音设置完成！");
const QString kFailure = QString::fromUtf8("真人语音设置失败，Sonrel不能使用真人语音");
const QString kMissing = QString::fromUtf8("你指定的索引文件不存在，请重新选择！");
const QString kNotice =
    QString::fromUtf8("真人语音索引文件中未找到[WORD]节，Sonrel无法使用真人语音。");
// Shown when the .bak file already exists; both files are then left as they were.
const QString kBackupInTheWay = QString::fromUtf8(
    "创建索引文件失败，你可能已创建过一次索引文件，请将索引文件目录下的：索引文件名.bak更名为"
    "索引文件名，或将其删除再试试！");

// "苹果" in GBK: the repair copies lines as bytes, whatever their encoding.
const QByteArray kGbkLine = QByteArray("\xC6\xBB\xB9\xFB=D:\\v\\pg.wav");

// One table row: the files before, the answer the prompts give, and the result, messages, question
// and files expected after.
struct Case {
    const char* name;
    std::optional<QByteArray> index; // nullopt: no file
    std::optional<QByteArray> backup;
    bool answer;
    IndexCheck result;
    QStringList messages;  // in order
    bool asked;            // the repair question came
    QByteArray indexAfter; // expected bytes; empty with a missing file
    // nullopt: no .bak file may exist afterwards.
    std::optional<QByteArray> backupAfter;
};

// gtest prints a failing row by its name alone instead of its raw bytes.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class IndexCheckCases : public ::testing::TestWithParam<Case> {
  protected:
    TestHome home_;
};

void write(const QString& path, const QByteArray& bytes) {
    // Written in binary mode, so the bytes reach the disk with no line-end conversion.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

TEST_P(IndexCheckCases, EndsWithItsOutcome) {
    const Case& c = GetParam();
    const QString index = home_.file("word.idx");
    const QString backup = index + ".bak";
    if (c.index) {
        write(index, *c.index);
    }
    if (c.backup) {
        write(backup, *c.backup);
    }
    // Prompts scripted to answer the repair question with c.answer.
    ScriptedPrompts prompts(c.answer);
    EXPECT_EQ(sonrel::isfileok(index, prompts), c.result);
    EXPECT_EQ(prompts.messages(), c.messages);
    // Whether the repair question came is read from the records of the yes/no kind.
    const bool asked =
        std::any_of(prompts.records().begin(), prompts.records().end(),
                    [](const auto& r) { return r.kind == ScriptedPrompts::Kind::YesNo; });
    EXPECT_EQ(asked, c.asked);
    // The index exists afterwards exactly when the row created it: no check creates or removes it.
    EXPECT_EQ(QFile::exists(index), c.index.has_value());
    EXPECT_EQ(fileContents(index), c.indexAfter);
    EXPECT_EQ(QFile::exists(backup), c.backupAfter.has_value());
    if (c.backupAfter) {
        EXPECT_EQ(fileContents(backup), *c.backupAfter);
    }
}

// Two lines with no section header, one of them in GBK: a file that needs the repair.
const QByteArray kBare = "apple=D:\\v\\apple.wav\r\n" + kGbkLine + "\r\n";

// Worked rows: an empty file becomes "[word]" CR LF with an empty backup; a file holding only
// "[word]" CR LF still gets a second header; "a=1\nb=2\rc=3" becomes three CR LF lines after the
// header.
INSTANTIATE_TEST_SUITE_P(
    Table, IndexCheckCases,
    ::testing::Values(
        Case{"word section passes",
             "[word]\r\napple=a.wav\r\n",
             {},
             false,
             IndexCheck::Passed,
             {kSuccess},
             false,
             "[word]\r\napple=a.wav\r\n",
             {}},
        Case{"upper-case header passes",
             "[WORD]\r\napple=a.wav\r\n",
             {},
             false,
             IndexCheck::Passed,
             {kSuccess},
             false,
             "[WORD]\r\napple=a.wav\r\n",
             {}},
        Case{"empty file is repaired",
             "",
             {},
             true,
             IndexCheck::Repaired,
             {kSuccess},
             true,
             "[word]\r\n",
             ""},
        Case{"empty word section is repaired",
             "[word]\r\n",
             {},
             true,
             IndexCheck::Repaired,
             {kSuccess},
             true,
             "[word]\r\n[word]\r\n",
             "[word]\r\n"},
        Case{"bare list gets the header",
             kBare,
             {},
             true,
             IndexCheck::Repaired,
             {kSuccess},
             true,
             "[word]\r\n" + kBare,
             kBare},
        Case{"other sections follow the header",
             "[mean]\r\napple=m.wav\r\n",
             {},
             true,
             IndexCheck::Repaired,
             {kSuccess},
             true,
             "[word]\r\n[mean]\r\napple=m.wav\r\n",
             "[mean]\r\napple=m.wav\r\n"},
        Case{"LF, CR and no last line end",
             "a=1\nb=2\rc=3",
             {},
             true,
             IndexCheck::Repaired,
             {kSuccess},
             true,
             "[word]\r\na=1\r\nb=2\r\nc=3\r\n",
             "a=1\nb=2\rc=3"},
        Case{"a UTF-8 mark stays in front",
             "\xEF\xBB\xBF"
             "a=1\r\n",
             {},
             true,
             IndexCheck::Repaired,
             {kSuccess},
             true,
             "\xEF\xBB\xBF[word]\r\na=1\r\n",
             "\xEF\xBB\xBF"
             "a=1\r\n"},
        Case{"declined repair writes nothing",
             kBare,
             {},
             false,
             IndexCheck::Declined,
             {kNotice, kFailure},
             true,
             kBare,
             {}},
        Case{
            "missing file", {}, {}, true, IndexCheck::Missing, {kMissing, kFailure}, false, "", {}},
        Case{"backup in the way",
             kBare,
             "old backup",
             true,
             IndexCheck::BackupInTheWay,
             {kBackupInTheWay, kFailure},
             true,
             kBare,
             "old backup"}),
    [](const ::testing::TestParamInfo<Case>& param) {
        // Test names may hold only letters and digits besides underscores, so every other
        // character becomes an underscore: "LF, CR and no last line end" becomes
        // "LF__CR_and_no_last_line_end".
        std::string name = param.param.name;
        std::replace_if(
            name.begin(), name.end(), [](char ch) { return !std::isalnum(ch); }, '_');
        return name;
    });

TEST(IndexCheck, ARepairedBareListAnswersLookups) {
    TestHome home;
    const QString index = home.file("word.idx");
    write(index, kBare);
    ScriptedPrompts prompts(true);
    ASSERT_EQ(sonrel::isfileok(index, prompts), IndexCheck::Repaired);
    // APPLE finds the entry written as apple in the repaired word section.
    EXPECT_EQ(voiceindex::lookup(index, "word", "APPLE", voiceindex::kReaderCapacity).text,
              QString("D:\\v\\apple.wav"));
    // A second check passes at once.
    prompts.clear();
    // After a repair the file passes at once, with no further question.
    EXPECT_EQ(sonrel::isfileok(index, prompts), IndexCheck::Passed);
}

// What the repair must write, by another reading of the rule: the old bytes
// split at CR LF, LF or CR (a last line may have no end), each line CR LF
// ended, after "[word]" (and the UTF-8 mark the file starts with).
QByteArray expectedRepair(QByteArray old) {
    const QByteArray bom("\xEF\xBB\xBF");
    // The mark counts only when whole at the very start; the pieces \xEF and \xEF\xBB are ordinary
    // bytes.
    QByteArray out = old.startsWith(bom) ? bom : QByteArray();
    old.remove(0, out.size());
    out += "[word]\r\n";
    // CR LF becomes LF first, so it is not counted as two ends; a lone CR then becomes LF.
    old.replace("\r\n", "\n");
    old.replace('\r', '\n');
    QList<QByteArray> lines = old.split('\n');
    // split leaves an empty last item after a final end, or a single empty item for empty input;
    // dropping it invents no blank line, while a last line with no end is kept. For
    // "a=1\nb=2\nc=3" the items are a=1, b=2 and c=3, and none is dropped.
    if (old.isEmpty() || old.endsWith('\n')) {
        lines.removeLast();
    }
    for (const QByteArray& line : lines) {
        out += line + "\r\n";
    }
    return out;
}

// Random files from tokens chosen so that line ends, split marks and GBK bytes meet in any order.
QByteArray randomIndex(QRandomGenerator& random, int tokens) {
    const QList<QByteArray> parts = {"a=1",          "[mean]", "x",    "\r",       "\n",     "\r\n",
                                     "\xEF\xBB\xBF", "\xEF",   "\xBB", "\xEF\xBB", kGbkLine, " "};
    QByteArray bytes;
    for (int i = 0; i < tokens; ++i) {
        bytes += parts.at(random.bounded(int(parts.size())));
    }
    return bytes;
}

TEST(IndexRepair, GivesTheSameBytesForAnyCutOfTheOldOnes) {
    // A fixed seed gives the same files on every run.
    QRandomGenerator random(20261213);
    QList<QByteArray> olds = {
        "", "\r", "\n", "\r\n", "\xEF\xBB", "\xEF\xBB\xBF", "\xEF\xBB\xBF\r\n", "a\r\rb\n\n"};
    for (int i = 0; i < 300; ++i) {
        olds << randomIndex(random, random.bounded(0, 40));
    }
    for (const QByteArray& old : olds) {
        const QByteArray expected = expectedRepair(old);
        EXPECT_EQ(sonrel::repairedIndex(old), expected) << old.toHex().toStdString();
        // Each file is also fed in slices of 1, 2, 3, 4 and 7 bytes, so a CR LF pair or the
        // three-byte mark falls across a slice border; the outputs of feed plus finish must equal
        // the whole result.
        for (const qsizetype piece : {1, 2, 3, 4, 7}) {
            sonrel::IndexRepair repair;
            QByteArray made;
            for (qsizetype at = 0; at < old.size(); at += piece) {
                // The last slice is shorter when the size is not a multiple of piece: a 10-byte
                // file in pieces of 4 is fed as 4, 4 and 2 bytes.
                made += repair.feed(QByteArrayView(old).sliced(at, qMin(piece, old.size() - at)));
            }
            made += repair.finish();
            EXPECT_EQ(made, expected) << old.toHex().toStdString() << " in pieces of " << piece;
        }
    }
}

// The repair reads and writes the index a piece at a time: an index of
// several pieces, with line ends of every kind across their borders, is
// repaired byte for byte, and the backup holds the old bytes.
TEST(IndexCheck, ALargeIndexIsRepairedByteForByte) {
    TestHome home;
    const QString index = home.file("word.idx");
    QRandomGenerator random(7);
    QByteArray old;
    // Built past 1.5 million bytes so the file spans several pieces of the repair's reading.
    while (old.size() < 1'500'000) {
        old += randomIndex(random, 1000);
    }
    // Prepended after generation, so the file starts with a whole mark whatever the first token
    // was.
    old.prepend("\xEF\xBB\xBF");
    write(index, old);
    ScriptedPrompts prompts(true);
    ASSERT_EQ(sonrel::isfileok(index, prompts), IndexCheck::Repaired);
    // Compared with == inside EXPECT_TRUE, so a failure does not print both large buffers.
    EXPECT_TRUE(fileContents(index) == expectedRepair(old));
    EXPECT_TRUE(fileContents(index + ".bak") == old);
}

TEST(IndexCheck, AddVoiceTakesOnlyAWordSection) {
    TestHome home;
    const QString index = home.file("word.idx");
    const QString inTheWay = QString::fromUtf8(
        "索引文件中已有一个节了，但不是[WORD]，请将索引文件中的其它节删除后再添加语音库！");
    const QString noSection = QString::fromUtf8("索引文件中未找到[WORD]节，不符合索引文件格式要求，"
                                                "请重新设置索引文件后再添加语音库。");
    const struct {
        std::optional<QByteArray> bytes;
        QString refusal; // empty: accepted
    } cases[] = {
        {{}, kMissing},
        {"apple=a.wav\r\n", noSection},
        {"[RPath]\r\nRPath=D:\\v\r\n[word]\r\napple=a.wav\r\n", inTheWay},
        {"[mean]\r\napple=a.wav\r\n", inTheWay},
        {" [Word] \r\napple=a.wav\r\n", {}},
    };
    for (const auto& c : cases) {
        // Each row starts with no file, so the missing-file row really has none.
        QFile::remove(index);
        if (c.bytes) {
            write(index, *c.bytes);
        }
        // An empty optional means accepted; otherwise the refusal's text is compared.
        const auto refusal = sonrel::addVoiceRefusal(index);
        EXPECT_EQ(refusal ? refusal->text : QString(), c.refusal)
            << c.bytes.value_or("(none)").data();
    }
}

} // namespace
