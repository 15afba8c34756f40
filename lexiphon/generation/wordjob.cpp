#include "lexiphon/generation/wordjob.h"

#include "lexiphon/settings/settings.h"

#include <QSqlRecord>
#include <QVariant>

QString replacebrackets(QString text) {
    text.replace(QLatin1Char('['), QLatin1Char('('));
    text.replace(QLatin1Char(']'), QLatin1Char(')'));
    return text;
}

QString memaidsuffix(const Settings& settings, const std::optional<MemAidFound>& found) {
    if (!found) {
        return {};
    }
    QString text = QStringLiteral("。");
    if (settings.MemAid) {
        text += QStringLiteral("助记") + QStringLiteral("：") + found->Memorization +
                QStringLiteral("。");
    }
    if (settings.MemRoot && found->rootFound) {
        text += QStringLiteral("词根：") + found->Root + QStringLiteral("，") + found->RootChinese;
    }
    return text;
}

void fillwordjob(WordJob& slot, const QSqlRecord& row, const Settings& settings,
                 const MemAidLookup& lookup) {
    const auto text = [&row](const char* column) { return row.value(column).toString(); };
    const QString word = text("word");
    QString mean = text("mean");
    if ((settings.MemAid || settings.MemRoot) && lookup) {
        mean += memaidsuffix(settings, lookup(word.trimmed(), settings.MemRoot));
    }
    slot.word = replacebrackets(word);
    slot.mean = replacebrackets(mean);
    slot.sample = replacebrackets(text("sample"));
    slot.wordsound = text("wordsound");
    slot.meansound = text("meansound");
    slot.samplesound = text("samplesound");
    slot.samplesoundcn = text("samplesoundcn");
    slot.id = row.value("id").toInt();
    slot.starttime = row.value("starttime").toDouble();
    slot.endtime = row.value("endtime").toDouble();
}
