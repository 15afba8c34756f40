// CSV, TSV and Anki-text word lists give the entries the TXT list of the same
// words gives; TXT and GDS files are read as they always were.
#include "lexiphon/wordstore/importlist.h"
#include "platform/textcodec/textcodec.h"
#include "tests/import/showentries.h"

#include <QStringEncoder>
#include <gtest/gtest.h>

namespace {

// The words of every list below, as a TXT list.
const char* const kTxtList = "apple=苹果--An apple a day, keeps the doctor away.\r\n"
                             "bread=面包, 白的--Say \"bread\".\r\n"
                             "cat=猫\r\n"
                             "dog--A dog barks.\r\n";

enum class Encoding { Utf8, Utf8Bom, Utf16LE, Utf16BE, Gbk };

QByteArray encoded(const char* utf8, Encoding encoding) {
    const QString text = QString::fromUtf8(utf8);
    switch (encoding) {
    case Encoding::Utf8:
        return text.toUtf8();
    case Encoding::Utf8Bom:
        return "\xEF\xBB\xBF" + text.toUtf8();
    case Encoding::Utf16LE:
        return QStringEncoder(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom)(text);
    case Encoding::Utf16BE:
        return QStringEncoder(QStringEncoder::Utf16BE, QStringEncoder::Flag::WriteBom)(text);
    case Encoding::Gbk:
        return textcodec::toGbk(text);
    }
    return {};
}

// The bytes of a literal, NULs included.
template <std::size_t N> QByteArray bytesOf(const char (&text)[N]) {
    return QByteArray(text, N - 1);
}

struct FormatCase {
    const char* name;
    const char* file;
    const char* text; // UTF-8, written in `encoding`
    Encoding encoding;
    WordListFormat format;
    ImportCounts counts; // with a meaning, without, skipped, header
};

const FormatCase kFormatCases[] = {
    {"comma with quoted fields",
     "words.csv",
     "apple,苹果,\"An apple a day, keeps the doctor away.\"\n"
     "bread,\"面包, 白的\",\"Say \"\"bread\"\".\"\n"
     "cat,猫\n"
     "dog,,A dog barks.\n",
     Encoding::Utf8,
     WordListFormat::Delimited,
     {3, 1, 0, false}},
    {"CR LF with a UTF-8 BOM",
     "WORDS.CSV",
     "apple,苹果,\"An apple a day, keeps the doctor away.\"\r\n"
     "bread,\"面包, 白的\",\"Say \"\"bread\"\".\"\r\n"
     "cat,猫\r\n"
     "dog,,A dog barks.\r\n",
     Encoding::Utf8Bom,
     WordListFormat::Delimited,
     {3, 1, 0, false}},
    {"semicolons under a header in any letter case in GBK",
     "words.csv",
     "WORD;Meaning;example\n"
     "apple;苹果;An apple a day, keeps the doctor away.\n"
     "bread;面包, 白的;\"Say \"\"bread\"\".\"\n"
     "cat;猫\n"
     "dog;;A dog barks.\n",
     Encoding::Gbk,
     WordListFormat::Delimited,
     {3, 1, 1, true}},
    {"tabs in UTF-16 LE",
     "words.tsv",
     "apple\t苹果\tAn apple a day, keeps the doctor away.\n"
     "bread\t面包, 白的\tSay \"bread\".\n"
     "cat\t猫\n"
     "dog\t\tA dog barks.\n",
     Encoding::Utf16LE,
     WordListFormat::Delimited,
     {3, 1, 0, false}},
    {"Chinese header names columns in any order in UTF-16 BE",
     "words.csv",
     "例句,备注,词意,单词\n"
     "\"An apple a day, keeps the doctor away.\",fruit,苹果,apple\n"
     "\"Say \"\"bread\"\".\",,\"面包, 白的\",bread\n"
     ",,猫,cat\n"
     "A dog barks.,,,dog\n",
     Encoding::Utf16BE,
     WordListFormat::Delimited,
     {3, 1, 1, true}},
    {"line breaks inside quotes become a space",
     "words.csv",
     "apple,苹果,\"An apple a day,\r\nkeeps the doctor away.\"\r\n"
     "bread,\"面包,\n白的\",\"Say \"\"bread\"\".\"\r\n"
     "cat,猫\r\n"
     "dog,,A dog barks.\r\n",
     Encoding::Utf8,
     WordListFormat::Delimited,
     {3, 1, 0, false}},
    {"blanks around fields go, empty lines count nowhere",
     "words.csv",
     "  apple , 苹果 , \"An apple a day, keeps the doctor away.\"\n"
     "\n"
     "bread, \"面包, 白的\" ,\"Say \"\"bread\"\".\"\n"
     ",,\n"
     "cat,猫\n"
     "dog,,A dog barks.\n",
     Encoding::Utf8,
     WordListFormat::Delimited,
     {3, 1, 0, false}},
    {"an empty word and an unclosed quote are skipped",
     "words.csv",
     "apple,苹果,\"An apple a day, keeps the doctor away.\"\n"
     ",没有单词\n"
     "bread,\"面包, 白的\",\"Say \"\"bread\"\".\"\n"
     "cat,猫\n"
     "dog,,A dog barks.\n"
     "eel,\"鳗鱼\n",
     Encoding::Utf8,
     WordListFormat::Delimited,
     {3, 1, 2, false, 6}},
    {"a spreadsheet's tab-delimited text in GBK under a Chinese header",
     "words.txt",
     "单词\t词意\t例句\r\n"
     "apple\t苹果\tAn apple a day, keeps the doctor away.\r\n"
     "bread\t面包, 白的\tSay \"bread\".\r\n"
     "cat\t猫\t\r\n"
     "dog\t\tA dog barks.\r\n",
     Encoding::Gbk,
     WordListFormat::Delimited,
     {3, 1, 1, true}},
    {"a spreadsheet's Unicode text (UTF-16 LE, tabs, quoted fields) under an English header",
     "WORDS.TXT",
     "word\tmeaning\texample\r\n"
     "apple\t苹果\t\"An apple a day, keeps the doctor away.\"\r\n"
     "bread\t\"面包, 白的\"\t\"Say \"\"bread\"\".\"\r\n"
     "cat\t猫\t\r\n"
     "dog\t\tA dog barks.\r\n",
     Encoding::Utf16LE,
     WordListFormat::Delimited,
     {3, 1, 1, true}},
    {"Anki notes with HTML and their special columns",
     "notes.txt",
     "#separator:tab\n"
     "#html:true\n"
     "#guid column:1\n"
     "#notetype column:2\n"
     "#deck column:3\n"
     "#tags column:7\n"
     "g1\tBasic\tDefault\t<b>apple</b>\t苹果\tAn apple a day,<br>keeps the doctor away.\tfruit\n"
     "g2\tBasic\tDefault\tbread\t面包,&nbsp;白的\tSay &quot;bread&quot;.\t\n"
     "g3\tBasic\tDefault\tcat\t<div>猫</div>\t\t\n"
     "g4\tBasic\tDefault\tdog\t\tA dog barks.\tanimal\n",
     Encoding::Utf8,
     WordListFormat::AnkiText,
     {3, 1, 0, false}},
    {"Anki notes with named columns and a named separator in UTF-16 LE",
     "notes.txt",
     "#separator:Comma\n"
     "#html:false\n"
     "#columns:例句,单词,词意\n"
     "\"An apple a day, keeps the doctor away.\",apple,苹果\n"
     "\"Say \"\"bread\"\".\",bread,\"面包, 白的\"\n"
     ",cat,猫\n"
     "A dog barks.,dog,\n",
     Encoding::Utf16LE,
     WordListFormat::AnkiText,
     {3, 1, 0, false}},
    {"Anki notes without HTML keep their text",
     "notes.csv",
     "#html:false\r\n"
     "apple\t苹果\tAn apple a day, keeps the doctor away.\r\n"
     "bread\t面包, 白的\tSay \"bread\".\r\n"
     "cat\t猫\r\n"
     "dog\t\tA dog barks.\r\n",
     Encoding::Gbk,
     WordListFormat::AnkiText,
     {3, 1, 0, false}},
};

void PrintTo(const FormatCase& c, std::ostream* os) {
    *os << c.name;
}

class WordListFormats : public ::testing::TestWithParam<FormatCase> {};

TEST_P(WordListFormats, GiveTheEntriesOfTheTxtList) {
    const FormatCase& c = GetParam();
    const QList<ImportEntry> txt =
        readWordList("words.txt", encoded(kTxtList, Encoding::Gbk)).entries;
    ASSERT_EQ(txt.size(), 4) << show(txt);

    const QByteArray bytes = encoded(c.text, c.encoding);
    EXPECT_EQ(wordListFormat(c.file, bytes), c.format);
    const WordList got = readWordList(c.file, bytes);
    EXPECT_EQ(got.format, c.format);
    EXPECT_EQ(got.entries, txt) << "got " << show(got.entries) << "\nwant " << show(txt);
    EXPECT_EQ(got.counts, c.counts)
        << got.counts.withMeaning << " with, " << got.counts.withoutMeaning << " without, "
        << got.counts.skipped << " skipped, header " << got.counts.header;
}

INSTANTIATE_TEST_SUITE_P(Cases, WordListFormats, ::testing::ValuesIn(kFormatCases),
                         [](const ::testing::TestParamInfo<FormatCase>& p) {
                             return caseName(p.param.name);
                         });

} // namespace

