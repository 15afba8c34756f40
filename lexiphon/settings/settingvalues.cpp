/*
 * Holds one descriptor per stored value and carries text between the registry and the Settings
 * fields. The factory helpers fill each descriptor's kind, field pointer, default and limits.
 * applyStoredText reads a stored text into its field by the value's kind. storeAsControl checks
 * and reshapes a text the way its control would, then writes it through SettingsStore::writereg.
 * strictRefusal adds the command line's stricter checks. effectiveText renders a field back as
 * text. Each factory pairs a kind with a matching member-pointer type, and the std::get calls in
 * applyStoredText rely on that pairing.
 */
#include "lexiphon/settings/settingvalues.h"

#include "lexiphon/settings/settingsstore.h"

#include <algorithm>
#include <array>
#include <limits>

namespace {

using S = Settings;
// The upper bound for MergeNum. strictRefusal tests for it to word its message as "at least"
// rather than a range.
constexpr int kNoLimit = std::numeric_limits<int>::max();

// The default text follows from the rule: OffUnless1 gives "0", while OnUnless0 and OneOnly both
// give "1". For example, AutoSearch (OneOnly) defaults to "1".
ValueDescriptor flag(const char* name, bool S::*field, FlagRule rule) {
    return {.name = name,
            .kind = ValueKind::Flag,
            .field = field,
            .defaultText = rule == FlagRule::OffUnless1 ? "0" : "1",
            .rule = rule};
}

// A count typed into a box: below min it becomes min.
ValueDescriptor count(const char* name, int S::*field, const char* def, int max, int maxChars) {
    // Every count has a minimum of 1 and clamps out-of-range reads. maxChars limits the typed
    // length, so WordTimes with maxChars 1 can never be written above 9.
    return {.name = name,
            .kind = ValueKind::Integer,
            .field = field,
            .defaultText = def,
            .min = 1,
            .max = max,
            .outOfRange = OutOfRange::Clamp,
            .maxChars = maxChars};
}

// A slider or a group of option buttons.
ValueDescriptor choice(const char* name, int S::*field, const char* def, int min, int max,
                       OutOfRange outOfRange) {
    // No maxChars is set, so normalise takes the strict whole-number path for these values.
    return {.name = name,
            .kind = ValueKind::Integer,
            .field = field,
            .defaultText = def,
            .min = min,
            .max = max,
            .outOfRange = outOfRange};
}

// min stays 0, so a list of 36 entries gives positions 0 to 35. readInteger never clamps a
// ListPosition: any out-of-range value reads as the default.
ValueDescriptor position(const char* name, int S::*field, const char* def, int listSize) {
    return {.name = name,
            .kind = ValueKind::ListPosition,
            .field = field,
            .defaultText = def,
            .max = listSize - 1};
}

// No min or max is set. Three characters is the only length check on write, and positive changes
// only what normalise and strictRefusal accept.
ValueDescriptor seconds(const char* name, double S::*field, const char* def,
                        bool positive = false) {
    return {.name = name,
            .kind = ValueKind::Seconds,
            .field = field,
            .defaultText = def,
            .maxChars = 3,
            .positive = positive};
}

// The default is "" unless one is given. Only the substitution lists pass one here.
ValueDescriptor text(const char* name, QString S::*field, ValueKind kind, const char* def = "") {
    return {.name = name, .kind = kind, .field = field, .defaultText = def};
}

// A text that is one of a few words ("A|B"), compared without regard to case.
ValueDescriptor oneOf(const char* name, QString S::*field, const char* def, const char* words) {
    return {
        .name = name, .kind = ValueKind::OneOf, .field = field, .defaultText = def, .words = words};
}

// The word of the value that the text names, in its own spelling; empty for none.
QString wordOf(const ValueDescriptor& v, const QString& text) {
    // Only the stored text is trimmed, not the words. The match is returned in the table's
    // spelling, so "utf-8" becomes "UTF-8". "srt,vtt" is one word, because the split is on '|'.
    for (const QString& word : QString::fromLatin1(v.words).split(QLatin1Char('|'))) {
        if (text.trimmed().compare(word, Qt::CaseInsensitive) == 0) {
            return word;
        }
    }
    return {};
}

constexpr auto On = FlagRule::OnUnless0;
constexpr auto Off = FlagRule::OffUnless1;
constexpr auto Clamp = OutOfRange::Clamp;
constexpr auto UseDefault = OutOfRange::UseDefault;

// The order of this table is the order settingValues returns and load applies.
const std::array kValues = {
    flag("Spell", &S::Spell, On),
    flag("Sample", &S::Sample, On),
    flag("Mean", &S::Mean, On),
    flag("WLC", &S::WLC, On),
    flag("MemAid", &S::MemAid, On),
    flag("MemRoot", &S::MemRoot, On),
    count("MergeNum", &S::MergeNum, "25", kNoLimit, 3),
    choice("DispMode", &S::DispMode, "1", 1, 3, UseDefault),
    flag("FuzzySearch", &S::FuzzySearch, On),
    flag("LoadAccurate", &S::LoadAccurate, On),
    flag("ReadSampleCN", &S::ReadSampleCN, Off),
    flag("AutoSearch", &S::AutoSearch, FlagRule::OneOnly),
    flag("DispMouse", &S::DispMouse, On),
    flag("DispMouseDelay", &S::DispMouseDelay, On),
    flag("KeyWordMatch", &S::KeyWordMatch, Off),
    flag("PhraseAutoFuzzy", &S::PhraseAutoFuzzy, On),
    text("VOICE1", &S::VOICE1, ValueKind::VoiceName),
    text("VOICEC", &S::VOICEC, ValueKind::VoiceName),
    choice("EnTTSRate", &S::EnTTSRate, "0", -10, 10, Clamp),
    choice("ChTTSRate", &S::ChTTSRate, "0", -10, 10, Clamp),
    position("EnAudioFormat", &S::EnAudioFormat, "14", 36),
    position("CnAudioFormat", &S::CnAudioFormat, "14", 36),
    text("IDX", &S::IDX, ValueKind::Text),
    text("IDXCN", &S::IDXCN, ValueKind::Text),
    text("IDXSample", &S::IDXSample, ValueKind::Text),
    flag("CheckFile", &S::CheckFile, Off),
    flag("ECTTS", &S::ECTTS, On),
    flag("MeanAll", &S::MeanAll, On),
    flag("UseLongmanSample", &S::UseLongmanSample, On),
    flag("UseExtSample", &S::UseExtSample, On),
    flag("NoSampleLRC", &S::NoSampleLRC, Off),
    flag("CNSample", &S::CNSample, Off),
    flag("SplitSampleRapid", &S::SplitSampleRapid, Off),
    flag("ArrowKey", &S::ArrowKey, Off),
    count("WordTimes", &S::WordTimes, "1", 9, 1),
    count("LetterTimes", &S::LetterTimes, "1", 9, 1),
    count("MeanTimes", &S::MeanTimes, "1", 9, 1),
    count("SampleTimes", &S::SampleTimes, "1", 9, 1),
    seconds("WordSpaceTime", &S::WordSpaceTime, "1"),
    seconds("LetterSpaceTime", &S::LetterSpaceTime, "1"),
    seconds("MeanSpaceTime", &S::MeanSpaceTime, "1"),
    seconds("SampleSpaceTime", &S::SampleSpaceTime, "2"),
    seconds("MeancnSpacetime", &S::MeancnSpacetime, "1"),
    seconds("Delaytime", &S::Delaytime, "1", true),
    position("Mp3Rate", &S::Mp3Rate, "2", 9),
    choice("Sequence", &S::Sequence, "4", 1, 5, UseDefault),
    choice("WordSelect", &S::WordSelect, "1", 1, 3, UseDefault),
    text("SLCtext", &S::SLCtext, ValueKind::SubstitutionList, kDefaultSLCtext),
    text("WLCtext", &S::WLCtext, ValueKind::SubstitutionList, kDefaultWLCtext),
    flag("UseSampleDB", &S::UseSampleDB, Off),
    text("Encoder", &S::Encoder, ValueKind::Text),
    text("OutputDir", &S::OutputDir, ValueKind::Text),
    flag("Id3Tags", &S::Id3Tags, On),
    text("Album", &S::Album, ValueKind::Text),
    flag("NumberFiles", &S::NumberFiles, Off),
    oneOf("LrcEncoding", &S::LrcEncoding, "GBK", "GBK|UTF-8"),
    oneOf("Subtitles", &S::Subtitles, "none", "none|srt|vtt|srt,vtt"),
    flag("Playlist", &S::Playlist, Off),
};

// OnUnless0 is off only for the exact text "0", so "", "2" or "yes" read as on. OffUnless1 and
// OneOnly are on only for the exact text "1".
bool readFlag(FlagRule rule, const QString& stored) {
    switch (rule) {
    case FlagRule::OnUnless0:
        return stored != QLatin1String("0");
    case FlagRule::OffUnless1:
    case FlagRule::OneOnly:
        break;
    }
    return stored == QLatin1String("1");
}

// An in-range number is kept. An out-of-range Integer with Clamp is clamped: EnTTSRate stored as
// "15" reads as 10. In every other case the default is parsed: DispMode stored as "7" reads as 1.
int readInteger(const ValueDescriptor& v, const QString& stored) {
    const int n = leadingInteger(stored);
    if (n >= v.min && n <= v.max) {
        return n;
    }
    if (v.kind == ValueKind::Integer && v.outOfRange == OutOfRange::Clamp) {
        return std::clamp(n, v.min, v.max);
    }
    return leadingInteger(QString::fromUtf8(v.defaultText));
}

// The message is prefixed with the table spelling of the name, and no text is given to store.
StoreResult refused(const ValueDescriptor& v, const QString& why) {
    return {false, QString(), QString::fromLatin1(v.name) + QStringLiteral(": ") + why};
}

// The text a control would hand to the store, or a refusal.
StoreResult normalise(const ValueDescriptor& v, const QString& text) {
    // The length check runs before any kind-specific check and counts QChar units. For example,
    // "10" for WordTimes is refused here.
    if (v.maxChars > 0 && text.size() > v.maxChars) {
        return refused(v, QStringLiteral("takes at most %1 character(s)").arg(v.maxChars));
    }
    switch (v.kind) {
    case ValueKind::Flag:
        // Only the exact texts "0" and "1" are accepted. There is no trimming and no "true" or
        // "false".
        if (text != QLatin1String("0") && text != QLatin1String("1")) {
            return refused(v, QStringLiteral("takes \"0\" or \"1\""));
        }
        return {true, text, {}};
    case ValueKind::Integer:
    case ValueKind::ListPosition: {
        // Only count() sets maxChars among the integer values, so this path is for boxes. It
        // raises the value to the minimum and applies no upper check beyond the length limit:
        // MergeNum "0" is stored as "1".
        if (v.maxChars > 0) {
            return {true, QString::number(std::max(leadingInteger(text), v.min)), {}};
        }
        // Sliders, lists and option buttons must parse fully and lie within [min, max]. The stored
        // text is the number re-rendered by QString::number.
        bool ok = false;
        const int n = text.toInt(&ok);
        if (!ok || n < v.min || n > v.max) {
            return refused(
                v, QStringLiteral("takes a whole number from %1 to %2").arg(v.min).arg(v.max));
        }
        return {true, QString::number(n), {}};
    }
    case ValueKind::Seconds:
        // A positive value at 0 or below is replaced by the default text: Delaytime "0" is stored
        // as "1". Any other text is kept exactly as given.
        if (v.positive && leadingNumber(text) <= 0) {
            return {true, QString::fromUtf8(v.defaultText), {}};
        }
        return {true, text, {}};
    case ValueKind::VoiceName:
        return {true, text.trimmed(), {}};
    case ValueKind::SubstitutionList:
        // A blank or whitespace-only list is refilled with the default list rather than stored
        // empty.
        if (text.trimmed().isEmpty()) {
            return {true, QString::fromUtf8(v.defaultText), {}};
        }
        return {true, withFinalSemicolon(text), {}};
    case ValueKind::OneOf:
        // The refusal lists the words with ", " between them, as in "GBK, UTF-8". An accepted text
        // is stored in the table's spelling.
        if (wordOf(v, text).isEmpty()) {
            return refused(v, QStringLiteral("takes one of ") +
                                  QString::fromLatin1(v.words).replace('|', QStringLiteral(", ")));
        }
        return {true, wordOf(v, text), {}};
    case ValueKind::Text:
        // Plain texts such as index paths and the output folder are stored unchanged.
        break;
    }
    return {true, text, {}};
}

} // namespace

