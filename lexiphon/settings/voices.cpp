/*
 * Builds the English and Chinese voice lists from the installed voices and chooses one entry in
 * each. A stored name picks its own entry, and an empty one falls back to the preferred names,
 * then the ranked names, then the first entry. withInstalledVoices gets the installed voices from
 * the platform and writes the chosen names back into the settings. refusedVoiceWarnings produces a
 * message for each stored voice the platform refuses as a command voice, naming the voice used
 * instead.
 */
#include "lexiphon/settings/voices.h"

#include "lexiphon/settings/settings.h"
#include "platform/speech/commandvoice.h"
#include "platform/speech/voices.h"

namespace {

// A voice whose Language attribute contains this text is also listed as Chinese.
const QString kChineseLanguage = QStringLiteral("804");
// Preferred voices when nothing is stored yet.
const QStringList kPreferredEnglish = {QStringLiteral("VW Kate"), QStringLiteral("VW Paul")};
const QStringList kPreferredChinese = {QStringLiteral("VW Wang")};

// The last entry whose text is one of the names, else the first entry.
int lastMatchOrFirst(const QStringList& list, const QStringList& names) {
    // The search runs from the end, so a duplicated name picks its last entry. An empty list gives
    // -1, and a name with no exact match gives 0.
    for (qsizetype i = list.size() - 1; i >= 0; --i) {
        if (names.contains(list.at(i))) {
            return static_cast<int>(i);
        }
    }
    return list.isEmpty() ? -1 : 0;
}

// When nothing is stored: the last of the preferred names, else the first
// ranked voice that is in the list, else the first entry.
int preferredOrFirst(const QStringList& list, const QStringList& preferred,
                     const QStringList& ranked) {
    const int named = lastMatchOrFirst(list, preferred);
    // A negative index means the list is empty. If the match is not a preferred name, it is only
    // the first-entry fallback, so the ranked names are tried next.
    if (named < 0 || preferred.contains(list.at(named))) {
        return named;
    }
    for (const QString& name : ranked) {
        if (list.contains(name)) {
            return lastMatchOrFirst(list, {name});
        }
    }
    return named;
}

QString entryAt(const QStringList& list, int index) {
    // An index of -1 becomes an empty name.
    return index >= 0 ? list.at(index).trimmed() : QString();
}

} // namespace

VoiceChoice resolveVoices(const QList<VoiceInfo>& installed, const QString& VOICE1,
                          const QString& VOICEC, const VoiceRanking& ranking) {
    VoiceChoice c;
    for (const VoiceInfo& v : installed) {
        c.english << v.name;
        if (v.language.contains(kChineseLanguage)) {
            c.chinese << v.name;
        }
    }
    const QString none = QString::fromUtf8(kNoChineseVoice);
    // Appending the "none" entry last keeps the Chinese list non-empty, so chineseIndex is never
    // -1.
    c.chinese << none;

    c.englishIndex = VOICE1.isEmpty()
                         ? preferredOrFirst(c.english, kPreferredEnglish, ranking.english)
                         : lastMatchOrFirst(c.english, {VOICE1});
    // A stored "none" selects that last entry directly, without any search.
    if (VOICEC == none) {
        c.chineseIndex = static_cast<int>(c.chinese.size() - 1);
    } else {
        c.chineseIndex = VOICEC.isEmpty()
                             ? preferredOrFirst(c.chinese, kPreferredChinese, ranking.chinese)
                             : lastMatchOrFirst(c.chinese, {VOICEC});
    }
    c.VOICE1 = entryAt(c.english, c.englishIndex);
    c.VOICEC = entryAt(c.chinese, c.chineseIndex);
    return c;
}

VoiceRanking installedVoiceRanking() {
    return {speech::preferredVoiceNames(false), speech::preferredVoiceNames(true)};
}

Settings withInstalledVoices(Settings settings) {
    QList<VoiceInfo> installed;
    for (const speech::VoiceToken& v : speech::installedVoices()) {
        installed.append({v.name, v.language});
    }
    const VoiceChoice choice =
        resolveVoices(installed, settings.VOICE1, settings.VOICEC, installedVoiceRanking());
    settings.VOICE1 = choice.VOICE1;
    settings.VOICEC = choice.VOICEC;
    return settings;
}

QStringList refusedVoiceWarnings(const Settings& stored, const Settings& used) {
    QStringList warnings;
    const std::pair<QString, QString> voices[] = {{stored.VOICE1, used.VOICE1},
                                                  {stored.VOICEC, used.VOICEC}};
    for (const auto& [was, now] : voices) {
        // Only the stored name is checked. The warning names the resolved voice that is used
        // instead.
        if (const QString why = speech::refusedCommandVoice(was.trimmed()); !why.isEmpty()) {
            warnings
                << QStringLiteral("语音“%1”未被使用：%2\n改用“%3”。").arg(was.trimmed(), why, now);
        }
    }
    return warnings;
}
