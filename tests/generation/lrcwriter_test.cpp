/*
 * Tests for turning built word audio into LRC lyrics: lrctimetag formats seconds as a tag,
 * composelrc lays out each WordJob's word, example and meaning lines plus an end tag, makelrc
 * splits an example at the marker, and writelrc saves the result. Every position in a WordJob is a
 * byte offset into that word's audio, and kRate converts it to seconds. Tags for a later word are
 * counted from the sum of the earlier words' datalen values. The job and order helpers fill in
 * only the fields the writer reads, and lyricLines splits the composed text on CR LF.
 */
#include "lexiphon/generation/lrcwriter.h"
#include "lexiphon/settings/settings.h"
#include "platform/textcodec/textcodec.h"
#include "tests/support/testenv.h"

#include <QFile>
#include <gtest/gtest.h>
#include <vector>

namespace {

// At this rate the byte offsets used below read directly as seconds: 64000 is 2 s, 160000 is 5 s
// and 224000 is 7 s.
constexpr qint32 kRate = 32000; // bytes per second
// The separator between the two halves of an example, built from kSampleCnMarker so tests never
// spell it out.
const QString kMarker = QString::fromUtf8(kSampleCnMarker);

// line2 and line3 are the byte offsets where the second and third lyric lines start, and len is
// the word's whole audio length. The default texts "S" and "M" make it visible which text ended up
// on which line.
WordJob job(const QString& word, double line2, double line3, double len,
            const QString& sample = "S", const QString& mean = "M") {
    WordJob j;
    j.word = word;
    j.sample = sample;
    j.mean = mean;
    j.line2pos = line2;
    j.line3pos = line3;
    j.datalen = len;
    return j;
}

// Leaves every other setting at its default, so each case varies only the reading order and
// whether the example line is shown.
Settings order(int sequence, bool noSampleLrc = false) {
    Settings s;
    s.Sequence = sequence;
    s.NoSampleLRC = noSampleLrc;
    return s;
}

// The composed text must end with CR LF, so splitting it yields one empty string after the last
// line, which removeLast drops. For one word the result holds the word, example and meaning lines
// followed by the end tag.
QStringList lyricLines(const std::vector<WordJob>& jobs, const Settings& settings) {
    const QString text = composelrc(jobs, settings, kRate);
    EXPECT_TRUE(text.endsWith("\r\n"));
    QStringList lines = text.split("\r\n");
    lines.removeLast(); // after the final CR LF
    return lines;
}

// Minutes are not capped (6000 s gives 100 minutes), and hundredths are truncated rather than
// rounded: 59.999 gives .99 and 0.009 gives .00.
TEST(LrcTimeTag, TruncatesEachPart) {
    const struct {
        double seconds;
        const char* tag;
    } cases[] =
        {
            {0, "[00:00.00]"},      {2, "[00:02.00]"},     {605.5, "[10:05.50]"},
            {59.999, "[00:59.99]"}, {0.009, "[00:00.00]"}, {6000, "[100:00.00]"},
            {60.15, "[01:00.14]"}, // the remainder comes out just below .15
        };
    // Streaming the input into the message shows which case failed.
    for (const auto& c : cases) {
        EXPECT_EQ(lrctimetag(c.seconds), QString(c.tag)) << c.seconds;
    }
}

// Traced at 32000 B/s: the example starts at 64000 / 32000 = 2 s, the meaning at 5 s, and the
// empty final line is tagged with the word's end at 224000 / 32000 = 7 s.
TEST(LrcWriter, OneWordWithExactTags) {
    const std::vector<WordJob> jobs{job("book", 64000, 160000, 224000, "A book.", "n. 书")};
    EXPECT_EQ(composelrc(jobs, order(1), kRate),
              QString("[00:00.00]book\r\n[00:02.00]A book.\r\n[00:05.00]n. 书\r\n[00:07.00]\r\n"));
}

// The first word's 96000 bytes (3 s) shift the second word's tags: "two" starts at 3 s, its
// example at 3 + 1 = 4 s and its meaning at 3 + 2 = 5 s. The end tag is the sum of both lengths.
TEST(LrcWriter, LaterWordsStartAtTheEndOfTheOnesBefore) {
    // Chosen so that both lengths together come to exactly 605.5 s, which the end tag must show as
    // [10:05.50].
    const double total = 605.5 * kRate;
    const std::vector<WordJob> jobs{job("one", 32000, 64000, 96000),
                                    job("two", 32000, 64000, total - 96000)};
    const QStringList lines = lyricLines(jobs, order(1));
    // Three lines for each word plus the single end tag.
    ASSERT_EQ(lines.size(), 7);
    EXPECT_EQ(lines[3], QString("[00:03.00]two"));
    EXPECT_EQ(lines[4], QString("[00:04.00]S"));
    EXPECT_EQ(lines[5], QString("[00:05.00]M"));
    EXPECT_EQ(lines[6], QString("[10:05.50]"));
}

// Texts as the audio assembly leaves them: for orders 2, 4 and 5 "sample"
// already holds the meaning and "mean" the example.
TEST(LrcWriter, LinesFollowTheReadingOrder) {
    // Orders 1 and 3 put the example second. Orders 2 and 4 keep "S" second, but it already holds
    // the meaning. Order 5 moves the word to the second line. NoSampleLRC empties whichever line
    // carries the example, tag included.
    const struct {
        int sequence;
        bool noSampleLrc;
        QStringList lines;
    } cases[] = {
        {1, false, {"[00:00.00]w", "[00:02.00]S", "[00:05.00]M"}},
        {1, true, {"[00:00.00]w", "", "[00:05.00]M"}},
        {3, true, {"[00:00.00]w", "", "[00:05.00]M"}},
        {2, true, {"[00:00.00]w", "[00:02.00]S", ""}},
        {4, false, {"[00:00.00]w", "[00:02.00]S", "[00:05.00]M"}},
        {4, true, {"[00:00.00]w", "[00:02.00]S", ""}},
        {5, false, {"[00:00.00]S", "[00:02.00]w", "[00:05.00]M"}},
        {5, true, {"[00:00.00]S", "[00:02.00]w", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "Sequence " << c.sequence << " NoSampleLRC " << c.noSampleLrc);
        const QStringList lines =
            lyricLines({job("w", 64000, 160000, 224000)}, order(c.sequence, c.noSampleLrc));
        // Only the word's three lines are compared; the end tag is left out.
        EXPECT_EQ(lines.mid(0, 3), c.lines);
    }
}

// Traced through the cases, a part of zero length writes its own line with a leading space instead
// of a tag. When a part is shorter than 1/100 s, its start and the next start truncate to the same
// hundredth, and the later of the two lines is written untagged.
TEST(LrcWriter, PartsWithoutTimeOfTheirOwnLoseTheirTag) {
    const struct {
        const char* name;
        double line2, line3, len;
        QStringList lines;
    } cases[] = {
        {"example not heard", 64000, 64000, 224000, {"[00:00.00]w", " S", "[00:02.00]M"}},
        {"meaning not heard", 64000, 160000, 160000, {"[00:00.00]w", "[00:02.00]S", " M"}},
        {"example under 1/100 s", 64000, 64100, 224000, {"[00:00.00]w", "[00:02.00]S", " M"}},
        {"word under 1/100 s", 100, 160000, 224000, {"[00:00.00]w", " S", "[00:05.00]M"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The leading space keeps the text apart from where a tag would stand.
        EXPECT_EQ(lyricLines({job("w", c.line2, c.line3, c.len)}, order(1)).mid(0, 3), c.lines);
    }
}

// The translation half gets a line of its own, tagged with the example's tag plus samplecntime
// (2.00 + 3.4 = 5.40). It is placed before the meaning line even though 5.00 is the earlier time.
TEST(LrcWriter, MarkerSplitsTheExampleLine) {
    WordJob mixed = job("thank", 64000, 160000, 224000, "Thank you." + kMarker + "谢谢你。");
    // Seconds from the start of the example to the start of its translation.
    mixed.samplecntime = 3.4;
    EXPECT_EQ(lyricLines({mixed}, order(1)),
              (QStringList{"[00:00.00]thank", "[00:02.00]Thank you.", "[00:05.40]谢谢你。",
                           "[00:05.00]M", "[00:07.00]"}));

    // An example line without a tag of its own counts from the tag before it.
    // 3.4 is a little less than 3.4 in binary, and hundredths are truncated.
    mixed.line2pos = mixed.line3pos;
    // The untagged example takes the word's 0.00, so the translation should land at 3.40. Because
    // 3.4 is stored slightly low and then truncated, it comes out as 3.39.
    EXPECT_EQ(lyricLines({mixed}, order(1)).mid(1, 2),
              (QStringList{" Thank you.", "[00:03.39]谢谢你。"}));

    // Not shown at all: no marker is left to split.
    EXPECT_EQ(lyricLines({mixed}, order(1, true)).mid(1, 1), QStringList{""});
}

// The marker line's own tag plus the offset gives the new line's tag: 01:02.50 + 2.25 = 01:04.75.
// Text without a marker comes back unchanged.
TEST(LrcWriter, MakeLrcAddsSamplecntimeToTheLinesTag) {
    EXPECT_EQ(makelrc("[00:00.00]w\r\n[01:02.50]Hello" + kMarker + "你好", 2.25),
              QString("[00:00.00]w\r\n[01:02.50]Hello\r\n[01:04.75]你好"));
    EXPECT_EQ(makelrc("[00:00.00]plain", 2.25), QString("[00:00.00]plain"));
}

// readAll compares the whole file, so any bytes left over from the longer old file would make the
// test fail. The text is expected as GBK bytes with CR LF line ends.
TEST(LrcWriter, WritesGbkWithCrLfAndReplacesTheFile) {
    TestHome home;
    const QString path = home.file("book.lrc");
    // Longer than the new lyrics, so that a write which does not truncate the file would show.
    ASSERT_TRUE(textcodec::writeTextFile(path, "an older, longer lyric file\r\n\r\n\r\n"));
    const std::vector<WordJob> jobs{job("book", 64000, 160000, 224000, "A book.", "n. 书")};
    const Status written = writelrc(path, jobs, order(1), kRate);
    ASSERT_TRUE(written) << written.error().toStdString();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), textcodec::toGbk("[00:00.00]book\r\n[00:02.00]A book.\r\n"
                                            "[00:05.00]n. 书\r\n[00:07.00]\r\n"));
}

// A rate of zero must give a failed Status carrying a message and must not create the file.
TEST(LrcWriter, NoTimeBaseIsAFailure) {
    TestHome home;
    const Status written =
        writelrc(home.file("x.lrc"), std::vector<WordJob>{job("w", 1, 2, 3)}, order(1), 0);
    EXPECT_FALSE(written);
    EXPECT_FALSE(written.error().isEmpty());
    EXPECT_FALSE(QFile::exists(home.file("x.lrc")));
}

} // namespace
