/*
 * Reads and writes Sonrel's values under the engine key as text, turns them into the main window's
 * defaults, and checks the reading-times box. Voice choice chains two lookups: lastVoiceNamed
 * scans from the end for any of several names, and firstVoiceNamed scans from the front for one.
 * startVoice and preferredVoice fall back through them and then to speech::rankVoices. selectVoice
 * writes DefaultTokenId before Voice. The markup helpers build the VOICE1, VOICE2 and VOICEC texts
 * and read the voice name back out of them.
 */
#include "sonrel/enginevalues.h"

#include "platform/prompts/prompts.h"
#include "platform/registry/registry.h"

#include <algorithm>

namespace sonrel {

namespace {

const QString kKey = QString::fromUtf8(kEngineKey);

} // namespace

// Empty text counts as absent, so an empty value leaves its default in readMainValues just as a
// missing one does.
std::optional<QString> readValue(const Registry& registry, const QString& name) {
    std::optional<QString> text = registry.readText(kKey, name);
    if (!text || text->isEmpty()) {
        return std::nullopt;
    }
    return text;
}

Status writeValue(Registry& registry, const QString& name, const QString& text) {
    return registry.writeText(kKey, name, text);
}

Status openEngineKey(Registry& registry) {
    return registry.createKey(kKey);
}

MainValues readMainValues(const Registry& registry) {
    MainValues v;
    const auto text = [&registry](const char* name) {
        return readValue(registry, QString::fromLatin1(name));
    };
    // The lambda yields nullopt for absent or empty text, and nullopt is not "0", so TTS and REAL
    // stay on unless the stored text is exactly "0"; UseRPath needs exactly "1".
    v.TTS = text("TTS") != QStringLiteral("0");
    v.REAL = text("REAL") != QStringLiteral("0");
    v.SpeakTimes = text("SpeakTimes").value_or(v.SpeakTimes);
    v.Voice = text("Voice").value_or(QString());
    v.IDX = text("IDX").value_or(QString());
    v.LameDir = text("LameDir").value_or(QString());
    v.RPath = text("RPath").value_or(QString());
    v.UseRPath = text("UseRPath") == QStringLiteral("1");
    return v;
}

QString flagText(bool on) {
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

bool reportStored(const Status& status, Prompts& prompts) {
    if (!status) {
        prompts.message(QStringLiteral("设置未能保存：") + status.error(), QStringLiteral("有错误"),
                        Prompts::Icon::Critical);
    }
    return status.ok();
}

// Takes at most nine leading ASCII digits after trimming, so toInt cannot overflow, and non-ASCII
// digits end the scan. Example: " 3x" gives 3, "12" gives 12, "x" and "" give 0.
int speakTimesValue(const QString& text) {
    const QString t = text.trimmed();
    qsizetype digits = 0;
    while (digits < t.size() && digits < 9 && t.at(digits).isDigit() &&
           t.at(digits).unicode() < 0x80) {
        ++digits;
    }
    return digits == 0 ? 0 : t.left(digits).toInt();
}

// "1" to "5" pass; "0", "6" and "12" (value 12) are refused.
bool storesSpeakTimes(const QString& text) {
    const int n = speakTimesValue(text);
    return n > 0 && n < 6;
}

QString bothOffText() {
    return QStringLiteral("真人和TTS方式均未设置，Sonrel将不会发音。\r\n如需发音，请重新设置！");
}

bool warnIfBothOff(bool tts, bool real, Prompts& prompts) {
    if (tts || real) {
        return false;
    }
    prompts.message(bothOffText(), QString::fromUtf8(kBothOffTitle), Prompts::Icon::Information);
    return true;
}

// Scanning from the end makes the later of two equal descriptions win: two "VW Kate" voices at 1
// and 4 give 4.
qsizetype lastVoiceNamed(const VoiceList& voices, const QStringList& names) {
    for (qsizetype i = voices.size() - 1; i >= 0; --i) {
        if (names.contains(voices.at(i).name)) {
            return i;
        }
    }
    return -1;
}

qsizetype firstVoiceNamed(const VoiceList& voices, const QString& text) {
    const auto it = std::find_if(voices.begin(), voices.end(),
                                 [&text](const speech::VoiceToken& v) { return v.name == text; });
    return it == voices.end() ? -1 : it - voices.begin();
}

qsizetype startVoice(const VoiceList& voices, const QString& storedVoice) {
    // The isEmpty check keeps an empty stored Voice from matching a voice whose description is
    // empty.
    if (const qsizetype stored = lastVoiceNamed(voices, {storedVoice});
        stored >= 0 && !storedVoice.isEmpty()) {
        return stored;
    }
    return preferredVoice(voices, {QStringLiteral("VW Kate"), QStringLiteral("VW Paul")}, false);
}

qsizetype preferredVoice(const VoiceList& voices, const QStringList& names, bool chinese) {
    if (const qsizetype named = lastVoiceNamed(voices, names); named >= 0) {
        return named;
    }
    // The loop returns on its first pass, so only the first name of the ranking is looked up; an
    // empty ranking falls through to the first voice.
    for (const QString& ranked : speech::rankVoices(voices, chinese)) {
        return firstVoiceNamed(voices, ranked);
    }
    return voices.isEmpty() ? -1 : 0;
}

Status selectVoice(Registry& registry, const VoiceList& voices, const QString& description) {
    const qsizetype at = firstVoiceNamed(voices, description);
    if (at < 0) {
        return Failure{QStringLiteral("没有这个声音：") + description};
    }
    // The token id is written first; when that write fails, Voice keeps its old text.
    if (Status st = speech::writeDefaultTokenId(registry, voices.at(at).id); !st) {
        return st;
    }
    return writeValue(registry, QStringLiteral("Voice"), description);
}

Status writeRate(Registry& registry, int rate) {
    // A value outside the slider's range is clamped: 15 is written as 10 and -12 as -10.
    return speech::writeDefaultRate(registry, std::clamp(rate, -10, 10));
}

// The pause piece goes before the voice tag and the mute tag after it. Mute without pause adds
// nothing: ("Anna", false, true) gives the voice tag alone.
QString voiceMarkup(const QString& description, bool pause, bool mute) {
    QString markup;
    if (pause) {
        markup += QStringLiteral(" ,<volume level=\"0\">P<volume level=\"100\">");
    }
    markup +=
        QStringLiteral("<voice required=\"name=") + description.trimmed() + QStringLiteral("\">");
    if (pause && mute) {
        markup += QStringLiteral("<volume level=\"0\">");
    }
    return markup;
}

QString markupVoiceName(const QString& markup) {
    const qsizetype name = markup.indexOf(QStringLiteral("name="));
    if (name < 0) {
        return {};
    }
    // 5 is the length of "name=". For the tag built by voiceMarkup with "Anna", start is at "A"
    // and close at ">", and the length close - 1 - start drops the quote, giving "Anna".
    const qsizetype start = name + 5;
    const qsizetype close = markup.indexOf(u'>', start);
    if (close < 0) {
        return {};
    }
    // The character before ">" is the closing quote of the attribute.
    return markup.mid(start, std::max<qsizetype>(0, close - 1 - start)).trimmed();
}

} // namespace sonrel
