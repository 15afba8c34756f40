#include "lexiphon/generation/subtitles.h"

#include <QRegularExpression>
#include <QStringList>
#include <cmath>

namespace subtitles {

namespace {

// "HH:MM:SS" then the separator and milliseconds.
QString cueTime(double seconds, QChar separator) {
    const qint64 ms = std::llround(std::max(0.0, seconds) * 1000);
    return QStringLiteral("%1:%2:%3%4%5")
        .arg(ms / 3600000, 2, 10, QLatin1Char('0'))
        .arg(ms / 60000 % 60, 2, 10, QLatin1Char('0'))
        .arg(ms / 1000 % 60, 2, 10, QLatin1Char('0'))
        .arg(separator)
        .arg(ms % 1000, 3, 10, QLatin1Char('0'));
}

// Cue text as WebVTT reads it: "&", "<" and ">" as character references, so
// that markup in a meaning shows as typed and "-->" never stands in a cue,
// and a carriage return (a line break there) as a space.
QString vttText(const QString& text) {
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'&':
            escaped += QStringLiteral("&amp;");
            break;
        case u'<':
            escaped += QStringLiteral("&lt;");
            break;
        case u'>':
            escaped += QStringLiteral("&gt;");
            break;
        case u'\r':
            escaped += QLatin1Char(' ');
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

QString asItIs(const QString& text) {
    return text;
}

// The cues as "start --> end\ntext": the lines with text, each until the
// next line's time (an empty line still ends the one before it).
QStringList cues(const QList<LyricLine>& lines, double endSeconds, QChar separator,
                 QString (*cueText)(const QString&)) {
    QStringList out;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString text = lines.at(i).text.trimmed();
        if (text.isEmpty()) {
            continue;
        }
        const double end = i + 1 < lines.size() ? lines.at(i + 1).seconds : endSeconds;
        out << cueTime(lines.at(i).seconds, separator) + QStringLiteral(" --> ") +
                   cueTime(std::max(end, lines.at(i).seconds), separator) + QLatin1Char('\n') +
                   cueText(text);
    }
    return out;
}

} // namespace

QList<LyricLine> lyricLines(const QString& lyrics) {
    static const QRegularExpression tagged(QStringLiteral("^\\[(\\d+):(\\d+(?:\\.\\d+)?)\\](.*)$"));
    QList<LyricLine> lines;
    for (const QString& line : lyrics.split(QRegularExpression(QStringLiteral("\r?\n")))) {
        const QRegularExpressionMatch m = tagged.match(line);
        if (m.hasMatch()) {
            lines.append({m.captured(1).toDouble() * 60 + m.captured(2).toDouble(), m.captured(3)});
        }
    }
    return lines;
}

QString toSrt(const QList<LyricLine>& lines, double endSeconds) {
    QString out;
    int number = 0;
    for (const QString& cue : cues(lines, endSeconds, QLatin1Char(','), asItIs)) {
        out += QString::number(++number) + QLatin1Char('\n') + cue + QStringLiteral("\n\n");
    }
    return out;
}

QString toVtt(const QList<LyricLine>& lines, double endSeconds) {
    QString out = QStringLiteral("WEBVTT\n\n");
    for (const QString& cue : cues(lines, endSeconds, QLatin1Char('.'), vttText)) {
        out += cue + QStringLiteral("\n\n");
    }
    return out;
}

QStringList formatsOf(const QString& setting) {
    QStringList formats;
    for (const QString& part : setting.toLower().split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString f = part.trimmed();
        if ((f == QLatin1String("srt") || f == QLatin1String("vtt")) && !formats.contains(f)) {
            formats << f;
        }
    }
    return formats;
}

QString toM3u8(const QList<PlaylistEntry>& entries) {
    QString out = QStringLiteral("#EXTM3U\n");
    for (const PlaylistEntry& e : entries) {
        // A line that starts with "#" is a comment or a tag to a player.
        const QString file =
            e.file.startsWith(QLatin1Char('#')) ? QStringLiteral("./") + e.file : e.file;
        out += QStringLiteral("#EXTINF:%1,%2\n%3\n").arg(std::lround(e.seconds)).arg(e.title, file);
    }
    return out;
}

} // namespace subtitles