std::span<const ValueDescriptor> settingValues() {
    return kValues;
}

// A linear, case-insensitive search that returns the first match. The pointer refers to the static
// table, so it stays valid for the life of the program.
const ValueDescriptor* findSettingValue(const QString& name) {
    for (const ValueDescriptor& v : kValues) {
        if (name.compare(QLatin1String(v.name), Qt::CaseInsensitive) == 0) {
            return &v;
        }
    }
    return nullptr;
}

void applyStoredText(const ValueDescriptor& v, const QString& stored, Settings& s) {
    switch (v.kind) {
    case ValueKind::Flag:
        // std::get would throw if a field's type did not match its kind. The factories keep them
        // matched: flag takes bool, count, choice and position take int, seconds takes double, and
        // text and oneOf take QString.
        s.*std::get<bool S::*>(v.field) = readFlag(v.rule, stored);
        return;
    case ValueKind::Integer:
    case ValueKind::ListPosition:
        s.*std::get<int S::*>(v.field) = readInteger(v, stored);
        return;
    case ValueKind::Seconds:
        // Reading applies no positive check. A stored "0" for Delaytime reads as 0.
        s.*std::get<double S::*>(v.field) = leadingNumber(stored);
        return;
    case ValueKind::SubstitutionList:
        s.*std::get<QString S::*>(v.field) = withFinalSemicolon(stored);
        return;
    case ValueKind::Text:
    case ValueKind::VoiceName:
        s.*std::get<QString S::*>(v.field) = stored;
        return;
    case ValueKind::OneOf: {
        // A word not in the list reads as the default. For example, "ass" for Subtitles reads as
        // "none".
        const QString word = wordOf(v, stored);
        s.*std::get<QString S::*>(v.field) =
            word.isEmpty() ? QString::fromLatin1(v.defaultText) : word;
        return;
    }
    }
}

