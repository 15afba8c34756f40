// Reading an index file a piece at a time gives what reading it whole gives:
// the same encoding, the same lines, and the same answer to whether a
// section has entries, however the bytes are cut into pieces.
#include "platform/textcodec/textcodec.h"
#include "tests/support/testenv.h"
#include "voiceindex/linereader.h"
#include "voiceindex/voiceindex.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Pieces of index files: headers, entries, blanks (ASCII and the ideographic
// space in UTF-8 and GBK), every line ending, UTF-8 marks, Chinese in UTF-8
// and in GBK, and bytes that are no UTF-8 at all.
const QList<QByteArray> kTokens = {"[word]",
                                   "[WORD]",
                                   " [Word] ",
                                   "[mean]",
                                   "apple",
                                   "=",
                                   "a=b",
                                   "x",
                                   " ",
                                   "\t",
                                   "\r",
                                   "\n",
                                   "\r\n",
                                   "\r\n",
                                   "\n",
                                   "[",
                                   "]",
                                   "\xEF\xBB\xBF",
                                   "\xE8\x8B\xB9\xE6\x9E\x9C", // 苹果 in UTF-8
                                   "\xC6\xBB\xB9\xFB",         // 苹果 in GBK
                                   "\xE3\x80\x80",             // ideographic space in UTF-8
                                   "\xA1\xA1",                 // ideographic space in GBK
                                   "\x80",
                                   "\xFF",
                                   "\xC3",
                                   "\xE8\x8B",
                                   "\x81\n"};

// Valid UTF-8 only, so that the file is read as UTF-8.
const QList<QByteArray> kUtf8Tokens = {"[word]",
                                       "apple=a.wav",
                                       "=",
                                       " ",
                                       "\r\n",
                                       "\n",
                                       "\r",
                                       "[mean]",
                                       "\xE8\x8B\xB9\xE6\x9E\x9C",
                                       "\xE3\x80\x80"
                                       "[word]",
                                       "\xEF\xBB\xBF",
                                       "x=\xE3\x80\x80"};

QByteArray randomBytes(QRandomGenerator& random, const QList<QByteArray>& tokens, int count) {
    QByteArray bytes;
    for (int i = 0; i < count; ++i) {
        bytes += tokens.at(random.bounded(int(tokens.size())));
    }
    return bytes;
}

QList<QByteArray> files() {
    QRandomGenerator random(20261213);
    QList<QByteArray> out = {"",
                             "\xEF\xBB\xBF",
                             "\xEF\xBB",
                             "[word]\r\na=b",
                             "[word]\r",
                             "\r\n\r\n",
                             "\xEF\xBB\xBF\xEF\xBB\xBF[word]\r\na=b\r\n",
                             "[word]\r\n\xEF\xBB\xBF[word]\r\na=b\r\n",
                             "a\xC3\r\n[word]\r\nb=c\xE8"};
    for (int i = 0; i < 150; ++i) {
        const bool bom = random.bounded(4) == 0;
        out << (bom ? QByteArray("\xEF\xBB\xBF") : QByteArray()) +
                   randomBytes(random, i % 2 ? kTokens : kUtf8Tokens, random.bounded(1, 60));
    }
    return out;
}

QStringList linesOf(const QString& path, qsizetype pieceBytes, bool* readable = nullptr) {
    QStringList lines;
    const bool ok = voiceindex::detail::forEachLine(
        path,
        [&](QStringView line) {
            lines << line.toString();
            return true;
        },
        pieceBytes);
    if (readable) {
        *readable = ok;
    }
    return lines;
}

} // namespace

TEST(IndexReadInPieces, GivesTheEncodingAndLinesOfTheWholeFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("word.idx");
    for (const QByteArray& bytes : files()) {
        writeFileContents(path, bytes);
        SCOPED_TRACE(bytes.toHex().toStdString());
        const QStringList whole = textcodec::splitLines(textcodec::decodeText(bytes));
        for (const qsizetype piece : {1, 2, 3, 5, 7, 64, 256 * 1024}) {
            SCOPED_TRACE(piece);
            QFile in(path);
            ASSERT_TRUE(in.open(QIODevice::ReadOnly));
            EXPECT_EQ(voiceindex::detail::streamEncoding(in, piece),
                      voiceindex::bytesEncoding(bytes));
            EXPECT_EQ(linesOf(path, piece), whole);
        }
        EXPECT_EQ(voiceindex::fileEncoding(path), voiceindex::bytesEncoding(bytes));
    }
    bool readable = true;
    EXPECT_TRUE(linesOf(dir.filePath("missing.idx"), 64, &readable).isEmpty());
    EXPECT_FALSE(readable);
}

// The check of Sonrel's index asks whether the first section of a name has
// entries; reading as far as the answer gives what parsing the whole file does.
TEST(IndexReadInPieces, ASectionHasEntriesAsTheParsedFileHasKeys) {
    QTemporaryDir dir;
    const QString path = dir.filePath("word.idx");
    QList<QByteArray> cases = files();
    cases << "[mean]\r\na=b\r\n[word]\r\nc=d\r\n"
          << "[word]\r\n[word]\r\nc=d\r\n"       // the first section of the name is empty
          << "c=d\r\n[word]\r\n"                 // entries before any header
          << "[word]\r\n; comment\r\n\r\n=d\r\n" // an empty key is a key
          << "[ word ]\r\nx\r\n[mean]\r\na=b\r\n"
          << "\xE3\x80\x80[word]\r\na=b\r\n"           // ideographic space in UTF-8
          << "\xA1\xA1[word]\r\na=b\r\n\xC6\xBB=1\r\n" // and in GBK
          << "[wo\xE8\x8B\xB9rd]\r\na=b\r\n";
    for (const QByteArray& bytes : cases) {
        writeFileContents(path, bytes);
        for (const char* section : {"WORD", "mean", " word "}) {
            EXPECT_EQ(voiceindex::sectionHasEntries(path, section),
                      !VoiceIndex::load(path).keys(section).isEmpty())
                << bytes.toHex().toStdString() << " " << section;
        }
    }
    EXPECT_FALSE(voiceindex::sectionHasEntries(dir.filePath("missing.idx"), "word"));
}
