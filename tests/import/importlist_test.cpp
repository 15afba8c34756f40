/*
 * Runs importlist end to end: lists are written into a fresh TestHome, imported into a WordDb with
 * default settings, and the stored rows are read back. The tests cover GBK and UTF-8 giving the
 * same rows, the GDS record layout, refusing spreadsheet lists that give no meaning, the import
 * limit, voice paths from index files, a failing insert, a missing file, the order of observer
 * events and the example-search step. ScriptedPrompts records every prompt, so a test can require
 * none or exactly one. The observer is shared by all runs in one fixture, so counters are reset
 * per case.
 */
#include "lexiphon/settings/settings.h"
#include "lexiphon/wordstore/importlist.h"
#include "platform/prompts/prompts.h"
#include "platform/textcodec/textcodec.h"
#include "tests/support/testenv.h"
#include "tests/support/wordreads.h"

#include <QFile>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

// An ASSERT inside this void helper only returns from the helper; the calling test goes on and
// then fails on the missing file.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// One 128-byte GDS record: the two unread fields hold junk, the read fields
// are padded with spaces and cut by a NUL followed by more junk.
QByteArray gdsRecord(const QString& word, const QString& mean) {
    // Each field is its text cut to width - 2 bytes, then a NUL, then 'z' padding, so at least one
    // junk byte always follows the NUL. For example, "abandon" becomes "  abandon   " (12 bytes),
    // a NUL and 17 'z' in the 30-byte word field at offset 0. The meaning takes 40 bytes at offset
    // 60.
    QByteArray r(kGdsRecordSize, 'x');
    auto put = [&r](int offset, int width, const QByteArray& text) {
        QByteArray field = text.left(width - 2) + '\0';
        field = field.leftJustified(width, 'z');
        r.replace(offset, width, field);
    };
    put(0, 30, "  " + textcodec::toGbk(word) + "   ");
    put(60, 40, " " + textcodec::toGbk(mean) + "  ");
    return r;
}

// A header of kGdsHeaderSize bytes with no records after it, which gives a list with no entries.
QByteArray gdsHeader() {
    QByteArray h(kGdsHeaderSize, '\0');
    h.replace(0, 9, "GDSHEADER");
    return h;
}

// Renders each row as "id:word|mean|sample", so one comparison checks ids, order and all three
// text fields.
QStringList stored(WordDb& db) {
    QStringList out;
    for (const WordRecord& r : readRows(db, ListQuery::Stored)) {
        out << QString::number(r.id) + ":" + r.word + "|" + r.mean + "|" + r.sample;
    }
    return out;
}

// Each test gets its own word.db. AutoSearch is on, so the example search after an import runs
// without a yes/no prompt.
class ImportTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(succeeded(db.open(home.file("word.db"))));
        settings = defaultSettings();
        settings.AutoSearch = true;
    }
    ImportResult run(const QString& path, const ExampleSearch& search = {}) {
        return importlist(path, db, settings, prompts, observer, search);
    }
    QString textFile(const QString& name, const QString& text) {
        const QString path = home.file(name);
        // Files are written in GBK.
        writeBytes(path, textcodec::toGbk(text));
        return path;
    }

    TestHome home;
    WordDb db;
    Settings settings;
    ScriptedPrompts prompts;
    ImportObserver observer;
};

} // namespace

// Six lines give three rows: spaces around "=" and "--" are trimmed, and 香蕉 takes the following
// line, banana, as its meaning. The second import uses the overload without an observer or search
// hook.
TEST_F(ImportTest, GbkAndUtf8FilesGiveIdenticalRows) {
    const QString list = QStringLiteral("apple = 苹果 -- 一天一个苹果\r\n香蕉\r\n\\长\r\nbanana\r\n"
                                        "香蕉，黄色\r\nkiwi--猕猴桃很酸\r\n");
    writeBytes(home.file("gbk.txt"), textcodec::toGbk(list));
    writeBytes(home.file("utf8.txt"), list.toUtf8());
    WordDb other("other");
    ASSERT_TRUE(succeeded(other.open(home.file("other.db"))));

    run(home.file("gbk.txt"));
    importlist(home.file("utf8.txt"), other, settings, prompts);

    EXPECT_EQ(stored(db), stored(other));
    EXPECT_EQ(stored(db),
              (QStringList{"1:apple|苹果|一天一个苹果", "2:香蕉|banana|", "3:kiwi||猕猴桃很酸"}));
    EXPECT_TRUE(prompts.records().isEmpty());
}

