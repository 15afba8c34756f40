/*
 * Converts the dialog-voice settings between their registry texts and the DialogVoice the dialog
 * holds. loadDialogVoice parses the stored texts, asOpened settles the voice names on what the
 * three lists would select, checkDialogVoice applies the OK's checks, and storeDialogVoice writes
 * everything back. modeText and modeOf map the replacement mode to DVOICE, markupsOf rebuilds the
 * voice markups, and muteText folds both mute flags into one Mute text.
 */
#include "sonrel/dialogvoice.h"

#include "platform/registry/registry.h"

namespace sonrel {

// None falls through to "0", which modeOf reads back as None, so every mode survives the round
// trip.
QString modeText(Mode mode) {
    switch (mode) {
    case Mode::Double:
        return QStringLiteral("1");
    case Mode::Single:
        return QStringLiteral("2");
    case Mode::Auto:
        return QStringLiteral("3");
    case Mode::None:
        break;
    }
    return QStringLiteral("0");
}

// Comparisons are exact: "", "0", " 1" or any other text give None.
Mode modeOf(const QString& dvoice) {
    if (dvoice == QStringLiteral("2")) {
        return Mode::Single;
    }
    if (dvoice == QStringLiteral("1")) {
        return Mode::Double;
    }
    if (dvoice == QStringLiteral("3")) {
        return Mode::Auto;
    }
    return Mode::None;
}

DialogVoice loadDialogVoice(const Registry& registry) {
    const auto text = [&registry](const char* name) {
        return readValue(registry, QString::fromLatin1(name));
    };
    DialogVoice d;
    // A missing DVOICE reads as empty, and so as None.
    d.mode = modeOf(text("DVOICE").value_or(QString()));
    if (const auto voice1 = text("VOICE1")) {
        // A stored value without the pause piece shows the box cleared, so
        // that opening the dialog and pressing OK keeps the value as it was.
        d.pause = voice1->contains(QStringLiteral("volume"));
        // Without a stored VOICE1, voice1 stays empty and pause keeps its default of true.
        d.voice1 = markupVoiceName(*voice1);
    }
    d.voice2 = markupVoiceName(text("VOICE2").value_or(QString()));
    d.voiceC = markupVoiceName(text("VOICEC").value_or(QString()));
    // value_or keeps the struct's defaults, such as "<E>", for tags that are not stored.
    d.SP1 = text("SP1").value_or(d.SP1);
    d.SP2 = text("SP2").value_or(d.SP2);
    d.SPC = text("SPC").value_or(d.SPC);
    // An absent optional never equals a string, so FirstReal is true only for a stored "1", while
    // NoPhonemic stays true unless "0" is stored.
    d.FirstReal = text("FirstReal") == QStringLiteral("1");
    d.NoPhonemic = text("NoPhonemic") != QStringLiteral("0");
    d.FirstRealStr = text("FirstRealStr").value_or(d.FirstRealStr);
    const QString mute = text("Mute").value_or(QString());
    // Only "1" or "2" sets a flag; the single blank that muteText writes, like any other text,
    // clears both.
    d.mute1 = mute == QStringLiteral("1");
    d.mute2 = mute == QStringLiteral("2");
    return d;
}

VoiceList chineseVoices(const VoiceList& voices) {
    VoiceList out;
    for (const speech::VoiceToken& v : voices) {
        // Only the two listed language texts are excluded, so a voice with any other language text
        // counts as Chinese.
        if (v.language != QStringLiteral("409") && v.language != QStringLiteral("409;9")) {
            out.append(v);
        }
    }
    return out;
}

qsizetype dialogVoicePosition(const VoiceList& voices, const QString& storedName,
                              const QStringList& fallbackNames, bool chinese) {
    if (voices.isEmpty()) {
        return -1;
    }
    // The fallback search runs only with no stored name and some fallbacks; voice2 passes none, so
    // its empty name is looked up like any stored name.
    if (storedName.isEmpty() && !fallbackNames.isEmpty()) {
        return preferredVoice(voices, fallbackNames, chinese);
    }
    const qsizetype at = lastVoiceNamed(voices, {storedName});
    // A stored name not found in the list selects entry 0.
    return at >= 0 ? at : 0;
}

QStringList replacementFallbacks() {
    return {QStringLiteral("VW Kate"), QStringLiteral("VW Paul")};
}

QStringList chineseFallbacks() {
    return {QStringLiteral("VW Wang"), QStringLiteral("VW Lily")};
}

ListPositions listPositions(const DialogVoice& stored, const VoiceList& voices) {
    return {dialogVoicePosition(voices, stored.voice1, replacementFallbacks()),
            dialogVoicePosition(voices, stored.voice2, {}),
            dialogVoicePosition(chineseVoices(voices), stored.voiceC, chineseFallbacks(), true)};
}

DialogVoice asOpened(DialogVoice stored, const VoiceList& voices) {
    const VoiceList chinese = chineseVoices(voices);
    const ListPositions at = listPositions(stored, voices);
    const auto nameAt = [](const VoiceList& list, qsizetype i) {
        // Position -1 comes only from an empty list and gives an empty name.
        return i >= 0 ? list.at(i).name : QString();
    };
    stored.voice1 = nameAt(voices, at.voice1);
    stored.voice2 = nameAt(voices, at.voice2);
    stored.voiceC = nameAt(chinese, at.voiceC);
    // Automatic recognition needs a Chinese voice; without one the dialog opens on Single, so its
    // OK stores "2".
    if (chinese.isEmpty() && stored.mode == Mode::Auto) {
        stored.mode = Mode::Single;
    }
    return stored;
}

VoiceMarkups markupsOf(const DialogVoice& d) {
    // In Auto mode voice1's markup carries no mute, yet muteText still stores Mute "1" for mute1.
    return {voiceMarkup(d.voice1, d.pause, d.mute1 && d.mode != Mode::Auto),
            voiceMarkup(d.voice2, d.pause, d.mute2), voiceMarkup(d.voiceC, d.pause, false)};
}

QString muteText(const DialogVoice& d) {
    // mute2 wins when both are set; neither gives one blank, not an empty text.
    return d.mute2 ? QStringLiteral("2") : d.mute1 ? QStringLiteral("1") : QStringLiteral(" ");
}

QString checkDialogVoice(const DialogVoice& d) {
    // Checks run in order and the first failing message is returned; None and Auto need no tags.
    if (d.mode == Mode::Single && d.SP1.isEmpty()) {
        return QStringLiteral("替代语音1不能为空");
    }
    if (d.mode == Mode::Double && (d.SP1.isEmpty() || d.SP2.isEmpty())) {
        return QStringLiteral("替代语音1、2不能为空");
    }
    if (d.FirstReal && d.FirstRealStr.isEmpty()) {
        return QStringLiteral("句子首单词分割符不能为空");
    }
    return {};
}

Status storeDialogVoice(Registry& registry, DialogVoice d) {
    // An empty separator is stored as one blank, the struct's default.
    if (d.FirstRealStr.isEmpty()) {
        d.FirstRealStr = QStringLiteral(" ");
    }
    const VoiceMarkups m = markupsOf(d);
    const std::pair<const char*, QString> values[] = {
        {"SP1", d.SP1},
        {"SP2", d.SP2},
        {"SPC", d.SPC},
        {"DVOICE", modeText(d.mode)},
        {"VOICE1", m.VOICE1},
        {"VOICE2", m.VOICE2},
        {"VOICEC", m.VOICEC},
        {"FirstRealStr", d.FirstRealStr},
        {"FirstReal", flagText(d.FirstReal)},
        {"NoPhonemic", flagText(d.NoPhonemic)},
        {"Mute", muteText(d)},
    };
    // Values are written in the array order; a failed write returns at once and leaves the earlier
    // values written.
    for (const auto& [name, text] : values) {
        if (Status st = writeValue(registry, QString::fromLatin1(name), text); !st) {
            return st;
        }
    }
    return Status::success();
}

} // namespace sonrel
