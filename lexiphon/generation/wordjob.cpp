/*
 * Fills a WordJob slot from a word-table row and derives file name stems from word text.
 * fillwordjob appends the memory-aid text built by memaidsuffix to the meaning. It then passes the
 * word, meaning and example through replacebrackets and replacecontrols and copies them, with the
 * row's other fields, into the slot.
 */
#include "lexiphon/generation/wordjob.h"

#include "lexiphon/settings/settings.h"

#include <QCryptographicHash>

QString replacebrackets(QString text) {
    text.replace(QLatin1Char('['), QLatin1Char('('));
    text.replace(QLatin1Char(']'), QLatin1Char(')'));
    return text;
}

QString replacecontrols(QString text) {
    // Works on UTF-16 units in place; each matching unit becomes one space, so the length never
    // changes.
    for (QChar& c : text) {
        const QChar::Category kind = c.category();
        if (kind == QChar::Other_Control || kind == QChar::Separator_Line ||
            kind == QChar::Separator_Paragraph) {
            c = QLatin1Char(' ');
        }
    }
    return text;
}

QString filestem(const QString& text) {
    const QString stem = replacecontrols(cleanword(text));
    // With the constants shown, kRoom is 251 bytes: 255 minus the 4-byte extension.
    constexpr qsizetype kRoom = kMaxFileNameBytes - kExtensionBytes;
    if (stem.toUtf8().size() <= kRoom) {
        return stem;
    }
    // The tail is "~" and the first 8 hex digits of the SHA-1 of the whole stem: 9 ASCII
    // characters, so 9 bytes.
    const QString tail =
        QLatin1Char('~') +
        QString::fromLatin1(
            QCryptographicHash::hash(stem.toUtf8(), QCryptographicHash::Sha1).toHex().left(8));
    qsizetype bytes = tail.size();
    qsizetype cut = 0;
    // Adds characters while they fit. With kRoom at 251 and the 9-byte tail, 242 bytes remain, so
    // 3-byte Chinese characters stop at 80 of them (240 bytes).
    while (cut < stem.size()) {
        // A surrogate pair is one character: it is kept or cut whole.
        const qsizetype width = stem.at(cut).isHighSurrogate() && cut + 1 < stem.size() ? 2 : 1;
        const qsizetype charBytes = stem.mid(cut, width).toUtf8().size();
        if (bytes + charBytes > kRoom) {
            break;
        }
        bytes += charBytes;
        cut += width;
    }
    return stem.left(cut) + tail;
}

QString memaidsuffix(const Settings& settings, const MemAidEntry& found) {
    if (!found.found) {
        return {};
    }
    // A found entry always adds "。", even with MemAid off, so the meaning is closed before any
    // root text.
    QString text = QStringLiteral("。");
    if (settings.MemAid) {
        text += QStringLiteral("助记") + QStringLiteral("：") + found.memorization +
                QStringLiteral("。");
    }
    if (settings.MemRoot && found.rootfound) {
        text += QStringLiteral("词根：") + found.root + QStringLiteral("，") + found.rootchinese;
    }
    return text;
}

void fillwordjob(WordJob& slot, const WordRecord& row, const Settings& settings,
                 const MemAidDb* memAids) {
    QString mean = row.mean;
    // The lookup runs only when an aid is on and the database is ready; memAids may be null.
    if ((settings.MemAid || settings.MemRoot) && memAids && memAids->memaidready()) {
        mean += memaidsuffix(settings, memAids->lookupmemaid(row.word.trimmed(), settings.MemRoot));
    }
    slot.word = replacecontrols(replacebrackets(row.word));
    slot.mean = replacecontrols(replacebrackets(mean));
    slot.sample = replacecontrols(replacebrackets(row.sample));
    slot.wordsound = row.wordsound;
    slot.meansound = row.meansound;
    slot.samplesound = row.samplesound;
    slot.samplesoundcn = row.samplesoundcn;
    slot.id = row.id;
    slot.starttime = row.starttime;
    slot.endtime = row.endtime;
    // Slots are reused, so a build order left from an earlier group is cleared; the measured
    // positions such as datalen and line2pos are not reset here.
    slot.builtOrder.reset();
}
