/*
 * Holds the value names that the two settings dialogs store, and turns dialog control texts into
 * stored settings and speech markup. storeDialogValues walks a list of names, stores each text
 * through storeAsControl, copies each stored text into Settings, and then rebuilds WLCtable.
 * recordMarkup picks the voice and rate of a record target's language from recordTargetRows.
 */
#include "lexiphon/settings/dialogvalues.h"

#include "lexiphon/settings/settingvalues.h"

#include <array>

namespace {

// The list order is the order in which storeDialogValues stores the values.
const std::array<const char*, 22> kOkOrder = {
    "VOICE1",          "VOICEC",          "IDX",
    "IDXCN",           "IDXSample",       "EnAudioFormat",
    "CnAudioFormat",   "WordTimes",       "LetterTimes",
    "SampleTimes",     "MeanTimes",       "WordSpaceTime",
    "SampleSpaceTime", "MeanSpaceTime",   "LetterSpaceTime",
    "Delaytime",       "MeancnSpacetime", "Mp3Rate",
    "Sequence",        "WordSelect",      "WLCtext",
    "SLCtext"};

// The output dialog's values; the output folder is kept apart (see AppCore).
const std::array<const char*, 6> kOutputOrder = {"LrcEncoding", "Subtitles", "Playlist",
                                                 "Id3Tags",     "Album",     "NumberFiles"};

} // namespace

std::span<const char* const> okStoredValues() {
    return kOkOrder;
}

std::span<const char* const> outputStoredValues() {
    return kOutputOrder;
}

QString subtitlesText(bool srt, bool vtt) {
    // For example, srt false and vtt true give "vtt".
    if (srt && vtt) {
        return QStringLiteral("srt,vtt");
    }
    if (srt || vtt) {
        return srt ? QStringLiteral("srt") : QStringLiteral("vtt");
    }
    return QStringLiteral("none");
}

QString correctedCount(const QString& text) {
    // For example, "" and "0" give a leading integer of 0 and become "1", while "3x" is kept as
    // typed.
    return leadingInteger(text) < 1 ? QStringLiteral("1") : text;
}

Status storeDialogValues(SettingsStore& store, Settings& s,
                         const std::function<QString(const QString& name)>& textOf) {
    return storeDialogValues(store, s, okStoredValues(), textOf);
}

Status storeDialogValues(SettingsStore& store, Settings& s, std::span<const char* const> names,
                         const std::function<QString(const QString& name)>& textOf) {
    // Only the first failure is kept; later ones do not replace it, and the loop still tries every
    // name.
    Status first = Status::success();
    for (const char* name : names) {
        const QString value = QLatin1String(name);
        const StoreResult r = storeAsControl(store, value, textOf(value));
        if (r.ok) {
            // Only a successfully stored text reaches s, so a failing value leaves its field
            // unchanged.
            applyStoredText(*findSettingValue(value), r.stored, s);
        } else if (first) {
            first = Failure{r.error};
        }
    }
    // Rebuilt after every call, whichever names were stored, so WLCtable follows the WLCtext now
    // in s.
    s.WLCtable = parselist(s.WLCtext, ListKind::WLC);
    return first;
}

QString formatTestMarkup(const QString& voiceName, const QString& text) {
    // For example, voice " A " with text "hi" gives <voice required="name=A">hi.
    return QStringLiteral("<voice required=\"name=%1\">%2").arg(voiceName.trimmed(), text);
}

std::span<const RecordTargetRow> recordTargetRows() {
    static const RecordTargetRow rows[] = {
        {"IDXCN", "mean", "单词中文词意录音", "你指定的中文索引文件不存在，请重新选择！", true},
        {"IDX", "word", "单词英语发音录音", "你指定的英语索引文件不存在，请重新选择！", false},
        {"IDXSample", "sample", "例句录音", "你指定的例句索引文件不存在，请重新选择！", false},
    };
    return rows;
}

QString recordMarkup(const Settings& s, int RecordTarget, const QString& text) {
    // RecordTarget indexes the rows directly, so the caller keeps it within 0 to 2.
    const bool chinese = recordTargetRows()[static_cast<size_t>(RecordTarget)].chinese;
    const QString voice = (chinese ? s.VOICEC : s.VOICE1).trimmed();
    // Only the meaning target with the no-Chinese-voice entry gets a single blank instead of
    // markup.
    if (RecordTarget == 0 && voice == QLatin1String(kNoChineseVoice)) {
        return QStringLiteral(" ");
    }
    const int rate = chinese ? s.ChTTSRate : s.EnTTSRate;
    // For example, English rate 2 and voice V give <rate absspeed="2"><voice required="name=V">
    // followed by the text.
    return QStringLiteral("<rate absspeed=\"") + QString::number(rate) +
           QStringLiteral("\"><voice required=\"name=") + voice + QStringLiteral("\">") + text;
}