TEST_F(ImportTest, ImportedRowsAreUnmarkedWithNoExampleDegree) {
    run(textFile("a.txt", "one=1\r\ntwo=2\r\n"));
    for (const WordRecord& r : readRows(db, ListQuery::Stored)) {
        EXPECT_EQ(r.selected, 0);
        EXPECT_EQ(r.matchclass, 0);
        EXPECT_EQ(r.starttime, 0);
        EXPECT_EQ(r.endtime, 0);
        EXPECT_EQ(r.samplesound, "");
    }
    // Two rows into an empty table take ids 1 and 2, leaving 3 as the next id.
    EXPECT_EQ(db.nextid(), 3);
}

// An existing word is not merged: the import appends a second "apple" with the next id and asks
// for a relist sorted by word.
TEST_F(ImportTest, DuplicatesAreAddedAgainAfterExistingRows) {
    WordRecord old;
    old.word = "apple";
    EXPECT_TRUE(succeeded(db.append(old, true)));
    const ImportResult result = run(textFile("a.txt", "apple=苹果\r\n"));
    EXPECT_EQ(result.rowsBefore, 1);
    EXPECT_EQ(result.stored, 1);
    EXPECT_EQ(stored(db), (QStringList{"1:apple||", "2:apple|苹果|"}));
    EXPECT_TRUE(result.relist);
    EXPECT_EQ(result.relistQuery, ListQuery::MatchAsc);
    EXPECT_EQ(result.listOrder, ListOrder::WordAscending);
}

// Even with nothing stored, the end steps still run: the search hook is called with 1, and a
// relist is asked for because the table holds a row.
TEST_F(ImportTest, GdsHeaderOnlyAddsNothingButRunsTheEndSteps) {
    WordRecord old;
    old.word = "old";
    EXPECT_TRUE(succeeded(db.append(old, false)));
    writeBytes(home.file("empty.GDS"), gdsHeader());
    int searchedFrom = -1;
    const ImportResult result = run(home.file("empty.GDS"), [&](int n) { searchedFrom = n; });
    EXPECT_EQ(result.outcome, ImportResult::Outcome::Done);
    EXPECT_EQ(result.stored, 0);
    EXPECT_EQ(searchedFrom, 1);
    EXPECT_TRUE(result.relist);
    EXPECT_EQ(readCount(db), 1);
}

TEST_F(ImportTest, GdsHeaderOnlyOnEmptyTableNeedsNoRelist) {
    writeBytes(home.file("empty.gds"), gdsHeader());
    const ImportResult result = run(home.file("empty.gds"));
    EXPECT_EQ(result.outcome, ImportResult::Outcome::Done);
    EXPECT_FALSE(result.relist);
}

// Counts are with a meaning, without, skipped and header. Here abandon and c give 2 with a
// meaning, zeal gives 1 without, and the empty word plus the record cut at 100 bytes give 2
// skipped. c++ is stored as "c".
TEST_F(ImportTest, GdsRecordsGiveWordAndMeaning) {
    QByteArray bytes = gdsHeader();
    bytes += gdsRecord("abandon", QStringLiteral("v. 放弃"));
    bytes += gdsRecord("", QStringLiteral("无词"));
    bytes += gdsRecord("c++", QStringLiteral("语言"));
    bytes += gdsRecord("zeal", "");
    bytes += gdsRecord("cut", "short").left(100); // cut short by the end of the file
    writeBytes(home.file("list.gds"), bytes);

    EXPECT_EQ(parseGdsFile(bytes).size(), 3);
    const ImportResult result = run(home.file("list.gds"));
    EXPECT_EQ(stored(db), (QStringList{"1:abandon|v. 放弃|", "2:c|语言|", "3:zeal||"}));
    // The meaning without its word and the cut-short record gave nothing.
    EXPECT_EQ(result.counts, (ImportCounts{2, 1, 2, false}));
}