// The word is cleaned as the TXT import cleans it (and has no blank at
// either end), and HTML gives plain text.
TEST(WordListFormats, WordsAreCleanedAndHtmlBecomesText) {
    const WordList csv =
        readWordList("a.csv", QByteArray("c++,语言\n\"a/b:c\"\"d\",x\n<b>x</b>,&amp;\n+ pa +,y\n"));
    EXPECT_EQ(csv.entries, (QList<ImportEntry>{{"c", QString::fromUtf8("语言"), ""},
                                               {"a,b,c,d", "x", ""},
                                               {",b,x,,b,", "&amp;", ""},
                                               {"pa", "y", ""}}));

    const WordList anki = readWordList(
        "a.txt",
        QByteArray("#html:true\n"
                   "a &lt;b&gt; &#x4E00;&#20108; &unknown; a<b&c\tx<br/>y<BR>z<!-- c -->\n"));
    ASSERT_EQ(anki.entries.size(), 1);
    EXPECT_EQ(anki.entries[0].word, QString::fromUtf8("a ,b, 一二 &unknown; a,b&c"));
    EXPECT_EQ(anki.entries[0].mean, "x y z");
}

// A header row needs a "word" column; without one the first line is a word.
TEST(WordListFormats, AFirstLineWithoutAWordColumnIsAWord) {
    const WordList list = readWordList("a.csv", QByteArray("meaning,example\nword,词\n"));
    EXPECT_EQ(list.entries, (QList<ImportEntry>{{"meaning", "example", ""},
                                                {"word", QString::fromUtf8("词"), ""}}));
    EXPECT_FALSE(list.counts.header);
}

