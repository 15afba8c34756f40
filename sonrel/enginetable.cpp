/*
 * Presents the engine's registry values as one table of names and writes single values with the
 * checks the program's own controls apply. The names are eight main values, eleven dialog values
 * and two values under the voices key; lookups ignore case and canonicalName gives the table's
 * spelling. effectiveText shows each value as the program derives it, and isStored tells whether
 * the registry holds it. storeEngineValue opens the engine key first, then routes dialog names
 * through storeDialogValue and the rest through storeMainValue or the voice-key branches; a
 * successful store returns the value read back.
 */
#include "sonrel/enginetable.h"

#include "platform/prompts/prompts.h"
#include "platform/registry/registry.h"
#include "sonrel/dialogvoice.h"

#include <QStringList>

namespace sonrel {

namespace {

const QStringList kMainNames = {"TTS", "REAL",    "SpeakTimes", "Voice",
                                "IDX", "LameDir", "RPath",      "UseRPath"};
const QStringList kDialogNames = {"SP1",          "SP2",        "SPC",    "DVOICE",
                                  "VOICE1",       "VOICE2",     "VOICEC", "FirstReal",
                                  "FirstRealStr", "NoPhonemic", "Mute"};
const QString kTokenId = QStringLiteral("DefaultTokenId");
const QString kRate = QStringLiteral("DefaultTTSRate");

QStringList allNames() {
    // The order is the one effectiveText's texts array follows, so a name's index there picks its
    // text.
    return kMainNames + kDialogNames + QStringList{kTokenId, kRate};
}

QString canonicalName(const QString& name) {
    for (const QString& known : allNames()) {
        // "tts" matches "TTS"; a name that matches nothing gives an empty string, which callers
        // treat as unknown.
        if (known.compare(name, Qt::CaseInsensitive) == 0) {
            return known;
        }
    }
    return {};
}

QString startVoiceName(const Registry& registry, const VoiceList& voices) {
    const qsizetype at = startVoice(voices, readMainValues(registry).Voice);
    // startVoice returns -1 when no voice applies, which shows as an empty name.
    return at >= 0 ? voices.at(at).name : QString();
}

// The texts as Sonrel shows them, by name.
QString effectiveText(const Registry& registry, const VoiceList& voices, const QString& name) {
    const QString voicesKey = QString::fromUtf8(speech::kVoicesKey);
    if (name == kRate) {
        return QString::number(speech::readUserDefaults(registry).rate);
    }
    if (name == kTokenId) {
        // A stored, non-empty token id is shown as is; otherwise it is the id of the voice the
        // program would start with.
        if (const auto id = registry.readText(voicesKey, kTokenId); id && !id->isEmpty()) {
            return *id;
        }
        const qsizetype at = firstVoiceNamed(voices, startVoiceName(registry, voices));
        return at >= 0 ? voices.at(at).id : QString();
    }
    const MainValues m = readMainValues(registry);
    // Dialog values are shown as the dialog would open, so the markups are rebuilt; DVOICE "3"
    // with no Chinese voice shows "2".
    const DialogVoice d = asOpened(loadDialogVoice(registry), voices);
    const VoiceMarkups markups = markupsOf(d);
    const QString texts[] = {
        flagText(m.TTS), flagText(m.REAL), m.SpeakTimes, startVoiceName(registry, voices), m.IDX,
        m.LameDir, m.RPath, flagText(m.UseRPath),
        // the dialog's values
        d.SP1, d.SP2, d.SPC, modeText(d.mode), markups.VOICE1, markups.VOICE2, markups.VOICEC,
        flagText(d.FirstReal), d.FirstRealStr.isEmpty() ? QStringLiteral(" ") : d.FirstRealStr,
        flagText(d.NoPhonemic), muteText(d)};
    // The name must be one of the 19 main and dialog names, because indexOf locates its text; the
    // rate and token id are answered above.
    return texts[allNames().indexOf(name)];
}

bool isStored(const Registry& registry, const QString& name) {
    if (name == kRate) {
        // The rate counts as stored only as a DWORD, the token id only as text, and every other
        // name through readValue.
        return registry.readDword(QString::fromUtf8(speech::kVoicesKey), kRate).has_value();
    }
    if (name == kTokenId) {
        return registry.readText(QString::fromUtf8(speech::kVoicesKey), kTokenId).has_value();
    }
    return readValue(registry, name).has_value();
}

Failure refused(const QString& name, const QString& why) {
    return Failure{QStringLiteral("%1 not stored: %2").arg(name, why)};
}

bool isFlag(const QString& value) {
    return value == QStringLiteral("1") || value == QStringLiteral("0");
}

// The dialog opened on the stored values, one control changed, then its OK.
Result<QString> storeDialogValue(Registry& registry, const VoiceList& voices, const QString& name,
                                 const QString& value) {
    DialogVoice d = asOpened(loadDialogVoice(registry), voices);
    const auto installed = [&name, &value](const VoiceList& list) -> Status {
        // The voice must be in the list the dialog would offer; its first entry with that name is
        // enough.
        if (firstVoiceNamed(list, value) < 0) {
            return refused(name, QStringLiteral("no such voice in the list: ") + value);
        }
        return Status::success();
    };
    Status fits = Status::success();
    // The tag is set even when too long; the refusal in fits returns before anything is stored.
    if (name == "SP1" || name == "SP2" || name == "SPC") {
        fits = value.size() > kMaxTag ? refused(name, QStringLiteral("at most 100 characters"))
                                      : Status::success();
        (name == "SP1" ? d.SP1 : name == "SP2" ? d.SP2 : d.SPC) = value;
    } else if (name == "DVOICE") {
        const bool known = QStringList{"0", "1", "2", "3"}.contains(value);
        // "3" is refused without a Chinese voice because asOpened would turn it back into Single.
        fits = !known ? refused(name, QStringLiteral("0, 1, 2 or 3"))
               : value == "3" && chineseVoices(voices).isEmpty()
                   ? refused(name, QStringLiteral("no voice for Chinese is installed"))
                   : Status::success();
        d.mode = modeOf(value);
    } else if (name == "VOICE1" || name == "VOICE2") {
        fits = installed(voices);
        (name == "VOICE1" ? d.voice1 : d.voice2) = value;
    } else if (name == "VOICEC") {
        fits = installed(chineseVoices(voices));
        d.voiceC = value;
    } else if (name == "FirstReal" || name == "NoPhonemic") {
        fits = isFlag(value) ? Status::success() : refused(name, QStringLiteral("1 or 0"));
        (name == "FirstReal" ? d.FirstReal : d.NoPhonemic) = value == "1";
    } else if (name == "FirstRealStr") {
        // The separator takes at most one character; an empty one is accepted and stored as a
        // blank.
        fits =
            value.size() > 1 ? refused(name, QStringLiteral("one character")) : Status::success();
        d.FirstRealStr = value;
    } else if (name == "Mute") {
        // Only a blank, "1" or "2" is accepted, the texts muteText writes.
        fits = QStringList{" ", "1", "2"}.contains(value)
                   ? Status::success()
                   : refused(name, QStringLiteral("\" \" (none), 1 or 2"));
        d.mute1 = value == "1";
        d.mute2 = value == "2";
    }
    if (!fits) {
        return Failure{fits.error()};
    }
    // The changed value is checked with all the others, so clearing SP1 while DVOICE is "2" is
    // refused with the dialog's own message.
    if (const QString problem = checkDialogVoice(d); !problem.isEmpty()) {
        return refused(name, problem);
    }
    // The whole dialog is rewritten, so other dialog values are stored in their settled form as
    // well.
    if (Status st = storeDialogVoice(registry, d); !st) {
        return Failure{st.error()};
    }
    return effectiveText(registry, voices, name);
}

Status storeMainValue(Registry& registry, const VoiceList& voices, const QString& name,
                      const QString& value, Prompts& prompts) {
    if (name == "TTS" || name == "REAL" || name == "UseRPath") {
        if (!isFlag(value)) {
            return refused(name, QStringLiteral("1 or 0"));
        }
        if (Status st = writeValue(registry, name, value); !st) {
            return st;
        }
        // The warning looks at both flags as read back after the write, not just at the value
        // given.
        const MainValues m = readMainValues(registry);
        warnIfBothOff(m.TTS, m.REAL, prompts);
        return Status::success();
    }
    if (name == "SpeakTimes") {
        // SpeakTimes must be a single character that storesSpeakTimes accepts.
        if (value.size() != 1 || !storesSpeakTimes(value)) {
            return refused(name, QStringLiteral("1 to 5"));
        }
    } else if (name == "Voice") {
        if (firstVoiceNamed(voices, value) < 0) {
            return refused(name, QStringLiteral("no such voice: ") + value);
        }
        // Voice is written through selectVoice rather than writeValue.
        return selectVoice(registry, voices, value);
    } else if (name == "IDX" && value.size() > kMaxIndexPath) {
        return refused(name, QStringLiteral("at most 500 characters"));
    }
    return writeValue(registry, name, value);
}

} // namespace

QList<EngineValue> engineValues(const Registry& registry, const VoiceList& voices) {
    QList<EngineValue> out;
    for (const QString& name : allNames()) {
        out.append({name, effectiveText(registry, voices, name), isStored(registry, name)});
    }
    return out;
}

std::optional<EngineValue> engineValue(const Registry& registry, const VoiceList& voices,
                                       const QString& name) {
    const QString known = canonicalName(name);
    if (known.isEmpty()) {
        return std::nullopt;
    }
    return EngineValue{known, effectiveText(registry, voices, known), isStored(registry, known)};
}

Result<QString> storeEngineValue(Registry& registry, const VoiceList& voices, const QString& name,
                                 const QString& value, Prompts& prompts) {
    const QString known = canonicalName(name);
    if (known.isEmpty()) {
        return Failure{QStringLiteral("unknown engine value \"%1\"").arg(name)};
    }
    // The engine key is opened before any check of the value, and its failure is returned as is.
    if (Status opened = openEngineKey(registry); !opened) {
        return Failure{opened.error()};
    }
    if (kDialogNames.contains(known)) {
        return storeDialogValue(registry, voices, known, value);
    }
    Status st = Status::success();
    if (known == kTokenId) {
        // The token id cannot be set directly; it follows the Voice value.
        st = refused(known, QStringLiteral("it is written with Voice"));
    } else if (known == kRate) {
        bool ok = false;
        const int rate = value.toInt(&ok);
        // The rate must be an integer from -10 to 10: "abc" fails toInt and "11" is out of range,
        // and both are refused.
        st = ok && rate >= -10 && rate <= 10 ? writeRate(registry, rate)
                                             : refused(known, QStringLiteral("-10 to 10"));
    } else {
        st = storeMainValue(registry, voices, known, value, prompts);
    }
    if (!st) {
        return Failure{st.error()};
    }
    // The result is the value as shown after the store, which may differ from the text given.
    return effectiveText(registry, voices, known);
}

} // namespace sonrel
