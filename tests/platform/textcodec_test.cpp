/*
 * Checks textcodec's conversions between QString and GBK bytes, the detection that tells UTF-8
 * input from GBK, GBK file writes and appends with their failure messages, the double-byte tests
 * and the line splitting of the two FinalBreak modes.
 */
#include "platform/textcodec/textcodec.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace textcodec;

TEST(TextCodec, GbkRoundTrip) {
    const QString text = QString::fromUtf8("苹果 apple，。");
    const QByteArray gbk = toGbk(text);
    EXPECT_EQ(gbk.toHex(), QByteArray("c6bbb9fb206170706c65a3aca1a3"));
    EXPECT_EQ(fromGbk(gbk), text);
    // Given no encoding, decodeText reads these GBK bytes as GBK.
    EXPECT_EQ(decodeText(gbk), text);
}

TEST(TextCodec, Utf8FilesAreRecognised) {
    const QString text = QString::fromUtf8("apple=苹果\r\npear=梨");
    EXPECT_EQ(decodeText(text.toUtf8()), text);
    // A leading UTF-8 byte order mark is dropped.
    EXPECT_EQ(decodeText("\xEF\xBB\xBF" + text.toUtf8()), text);
    // Pure ASCII decodes the same under either encoding.
    EXPECT_EQ(decodeText("plain ascii"), QString("plain ascii"));

    QTemporaryDir dir;
    QFile f(dir.filePath("u.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
    f.close();
    QString read;
    ASSERT_TRUE(readTextFile(f.fileName(), &read));
    EXPECT_EQ(read, text);
}

TEST(TextCodec, DoubleByteTest) {
    EXPECT_TRUE(isDoubleByte(QString::fromUtf8("苹")));
    EXPECT_TRUE(isDoubleByte(QString::fromUtf8("，")));
    EXPECT_FALSE(isDoubleByte(QString("a")));
    // Outside GBK: stored as "?", a single byte.
    EXPECT_FALSE(isDoubleByte(QString::fromUtf8("😀")));
    // A character GBK cannot hold becomes a single '?'.
    EXPECT_EQ(toGbk(QString::fromUtf8("😀")), QByteArray("?"));
    // Two Chinese characters of two bytes each plus one ASCII byte give 2 + 2 + 1 = 5.
    EXPECT_EQ(gbkLength(QString::fromUtf8("苹果a")), 5);
}

TEST(TextCodec, WriteAndAppendAreGbk) {
    QTemporaryDir dir;
    const QString path = dir.filePath("out.txt");
    ASSERT_TRUE(writeTextFile(path, QString::fromUtf8("苹果\r\n")));
    // appendTextFile adds GBK bytes after the existing ones, so the whole file reads as one GBK
    // text.
    ASSERT_TRUE(appendTextFile(path, QString::fromUtf8("梨\r\n")));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), toGbk(QString::fromUtf8("苹果\r\n梨\r\n")));

    // A write that fails says which file and why.
    const QString nowhere = dir.filePath("no/such/folder/out.txt");
    // Both functions report the same kind of failure for a path whose folder does not exist.
    for (const Status& written : {writeTextFile(nowhere, "a"), appendTextFile(nowhere, "a")}) {
        EXPECT_FALSE(written.ok());
        EXPECT_TRUE(written.error().startsWith("cannot write " + nowhere + ": "))
            << written.error().toStdString();
    }
}

TEST(TextCodec, SplitLinesAtEveryKindOfBreak) {
    const struct {
        const char* text;
        QStringList fileLines; // FinalBreak::EndsLastLine
        QStringList parts;     // FinalBreak::StartsEmptyLine
    } cases[] = {
        {"", {}, {""}},
        {"one", {"one"}, {"one"}},
        {"a\r\nb\rc\nd", {"a", "b", "c", "d"}, {"a", "b", "c", "d"}},
        {"a\r\n", {"a"}, {"a", ""}},
        {"a\n\n", {"a", ""}, {"a", "", ""}},
        {"\n\r", {"", ""}, {"", "", ""}},
        {"a\r\r\nb", {"a", "", "b"}, {"a", "", "b"}},
        {" x \t\r\n", {" x \t"}, {" x \t", ""}},
    };
    // With EndsLastLine a final break closes the last line, so 'a\r\n' gives one line, while with
    // StartsEmptyLine it opens another, giving 'a' and ''; '\r\r\n' splits as a lone CR followed
    // by a CRLF, so one empty line lies between.
    for (const auto& c : cases) {
        // The trace shows the text in hex because it holds control characters.
        SCOPED_TRACE(QByteArray(c.text).toHex().toStdString());
        EXPECT_EQ(splitLines(c.text), c.fileLines);
        EXPECT_EQ(splitLines(c.text, FinalBreak::StartsEmptyLine), c.parts);
    }
}
