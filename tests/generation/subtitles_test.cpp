// Subtitle cues and playlists made from lyrics.
#include "lexiphon/generation/subtitles.h"

#include <gtest/gtest.h>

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
    EXPECT_EQ(subtitles::toVtt(lines, 3700.5).section('\n', 0, 3),
              QString::fromUtf8("WEBVTT\n\n00:00:00.000 --> 00:00:06.010\napple"));
    EXPECT_EQ(subtitles::toSrt({}, 10), "");
    EXPECT_EQ(subtitles::toVtt({}, 10), "WEBVTT\n\n");
}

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
    EXPECT_EQ(subtitles::toM3u8({{"a_b.mp3", 61.6, "a_b"}, {"c.mp3", 2.4, "c"}}),
              "#EXTM3U\n#EXTINF:62,a_b\na_b.mp3\n#EXTINF:2,c\nc.mp3\n");
}
