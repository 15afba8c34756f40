#include "phrasebox/lrcfile.h"

#include "platform/textcodec/textcodec.h"

#include <QRegularExpression>
#include <algorithm>
#include <optional>

namespace phrasebox {

namespace {

// One text of the file at one time.
struct Entry {
    qint64 time = 0;
    int line = 0;
    QString text;
};

// What tagTime gives for a time tag beyond kLongestRecording.
constexpr qint64 kBeyond = -1;

// A time tag's text ("01:02.50", "1:02", "01:02:50") in milliseconds, or
// kBeyond; nullopt when the text is no time.
std::optional<qint64> tagTime(const QString& tag) {
    static const QRegularExpression time(
        QStringLiteral(R"(^\s*(\d+):(\d{1,2})(?:[.:](\d+))?\s*$)"));
    const QRegularExpressionMatch m = time.match(tag);
    if (!m.hasMatch()) {
        return std::nullopt;
    }
    bool ok = false;
    const qint64 minutes = m.captured(1).toLongLong(&ok);
    if (!ok || minutes > kLongestRecording / 60000) {
        return kBeyond;
    }
    qint64 ms = (minutes * 60 + m.captured(2).toLongLong()) * 1000;
    const QString fraction = m.captured(3);
    if (!fraction.isEmpty()) {
        // ".5" is half a second, ".50" and ".500" too.
        ms += (fraction + QStringLiteral("00")).left(3).toLongLong();
    }
    return ms > kLongestRecording ? kBeyond : ms;
}

// An [offset:] value in milliseconds, or kBeyond when it moves times further
// than any recording lasts; text that is no number is no offset (0).
qint64 offsetValue(const QString& text) {
    static const QRegularExpression number(QStringLiteral(R"(^[+-]?\d+$)"));
    if (!number.match(text).hasMatch()) {
        return 0;
    }
    bool ok = false;
    const qint64 ms = text.toLongLong(&ok);
    return ok && ms >= -kLongestRecording && ms <= kLongestRecording ? ms : kBeyond;
}

bool startsChinese(const QString& text) {
    for (const QChar c : text) {
        if (c.isLetterOrNumber()) {
            return textcodec::isDoubleByte(c);
        }
    }
    return false;
}

// A Chinese character (not a Chinese punctuation mark such as a curly quote).
bool holdsChinese(const QString& text) {
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c.isLetter() && textcodec::isDoubleByte(c); });
}

// Nothing to say: no letter or digit, or only the word "music".
bool isSilent(const QString& text) {
    QString letters;
    for (const QChar c : text) {
        if (c.isLetterOrNumber()) {
            letters += c.toLower();
        }
    }
    static const QStringList kMusic = {QStringLiteral("music"), QStringLiteral("instrumental"),
                                       QStringLiteral("音乐"), QStringLiteral("纯音乐")};
    return letters.isEmpty() || kMusic.contains(letters);
}

// The tags at the start of a line: times go to times; a [key:value] tag is
// metadata; the first bracket that is neither starts the text. Tags beyond
// any recording go to beyond.
QString takeTags(QString line, QList<qint64>* times, QStringList* beyond, LrcText* lrc,
                 qint64* offset) {
    static const QRegularExpression meta(QStringLiteral(R"(^\s*([A-Za-z]+)\s*:(.*)$)"));
    for (;;) {
        const QString rest = line.trimmed();
        const qsizetype close = rest.indexOf(QLatin1Char(']'));
        if (!rest.startsWith(QLatin1Char('[')) || close < 0) {
            return rest;
        }
        const QString tag = rest.mid(1, close - 1);
        if (const std::optional<qint64> time = tagTime(tag)) {
            if (*time == kBeyond) {
                beyond->append(tag);
            } else {
                times->append(*time);
            }
        } else if (const QRegularExpressionMatch m = meta.match(tag); m.hasMatch()) {
            const QString key = m.captured(1).toLower();
            if (key == QLatin1String("ti") && lrc->title.isEmpty()) {
                lrc->title = m.captured(2).trimmed();
            } else if (key == QLatin1String("offset")) {
                if (const qint64 ms = offsetValue(m.captured(2).trimmed()); ms == kBeyond) {
                    beyond->append(tag);
                } else {
                    *offset = ms;
                }
            }
        } else {
            return rest;
        }
        line = rest.mid(close + 1);
    }
}

// The English lines of one time take its Chinese lines, in file order.
void pairTranslations(QList<Entry>& english, const QList<Entry>& chinese, LrcText* lrc) {
    qsizetype next = 0;
    for (const Entry& cn : chinese) {
        while (next < english.size() && holdsChinese(english[next].text)) {
            ++next;
        }
        if (next == english.size()) {
            lrc->leftOut.append({cn.line, cn.time, cn.text});
            continue;
        }
        english[next].text += QLatin1Char(' ') + cn.text;
        ++next;
    }
}

} // namespace

QString lrcTime(qint64 ms) {
    return QStringLiteral("%1:%2.%3")
        .arg(ms / 60000, 2, 10, QLatin1Char('0'))
        .arg(ms / 1000 % 60, 2, 10, QLatin1Char('0'))
        .arg(ms % 1000 / 10, 2, 10, QLatin1Char('0'));
}

LrcText parseLrc(const QString& text) {
    LrcText lrc;
    qint64 offset = 0;
    QList<Entry> entries;
    const QStringList lines = textcodec::splitLines(text);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QList<qint64> times;
        QStringList beyond;
        const QString said = takeTags(lines[i], &times, &beyond, &lrc, &offset).simplified();
        const auto line = static_cast<int>(i + 1);
        for (qint64 time : times) {
            entries.append({time, line, said});
        }
        for (const QString& tag : beyond) {
            lrc.badTimes.append({line, tag, said});
        }
    }
    // Both within kLongestRecording: no overflow.
    for (Entry& e : entries) {
        e.time = std::max<qint64>(0, e.time - offset);
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.time < b.time; });
    // The lines of each time, English apart from translations. Every time but
    // one of translations alone ends the sentences before it, also one whose
    // line is skipped (an empty or music line marks a pause in the recording).
    struct Moment {
        qint64 time = 0;
        QList<Entry> english;
        QList<Entry> chinese;
        bool endsSentences = false;
    };
    QList<Moment> moments;
    for (const Entry& e : entries) {
        if (moments.isEmpty() || moments.last().time != e.time) {
            moments.append({e.time, {}, {}, false});
        }
        Moment& m = moments.last();
        if (isSilent(e.text)) {
            m.endsSentences = true;
        } else if (startsChinese(e.text)) {
            m.chinese.append(e);
        } else {
            m.english.append(e);
            m.endsSentences = true;
        }
    }
    // Where the sentences of each moment end: the next moment that ends sentences.
    QList<qint64> ends(moments.size(), 0);
    for (qsizetype at = moments.size() - 1; at > 0; --at) {
        ends[at - 1] = moments[at].endsSentences ? moments[at].time : ends[at];
    }
    for (qsizetype at = 0; at < moments.size(); ++at) {
        Moment& m = moments[at];
        pairTranslations(m.english, m.chinese, &lrc);
        for (const Entry& e : m.english) {
            lrc.sentences.append({m.time, ends[at], e.text, e.line});
        }
    }
    return lrc;
}

} // namespace phrasebox