// Anki's header lines are "#key:value" lines at the top; others are ignored,
// and a line without a colon is the first note.
TEST(WordListFormats, AnkiHeaderLinesEndAtTheFirstNote) {
    const WordList list =
        readWordList("a.txt", QByteArray("#separator:Pipe\n#deck:Words\n#note|记\nb|乙\n"));
    EXPECT_EQ(list.format, WordListFormat::AnkiText);
    EXPECT_EQ(list.entries, (QList<ImportEntry>{{"#note", QString::fromUtf8("记"), ""},
                                                {"b", QString::fromUtf8("乙"), ""}}));
}

// Lines that give no entry in a TXT list are counted as skipped.
TEST(WordListFormats, TxtCountsSkippedLines) {
    struct Case {
        const char* text;
        ImportCounts counts;
    };
    const Case cases[] = {
        {"apple=苹果\r\n\r\npear\r\n梨", {2, 0, 0, false}},
        {"run--run fast\r\nkiwi\r\n&", {0, 2, 0, false}},
        {"apple\r\n\\fruit\r\n苹果", {1, 0, 1, false}}, // the lost "\" line
        {"apple\r\n\\fruit\r\n&", {1, 0, 0, false}},    // "\" line kept
        {"=遗留\r\ncat=猫", {1, 0, 1, false}},          // replaced meaning
        {"=遗留\r\nbee--a busy bee", {1, 0, 0, false}}, // meaning taken
        {"&\r\nlone\r\nnew=新\r\npear=梨\r\nlonely", {2, 0, 3, false}},
        {"apple,苹果\r\nbread,面包\r\n", {1, 0, 0, false}}, // a CSV saved as TXT
    };
    for (const Case& c : cases) {
        const WordList list = readWordList("a.txt", QByteArray(c.text));
        EXPECT_EQ(list.counts, c.counts)
            << c.text << ": " << list.counts.withMeaning << " with, " << list.counts.withoutMeaning
            << " without, " << list.counts.skipped << " skipped";
    }
}

