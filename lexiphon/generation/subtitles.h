#pragma once

#include <QList>
#include <QString>

// Subtitles and playlists made from what a run writes: the lines of a
// group's lyrics as SRT or WebVTT cues, and the run's MP3s as an M3U8 list.
namespace subtitles {

// A timed line of lyrics: "[MM:SS.CC]text".
struct LyricLine {
    double seconds = 0;
    QString text;
};

// The timed lines of a lyric text, in its order; lines without a time tag
// are left out.
QList<LyricLine> lyricLines(const QString& lyrics);

// Cues holding exactly the lines that have text, each lasting until the next
// line's time, the last until the end of the audio. UTF-8 text, LF lines.
// SRT keeps the text as it is; WebVTT has "&", "<" and ">" as "&amp;",
// "&lt;" and "&gt;" (so no "-->" stands in a cue).
QString toSrt(const QList<LyricLine>& lines, double endSeconds);
QString toVtt(const QList<LyricLine>& lines, double endSeconds);

// The formats a Subtitles setting asks for ("srt", "vtt" or both).
QStringList formatsOf(const QString& setting);

struct PlaylistEntry {
    QString file; // as written into the list: the MP3's name in the output folder
    double seconds = 0;
    QString title;
};
// An entry whose name starts with "#" is written "./#...", so that it stays
// an entry.
QString toM3u8(const QList<PlaylistEntry>& entries);

} // namespace subtitles