// A spreadsheet list whose lines give no meaning has the wrong columns or
// separators: nothing of it is stored, and the caller is told why.
TEST_F(ImportTest, ACsvOrTsvWithoutMeaningsIsRefusedAndNothingStored) {
    // A row stored beforehand shows that a refused list leaves the table, its rows and nextid
    // untouched.
    WordRecord old;
    old.word = "old";
    ASSERT_TRUE(succeeded(db.append(old, false)));
    struct Case {
        const char* file;
        const char* text;
        ImportCounts counts;
    };
    const Case cases[] = {
        {"one-column.csv", "apple\r\nbread\r\n", {0, 2, 0, false}},
        {"header.TSV", "word\tmeaning\napple\t\n\t梨\n", {0, 1, 2, true}},
        {"no-meaning-column.csv", "word;example\nrun;Run fast.\n", {0, 1, 1, true}},
        {"empty.csv", "", {0, 0, 0, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        int finished = 0;
        // The observer is reused across cases, so the counter is rebound per case. A refused
        // import must still call finished exactly once and must not search.
        observer.finished = [&] { ++finished; };
        bool searched = false;
        const ImportResult result =
            run(textFile(c.file, QString::fromUtf8(c.text)), [&](int) { searched = true; });
        EXPECT_EQ(result.outcome, ImportResult::Outcome::Refused);
        EXPECT_EQ(result.counts, c.counts);
        EXPECT_EQ(result.stored, 0);
        EXPECT_FALSE(result.relist);
        EXPECT_FALSE(searched);
        EXPECT_EQ(finished, 1);
    }
    EXPECT_EQ(stored(db), QStringList{"1:old||"});
    EXPECT_EQ(db.nextid(), 2);
    EXPECT_TRUE(prompts.records().isEmpty());
    EXPECT_TRUE(importRefusedText("a.csv").contains(QStringLiteral("单词、词意、例句")));

    // The same lines in a TXT list are read by its rules.
    const ImportResult txt = run(textFile("one-column.txt", "apple\r\nbread\r\n"));
    // The same two lines under TXT rules give one row, apple with bread as its meaning, stored
    // after the existing row as id 2.
    EXPECT_EQ(txt.outcome, ImportResult::Outcome::Done);
    EXPECT_EQ(stored(db), (QStringList{"1:old||", "2:apple|bread|"}));
}

TEST_F(ImportTest, ACsvListIsStoredAndItsSkippedLinesAreCounted) {
    const ImportResult result =
        run(textFile("list.csv", "Word,Meaning,Example\r\napple,苹果,\"An apple, a day.\"\r\n"
                                 ",无词\r\nkiwi\r\npear,梨,\"unclosed\r\n"));
    EXPECT_EQ(result.outcome, ImportResult::Outcome::Done);
    EXPECT_EQ(result.format, WordListFormat::Delimited);
    // The header, the line without a word and the unclosed quote make 3 skipped. The fifth value,
    // 5, is the line where the unclosed quote starts, and it is left out of the notice's count of
    // lines without a word, which is 2.
    EXPECT_EQ(result.counts, (ImportCounts{1, 1, 3, true, 5}));
    EXPECT_EQ(stored(db), (QStringList{"1:apple|苹果|An apple, a day.", "2:kiwi||"}));
    EXPECT_TRUE(prompts.records().isEmpty()); // the window says it, the command line prints it
    // The quote never closed is named with its line, not counted as a line without a word.
    EXPECT_EQ(importNoticeText(result),
              QStringLiteral("导入了 2 个单词。文件中 1 行有单词和词意，1 行有单词但没有词意，"
                             "2 行没有单词，已跳过。（跳过的行中包括标题行。）\n"
                             "第 5 行的引号没有闭合，已跳过（从其下一行起继续读取）。"));
}

// A header row alone is no reason to speak up; a skipped line or a word
// without a meaning is.
TEST(ImportNotice, OnlyWhenLinesGaveLessThanAWordWithItsMeaning) {
    struct Case {
        ImportCounts counts;
        bool said;
    };
    // {3, 0, 1, true} stays silent because its one skipped line is the header, while {3, 0, 1,
    // false} speaks. An empty result says nothing.
    const Case cases[] = {
        {{3, 0, 0, false}, false}, {{3, 0, 1, true}, false}, {{3, 0, 2, true}, true},
        {{3, 0, 1, false}, true},  {{3, 1, 0, false}, true}, {{0, 0, 0, false}, false},
    };
    for (const Case& c : cases) {
        ImportResult result;
        result.counts = c.counts;
        EXPECT_EQ(!importNoticeText(result).isEmpty(), c.said)
            << c.counts.withMeaning << " " << c.counts.withoutMeaning << " " << c.counts.skipped
            << " " << c.counts.header;
    }
}

TEST_F(ImportTest, LimitStoresNineThenStopsWithOneMessage) {
    // Starting 8 below the limit, nine of the twenty lines are stored, as ids 7991 to 7999. The
    // import then stops with a single prompt, no example search and no relist.
    db.setNextid(kImportLimit - 8);
    QString list;
    for (int i = 1; i <= 20; ++i) {
        list += QString("w%1=m%1\r\n").arg(i);
    }
    bool searched = false;
    const ImportResult result = run(textFile("many.txt", list), [&](int) { searched = true; });

    EXPECT_EQ(result.outcome, ImportResult::Outcome::LimitReached);
    EXPECT_EQ(result.stored, 9);
    const QList<WordRecord> rows = readRows(db, ListQuery::Stored);
    ASSERT_EQ(rows.size(), 9);
    EXPECT_EQ(rows.first().id, 7991);
    EXPECT_EQ(rows.last().id, 7999);
    EXPECT_EQ(rows.last().word, "w9");
    ASSERT_EQ(prompts.records().size(), 1);
    EXPECT_EQ(prompts.records()[0].text, QStringLiteral("导入的单词太多了！"));
    EXPECT_EQ(prompts.records()[0].title, QStringLiteral("不能再多了"));
    EXPECT_FALSE(searched);
    EXPECT_FALSE(result.relist);
}

namespace {

struct VoiceCase {
    bool checkFile;
    QStringList expected; // word: wordsound|meansound|samplesound
};

void PrintTo(const VoiceCase& c, std::ostream* os) {
    *os << "CheckFile " << c.checkFile;
}

// Combines the fixture with a CheckFile parameter.
class VoiceLookup : public ImportTest, public ::testing::WithParamInterface<VoiceCase> {};

} // namespace

TEST_P(VoiceLookup, FindsPathsInTheThreeIndexes) {
    const QString have = home.file("have.wav");
    writeTestWav(have, 0.1);
    const QString missing = home.file("missing.wav");
    // Section names and keys are written in mixed case and with spaces around "=", to show that
    // "Apple" and "pear = " still match the imported words.
    const QString idx = textFile("word.idx", "[Word]\r\nApple=" + have + "\r\npear = " + missing +
                                                 "\r\n[mean]\r\napple=" + have + "\r\n");
    const QString idxcn =
        textFile("mean.idx", "[MEAN]\r\napple=" + have + "\r\npear=" + missing + "\r\n");
    const QString idxsample =
        textFile("sample.idx", "[sample]\r\napple=" + have + "\r\npear=" + missing + "\r\n");
    settings.IDX = idx;
    settings.IDXCN = idxcn;
    settings.IDXSample = idxsample;
    // With CheckFile on, a path to a file that does not exist is dropped. plum is in no index, so
    // it gets no sound either way.
    settings.CheckFile = GetParam().checkFile;

    run(textFile("a.txt", "apple=苹果\r\npear=梨\r\nplum=李子\r\n"));
    QStringList got;
    for (const WordRecord& r : readRows(db, ListQuery::Stored)) {
        got << r.word + ":" + r.wordsound + "|" + r.meansound + "|" + r.samplesound;
    }
    QStringList want = GetParam().expected;
    want.replaceInStrings("HAVE", have).replaceInStrings("MISSING", missing);
    EXPECT_EQ(got, want);
}

INSTANTIATE_TEST_SUITE_P(
    CheckFile, VoiceLookup,
    ::testing::Values(
        VoiceCase{false, {"apple:HAVE|HAVE|HAVE", "pear:MISSING|MISSING|MISSING", "plum:||"}},
        VoiceCase{true, {"apple:HAVE|HAVE|HAVE", "pear:||", "plum:||"}}));

// A missing word index and an empty meaning-index path leave sounds empty without any prompt.
TEST_F(ImportTest, EmptyOrMissingIndexLeavesVoicesEmpty) {
    settings.IDX = home.file("nowhere.idx");
    settings.IDXCN = "";
    const QString have = home.file("have.wav");
    writeTestWav(have, 0.1);
    settings.IDXSample = textFile("s.idx", "[word]\r\napple=" + have + "\r\n");
    run(textFile("a.txt", "apple=苹果\r\n"));
    const WordRecord r = readRows(db, ListQuery::Stored).value(0);
    EXPECT_EQ(r.wordsound, "");
    EXPECT_EQ(r.meansound, "");
    EXPECT_EQ(r.samplesound, ""); // the sample index has no "sample" section
    EXPECT_TRUE(prompts.records().isEmpty());
}

TEST_F(ImportTest, StoreFailureKeepsEarlierRowsAndSaysSo) {
    QSqlQuery trigger(db.database());
    ASSERT_TRUE(trigger.exec("CREATE TRIGGER refuse BEFORE INSERT ON word WHEN NEW.word='boom' "
                             "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    QString list;
    for (int i = 1; i <= 600; ++i) {
        list += (i == 300 ? QString("boom") : QString("w%1").arg(i)) + "=m\r\n";
    }
    const ImportResult result = run(textFile("a.txt", list));

    // Rows 1 to 299 stay stored and nextid stops at 300. One message carries the database error
    // text, and a relist is still asked for because rows were added.
    EXPECT_EQ(result.outcome, ImportResult::Outcome::StoreFailed);
    EXPECT_EQ(result.stored, 299);
    EXPECT_EQ(readCount(db), 299);
    EXPECT_EQ(readRows(db, ListQuery::Stored).last().word, "w299");
    EXPECT_EQ(db.nextid(), 300);
    ASSERT_EQ(prompts.messages().size(), 1);
    EXPECT_TRUE(prompts.messages()[0].contains("refused"));
    EXPECT_TRUE(result.relist);
}

TEST_F(ImportTest, UnreadableFileSaysSoAndStillFinishes) {
    int started = 0;
    int finished = 0;
    observer.started = [&] { ++started; };
    observer.finished = [&] { ++finished; };
    // A file that cannot be read gives ReadFailed and one message, and started and finished are
    // still called once each.
    const ImportResult result = run(home.file("absent.txt"));
    EXPECT_EQ(result.outcome, ImportResult::Outcome::ReadFailed);
    EXPECT_EQ(prompts.messages().size(), 1);
    EXPECT_EQ(started, 1);
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(result.relist);
}

TEST_F(ImportTest, ObserverSeesEachWordInOrderBetweenStartAndEnd) {
    QStringList events;
    observer.started = [&] { events << "start"; };
    observer.status = [&](const QString& s) { events << "status " + s; };
    observer.storing = [&](const QString& w) { events << w; };
    observer.yield = [&] { events << "yield"; };
    observer.finished = [&] { events << "end"; };
    run(textFile("a.txt", "a=1\r\nb+=2\r\n"));
    // Each stored word is reported and then followed by a yield. "b+" is stored and reported as
    // "b".
    EXPECT_EQ(events, (QStringList{"start", QStringLiteral("status 正在导入单词，请稍候......"),
                                   "a", "yield", "b", "yield", "end"}));
}

namespace {

// autoSearch is the setting and hook says whether an ExampleSearch is passed. answer is what the
// queued yes/no prompt returns, and asked and searched are the expected results.
struct SearchCase {
    const char* name;
    bool autoSearch;
    bool hook;
    bool answer;
    bool asked;
    bool searched;
};

void PrintTo(const SearchCase& c, std::ostream* os) {
    *os << c.name;
}

class ExampleSearchStep : public ImportTest, public ::testing::WithParamInterface<SearchCase> {};

} // namespace

TEST_P(ExampleSearchStep, AsksOnlyWhenNeeded) {
    const SearchCase& c = GetParam();
    settings.AutoSearch = c.autoSearch;
    prompts.queueAnswer(c.answer);
    EXPECT_TRUE(succeeded(db.append(WordRecord{}, false)));
    int searchedFrom = -1;
    QString lastStatus;
    observer.status = [&](const QString& s) { lastStatus = s; };
    ExampleSearch hook;
    if (c.hook) {
        hook = [&](int n) { searchedFrom = n; };
    }
    // The prompt is expected only when AutoSearch is off and a hook is given. Without a hook
    // nothing is asked, even with a yes queued.
    run(textFile("a.txt", "a=1\r\n"), hook);

    EXPECT_EQ(!prompts.records().isEmpty(), c.asked);
    if (c.asked) {
        EXPECT_EQ(prompts.records()[0].kind, ScriptedPrompts::Kind::YesNo);
        EXPECT_EQ(prompts.records()[0].title, QStringLiteral("确定"));
    }
    // searchedFrom stays -1 unless the hook ran.
    EXPECT_EQ(searchedFrom, c.searched ? 1 : -1);
    if (c.searched) {
        EXPECT_EQ(lastStatus, QStringLiteral("正在查找例句，请稍候......"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExampleSearchStep,
    ::testing::Values(SearchCase{"auto", true, true, false, false, true},
                      SearchCase{"askedYes", false, true, true, true, true},
                      SearchCase{"askedNo", false, true, false, true, false},
                      SearchCase{"noDatabase", false, false, true, false, false}),
    [](const ::testing::TestParamInfo<SearchCase>& p) { return p.param.name; });