// Only the path and Anki's header lines choose a new reader: every other
// file is read by the TXT or GDS rules, a UTF-16 one included.
TEST(WordListFormats, TxtAndGdsFilesAreReadAsBefore) {
    const QByteArray csvLines = "apple,苹果\r\nbread,面包\r\n";
    for (const char* path : {"a.txt", "a", "a.csv.txt", "a.TXT"}) {
        EXPECT_EQ(wordListFormat(path, csvLines), WordListFormat::Txt) << path;
        EXPECT_EQ(readWordList(path, csvLines).entries,
                  (QList<ImportEntry>{
                      {QString::fromUtf8("apple,苹果"), QString::fromUtf8("bread,面包"), ""}}))
            << path;
    }
    // A list in UTF-16 is read by its byte-order mark, whatever its format.
    const QList<QByteArray> texts = {
        "#note=注\r\n# separator:tab\r\nx=y",
        encoded("#separator:tab\na=b\n", Encoding::Utf8).prepend("\n"),
        encoded("apple=苹果\r\n", Encoding::Utf16LE),
        encoded("apple=苹果\r\n", Encoding::Gbk),
    };
    for (const QByteArray& bytes : texts) {
        EXPECT_EQ(wordListFormat("a.txt", bytes), WordListFormat::Txt);
        EXPECT_EQ(readWordList("a.txt", bytes).entries,
                  parseWordListText(textcodec::decodeText(bytes, textcodec::Utf16::ByBom)));
    }
    QByteArray gds(kGdsHeaderSize, '\0');
    gds += QByteArray("word").leftJustified(60, '\0') + QByteArray("mean").leftJustified(68, '\0');
    gds += QByteArray("cut");
    for (const char* path : {"a.gds", "a.GDS", "b.csv.gds"}) {
        const WordList list = readWordList(path, gds);
        EXPECT_EQ(list.format, WordListFormat::Gds);
        EXPECT_EQ(list.entries, (QList<ImportEntry>{{"word", "mean", ""}}));
        EXPECT_EQ(list.counts, (ImportCounts{1, 0, 1, false})); // the cut-short record
    }
}

