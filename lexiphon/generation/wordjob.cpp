#include "lexiphon/generation/wordjob.h"

#include "lexiphon/settings/settings.h"

QString replacebrackets(QString text) {
    text.replace(QLatin1Char('['), QLatin1Char('('));
    text.replace(QLatin1Char(']'), QLatin1Char(')'));
    return text;
}

QString memaidsuffix(const Settings& settings, const MemAidEntry& found) {
    if (!found.found) {
        return {};
    }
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
    if ((settings.MemAid || settings.MemRoot) && memAids && memAids->memaidready()) {
        mean += memaidsuffix(settings, memAids->lookupmemaid(row.word.trimmed(), settings.MemRoot));
    }
    slot.word = replacebrackets(row.word);
    slot.mean = replacebrackets(mean);
    slot.sample = replacebrackets(row.sample);
    slot.wordsound = row.wordsound;
    slot.meansound = row.meansound;
    slot.samplesound = row.samplesound;
    slot.samplesoundcn = row.samplesoundcn;
    slot.id = row.id;
    slot.starttime = row.starttime;
    slot.endtime = row.endtime;
}