std::optional<QString> effectiveText(const Settings& s, const QString& name) {
    const ValueDescriptor* v = findSettingValue(name);
    if (!v) {
        return std::nullopt;
    }
    // There is one overload for each alternative of SettingField. A double is rendered by
    // QString::number, so 1.5 becomes "1.5".
    struct Visitor {
        const Settings& s;
        QString operator()(bool S::*f) const {
            return s.*f ? QStringLiteral("1") : QStringLiteral("0");
        }
        QString operator()(int S::*f) const { return QString::number(s.*f); }
        QString operator()(double S::*f) const { return QString::number(s.*f); }
        QString operator()(QString S::*f) const { return s.*f; }
    };
    return std::visit(Visitor{s}, v->field);
}

// Each check is made on the trimmed text. Integer and ListPosition values need a whole number in
// [min, max], so MergeNum "0" is refused here even though its control would raise it to 1. Seconds
// values need a parseable number, 0 or more, or above 0 when positive. Every other kind passes.
std::optional<QString> strictRefusal(const ValueDescriptor& v, const QString& text,
                                     const QStringList& voiceNames) {
    const QString name = QString::fromLatin1(v.name) + QStringLiteral(": ");
    bool ok = false;
    switch (v.kind) {
    case ValueKind::Integer:
    case ValueKind::ListPosition: {
        const int n = text.trimmed().toInt(&ok);
        if (ok && n >= v.min && n <= v.max) {
            return std::nullopt;
        }
        return name +
               (v.max == kNoLimit
                    ? QStringLiteral("takes a whole number of at least %1").arg(v.min)
                    : QStringLiteral("takes a whole number from %1 to %2").arg(v.min).arg(v.max));
    }
    case ValueKind::Seconds: {
        const double seconds = text.trimmed().toDouble(&ok);
        if (ok && (v.positive ? seconds > 0 : seconds >= 0)) {
            return std::nullopt;
        }
        return name + (v.positive ? QStringLiteral("takes a number of seconds above 0")
                                  : QStringLiteral("takes a number of seconds, 0 or more"));
    }
    case ValueKind::VoiceName:
        // A blank voice is accepted. The field comparison picks out the Chinese voice value, which
        // may also name kNoChineseVoice.
        if (text.trimmed().isEmpty() || voiceNames.contains(text.trimmed()) ||
            (v.field == SettingField(&S::VOICEC) &&
             text.trimmed() == QLatin1String(kNoChineseVoice))) {
            return std::nullopt;
        }
        return name + QStringLiteral("no installed voice is named \"%1\"; installed: %2")
                          .arg(text.trimmed(), voiceNames.join(QStringLiteral(", ")));
    default:
        return std::nullopt;
    }
}