// A text list whose first line holds a tab and no line an "=" is a
// spreadsheet's tab-delimited text; every list with an "=" keeps the TXT rules.
TEST(WordListFormats, TabsWithoutAnEqualsSignMakeATxtFileTabDelimited) {
    struct Case {
        const char* path;
        const char* text;
        WordListFormat format;
    };
    const Case cases[] = {
        {"a.txt", "apple\t苹果\nbread\t面包\n", WordListFormat::Delimited},
        {"a", "\r\n \t \r\napple\t苹果\nkiwi\n", WordListFormat::Delimited},
        {"a.txt", "apple\t苹果\nbread=面包\n", WordListFormat::Txt},
        {"a.txt", "apple\t苹果=fruit\n", WordListFormat::Txt},
        {"a.txt", "apple\n苹果\tfruit\n", WordListFormat::Txt},
        {"a.txt", "#html:false\napple\t苹果\n", WordListFormat::AnkiText},
        {"a.gds", "apple\t苹果\n", WordListFormat::Gds},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(wordListFormat(c.path, QByteArray(c.text)), c.format) << c.path << ": " << c.text;
    }
    // The separator is the tab even where commas are more: they are text.
    const WordList list =
        readWordList("a.txt", QByteArray("bread\t面包, 白的, 黑的\tBread, please.\n"));
    EXPECT_EQ(list.entries, (QList<ImportEntry>{{"bread", QString::fromUtf8("面包, 白的, 黑的"),
                                                 "Bread, please."}}));
}

// NUL and the other control characters never reach a stored word, meaning
// or example; a tab becomes a space.
TEST(WordListFormats, ControlCharactersAreDropped) {
    struct Case {
        const char* path;
        QByteArray bytes;
        ImportEntry entry;
    };
    const Case cases[] = {
        {"a.csv",
         bytesOf("ap\0ple,\x01me\x1f"
                 "\x7f"
                 "an,\"ex\tam\x1b"
                 "ple\"\n"),
         {"apple", "mean", "ex ample"}},
        {"a.tsv", bytesOf("\0\0\tmean\nkiwi\t\x02\n"), {"kiwi", "", ""}},
        {"a.txt",
         bytesOf("big\x01\tdog=a\x02\tdog--ex\x03"
                 "ample\n"),
         {"big dog", "a dog", "example"}},
        // A tab or a dropped character at either end bares no space that a list
        // written back and read again would lose.
        {"a.txt",
         bytesOf("\tkiwi\x01 =fruit \t--\x02 an example\t\n"),
         {"kiwi", "fruit", "an example"}},
        {"a.txt",
         bytesOf("#separator:tab\nap\x0b"
                 "ple\tme\x0c"
                 "an\n"),
         {"apple", "mean", ""}},
    };
    for (const Case& c : cases) {
        const WordList list = readWordList(c.path, c.bytes);
        EXPECT_EQ(list.entries, QList<ImportEntry>{c.entry})
            << c.path << ": " << show(list.entries);
    }
    QByteArray gds(kGdsHeaderSize, '\0');
    gds += QByteArray("w\x01ord").leftJustified(60, ' ') + QByteArray("me\x1f"
                                                                      "an\r\n")
                                                               .leftJustified(68, '\0');
    EXPECT_EQ(readWordList("a.gds", gds).entries, (QList<ImportEntry>{{"word", "mean", ""}}));
}

// A record whose quote is never closed is skipped and its line named
// (counted from the top of the file, Anki's header lines included); the
// lines after it are read.
TEST(WordListFormats, AnUnclosedQuoteIsNamedByItsLine) {
    const WordList csv = readWordList(
        "a.csv", QByteArray("word,meaning\r\n\"a\r\nb\",乙\r\nc,\"丙\r\nd,丁\r\ne,戊\r\n"));
    EXPECT_EQ(csv.counts, (ImportCounts{3, 0, 2, true, 4}));
    EXPECT_EQ(csv.entries, (QList<ImportEntry>{{"a b", QString::fromUtf8("乙"), ""},
                                               {"d", QString::fromUtf8("丁"), ""},
                                               {"e", QString::fromUtf8("戊"), ""}}));
    const WordList anki = readWordList(
        "a.txt", QByteArray("#separator:comma\n#html:false\napple,\"苹果\nbread,面包\n"));
    EXPECT_EQ(anki.counts, (ImportCounts{1, 0, 1, false, 3}));
}
