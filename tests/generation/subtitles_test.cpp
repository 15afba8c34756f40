// Subtitle cues and playlists made from lyrics.
#include "lexiphon/generation/subtitles.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// lyricLines keeps a timed line with no text (60:01.25) but drops the blank untimed line, which is
// why five lines come back from six. toSrt turns the text-less line into no cue, but it still ends
// the "cat" cue at 60:01.25 = 3601.25 s, shown as 01:00:01,250. The last cue runs from 61:00.00 =
// 3660 s to the total 3700.5 s, shown as 01:01:40,500.
TEST(Subtitles, CuesLastUntilTheNextTimedLineAndTheLastUntilTheEnd) {
    const QString lyrics = QString::fromUtf8("[00:00.00]apple\r\n[00:06.01]n. 苹果\r\n \r\n"
                                             "[59:59.50]cat\r\n[60:01.25]\r\n[61:00.00]tree");
    const QList<subtitles::LyricLine> lines = subtitles::lyricLines(lyrics);
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(subtitles::toSrt(lines, 3700.5),
              QString::fromUtf8("1\n00:00:00,000 --> 00:00:06,010\napple\n\n"
                                "2\n00:00:06,010 --> 00:59:59,500\nn. 苹果\n\n"
                                "3\n00:59:59,500 --> 01:00:01,250\ncat\n\n"
                                "4\n01:01:00,000 --> 01:01:40,500\ntree\n\n"));
    // The first four lines are the header, a blank line, the first timing line and its text.
    // WebVTT writes milliseconds after a '.' where SRT uses a ','.
    EXPECT_EQ(subtitles::toVtt(lines, 3700.5).section('\n', 0, 3),
              QString::fromUtf8("WEBVTT\n\n00:00:00.000 --> 00:00:06.010\napple"));
    // With no lines, SRT output is empty while WebVTT still writes its header.
    EXPECT_EQ(subtitles::toSrt({}, 10), "");
    EXPECT_EQ(subtitles::toVtt({}, 10), "WEBVTT\n\n");
}

// formatsOf ignores case and surrounding spaces, keeps the first occurrence of each format in the
// order given, and drops names it does not know, such as "ass".
TEST(Subtitles, FormatsAndPlaylist) {
    const struct {
        const char* setting;
        QStringList formats;
    } cases[] = {{"", {}},
                 {"srt", {"srt"}},
                 {"VTT", {"vtt"}},
                 {"srt,vtt", {"srt", "vtt"}},
                 {" vtt , srt,srt", {"vtt", "srt"}},
                 {"ass", {}}};
    for (const auto& c : cases) {
        EXPECT_EQ(subtitles::formatsOf(c.setting), c.formats) << c.setting;
    }
    // EXTINF durations are rounded to whole seconds, 61.6 up to 62 and 2.4 down to 2.
    EXPECT_EQ(subtitles::toM3u8({{"a_b.mp3", 61.6, "a_b"}, {"c.mp3", 2.4, "c"}}),
              "#EXTM3U\n#EXTINF:62,a_b\na_b.mp3\n#EXTINF:2,c\nc.mp3\n");
}

// For WebVTT, '<', '>' and '&' become entities even when the text already looks like an entity,
// and a carriage return becomes a space. SRT writes the lyric unchanged, carriage return included.
TEST(Subtitles, WebVttEscapesItsMarkupAndSrtKeepsTheTextAsItIs) {
    const struct {
        const char* lyric;
        const char* vtt;
    } cases[] = {
        {"a --> b", "a --&gt; b"},
        {"<b>bold</b> & co", "&lt;b&gt;bold&lt;/b&gt; &amp; co"},
        {"&amp; stays text", "&amp;amp; stays text"},
        {"one\rtwo", "one two"},
    };
    for (const auto& c : cases) {
        // A single line at 1.5 s with a total of 2 s gives one cue from 00:00:01.500 to
        // 00:00:02.000.
        const QList<subtitles::LyricLine> lines{{1.5, QString::fromUtf8(c.lyric)}};
        EXPECT_EQ(subtitles::toVtt(lines, 2),
                  QString::fromUtf8("WEBVTT\n\n00:00:01.500 --> 00:00:02.000\n") + c.vtt + "\n\n")
            << c.lyric;
        EXPECT_EQ(subtitles::toSrt(lines, 2),
                  QString::fromUtf8("1\n00:00:01,500 --> 00:00:02,000\n") + c.lyric + "\n\n")
            << c.lyric;
    }
}

// A file name that starts with '#' gets a "./" prefix so that a playlist reader does not take it
// for a directive. A '#' anywhere else in the name is left as it is.
TEST(Subtitles, APlaylistEntryStartingWithAHashStaysAnEntry) {
    EXPECT_EQ(subtitles::toM3u8({{"#1.mp3", 3, "#1"}, {"a#b.mp3", 1, "a#b"}}),
              "#EXTM3U\n#EXTINF:3,#1\n./#1.mp3\n#EXTINF:1,a#b\na#b.mp3\n");
}

// A reader of the format takes the file whole: every cue with its times and
// its text as written.
TEST(Subtitles, AWebVttReaderTakesEveryCue) {
    QProcess probe;
    probe.start("/usr/bin/python3", {"-c", "import webvtt"});
    // The test is skipped when python3 cannot import webvtt.
    if (!probe.waitForFinished() || probe.exitCode() != 0) {
        GTEST_SKIP() << "python3-webvtt is not installed";
    }
    const QList<subtitles::LyricLine> lines{
        {0, "apple"}, {1.25, "a --> b"}, {2.5, "<b>n.</b> 苹果 & 梨"}, {4, "-->"}};
    QTemporaryDir scratch;
    QFile vtt(scratch.filePath("cues.vtt"));
    ASSERT_TRUE(vtt.open(QIODevice::WriteOnly));
    vtt.write(subtitles::toVtt(lines, 5).toUtf8());
    vtt.close();
    QProcess reader;
    reader.start("/usr/bin/python3",
                 {"-c",
                  "import sys, webvtt\n"
                  "for c in webvtt.read(sys.argv[1]).captions: print(c.start, c.end, c.text)",
                  vtt.fileName()});
    ASSERT_TRUE(reader.waitForFinished());
    EXPECT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
    // The reader prints the escaped text unchanged, so each entity appears as written and every
    // cue comes back with its exact start and end.
    EXPECT_EQ(QString::fromUtf8(reader.readAllStandardOutput()),
              QString::fromUtf8("00:00:00.000 00:00:01.250 apple\n"
                                "00:00:01.250 00:00:02.500 a --&gt; b\n"
                                "00:00:02.500 00:00:04.000 &lt;b&gt;n.&lt;/b&gt; 苹果 &amp; 梨\n"
                                "00:00:04.000 00:00:05.000 --&gt;\n"));
}