// An unknown name or a refused text returns without writing. A failed write replaces the
// normalised result with the write's error.
StoreResult storeAsControl(SettingsStore& store, const QString& name, const QString& text) {
    const ValueDescriptor* v = findSettingValue(name);
    if (!v) {
        return {false, QString(), QStringLiteral("unknown setting: ") + name};
    }
    StoreResult r = normalise(*v, text);
    if (r.ok) {
        if (const Status written = store.writereg(QString::fromLatin1(v->name), r.stored);
            !written) {
            return {false, QString(), written.error()};
        }
    }
    return r;
}

// Every write runs while the array is initialised, in order, before any status is checked. A
// failure therefore does not stop the later writes, and the loop returns the first failure in
// table order.
Status storeExitValues(SettingsStore& store, const Settings& s) {
    const Status written[] = {
        store.writeFlag(QStringLiteral("Spell"), s.Spell),
        store.writeFlag(QStringLiteral("MemAid"), s.MemAid),
        store.writeFlag(QStringLiteral("MemRoot"), s.MemRoot),
        store.writeFlag(QStringLiteral("Sample"), s.Sample),
        store.writeFlag(QStringLiteral("Mean"), s.Mean),
        store.writeFlag(QStringLiteral("WLC"), s.WLC),
        store.writeNumber(QStringLiteral("MergeNum"), s.MergeNum),
        store.writeNumber(QStringLiteral("DispMode"), s.DispMode),
    };
    for (const Status& w : written) {
        if (!w) {
            return w;
        }
    }
    return Status::success();
}
