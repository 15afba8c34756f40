#pragma once

#include "platform/result/result.h"
#include "sonrel/enginevalues.h"

#include <QString>

class Registry;

// The dialog-voice settings ("对话语音设置"): the replacement tags, the
// replacement mode and the voices that replace, stored together by the
// dialog's OK.
namespace sonrel {

// DVOICE, with the option button that shows it.
enum class Mode {
    None,   // "0", Option3 "不替换"
    Double, // "1", Option2 "双替换"
    Single, // "2", Option1 "单替换"
    Auto,   // "3", Option4 "中英文智能识别"
};
QString modeText(Mode mode);
Mode modeOf(const QString& dvoice); // anything unknown is None

// What the dialog's controls hold.
struct DialogVoice {
    QString SP1 = QStringLiteral("<E>");
    QString SP2 = QStringLiteral("<K>");
    QString SPC = QStringLiteral("<C>");
    Mode mode = Mode::None;
    bool pause = true; // "切换语音前停顿"
    QString voice1;    // the voice names the lists show
    QString voice2;
    QString voiceC;
    bool FirstReal = false;
    QString FirstRealStr = QStringLiteral(" ");
    bool NoPhonemic = true;
    bool mute1 = false; // Mute "1"
    bool mute2 = false; // Mute "2"
};

// The longest replacement tag the tag boxes take.
inline constexpr int kMaxTag = 100;

// The stored values as the dialog loads them. The voice names are those the
// markup names (empty when it names none); the pause box is cleared only by a
// stored VOICE1 without the pause piece.
DialogVoice loadDialogVoice(const Registry& registry);

// The Chinese voice list: the voices whose language is not US English.
VoiceList chineseVoices(const VoiceList& voices);

// Where a voice list of the dialog stands: the last voice of the stored name;
// with no stored name, the last of the fallback names, else (when there are
// fallback names) the clearest voice of the language; else the first entry
// (-1 for an empty list).
qsizetype dialogVoicePosition(const VoiceList& voices, const QString& storedName,
                              const QStringList& fallbackNames, bool chinese = false);
QStringList replacementFallbacks(); // "VW Kate", "VW Paul"
QStringList chineseFallbacks();     // "VW Wang", "VW Lily"

// Where the three lists stand when the dialog opens on the stored values;
// voiceC is a position in chineseVoices(voices).
struct ListPositions {
    qsizetype voice1 = -1;
    qsizetype voice2 = -1;
    qsizetype voiceC = -1;
};
ListPositions listPositions(const DialogVoice& stored, const VoiceList& voices);

// The dialog as it opens: the voice names those the lists show, and without
// a Chinese voice, single replacement in place of automatic recognition.
DialogVoice asOpened(DialogVoice stored, const VoiceList& voices);

// The three markup values the OK stores.
struct VoiceMarkups {
    QString VOICE1;
    QString VOICE2;
    QString VOICEC;
};
VoiceMarkups markupsOf(const DialogVoice& d);

// Mute as stored: "2", "1" or one blank.
QString muteText(const DialogVoice& d);

// The OK's checks: the message to show (title "错误"), empty when they pass.
QString checkDialogVoice(const DialogVoice& d);
inline constexpr char kCheckTitle[] = "错误";

// Stores every value in the OK's order; stops at the first write that fails.
[[nodiscard]] Status storeDialogVoice(Registry& registry, DialogVoice d);

} // namespace sonrel
