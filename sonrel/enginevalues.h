#pragma once

#include "platform/result/result.h"
#include "platform/speech/voices.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class Prompts;
class Registry;

// The speech engine's settings as Sonrel keeps them: the values of the engine
// key (all text) and the user's default voice and rate (the speech layer's
// per-user values). The engine reads them; Sonrel is their editor.
namespace sonrel {

inline constexpr char kEngineKey[] = "Software\\Sonrel";

// The longest index path the index box takes.
inline constexpr int kMaxIndexPath = 500;

// The values the main window shows, read with their defaults: a value that is
// absent or empty leaves its default.
struct MainValues {
    bool TTS = true;  // only "0" turns it off
    bool REAL = true; // only "0" turns it off
    QString SpeakTimes = QStringLiteral("1");
    QString Voice;
    QString IDX;
    QString LameDir;
    QString RPath;
    bool UseRPath = false; // only "1" turns it on
};

// The text of an engine value; nullopt when it is absent or empty.
std::optional<QString> readValue(const Registry& registry, const QString& name);
[[nodiscard]] Status writeValue(Registry& registry, const QString& name, const QString& text);

// The main window's values (the defaults for a missing key).
MainValues readMainValues(const Registry& registry);
// Create-or-open of the engine key, as Sonrel does at its start.
[[nodiscard]] Status openEngineKey(Registry& registry);

QString flagText(bool on); // "1" / "0"

// A window's report of a value it could not store: says why (title
// "有错误"). True when the value was stored.
bool reportStored(const Status& status, Prompts& prompts);

// The reading-times box: its numeric value (the leading digits, 0 for none).
int speakTimesValue(const QString& text);
// True when the box's text is stored as SpeakTimes: a value above 0 and below 6.
bool storesSpeakTimes(const QString& text);

// The warning when neither real voice nor TTS is on. Returns true when shown.
bool warnIfBothOff(bool tts, bool real, Prompts& prompts);
QString bothOffText();
inline constexpr char kBothOffTitle[] = "提醒";

// --- Voices ---------------------------------------------------------------

using VoiceList = QList<speech::VoiceToken>;

// The last voice named by any of the names; -1 when none is.
qsizetype lastVoiceNamed(const VoiceList& voices, const QStringList& names);
// The first voice whose description equals the text; -1 when none does.
qsizetype firstVoiceNamed(const VoiceList& voices, const QString& text);

// The voice the main window preselects at start: the stored Voice, else the
// last "VW Kate" or "VW Paul", else the clearest voice (see
// speech::rankVoices), else the first voice; -1 when none is installed.
qsizetype startVoice(const VoiceList& voices, const QString& storedVoice);
// The last voice of the names, else the first ranked voice of the language,
// else the first voice; -1 when none is installed.
qsizetype preferredVoice(const VoiceList& voices, const QStringList& names, bool chinese);

// The selection in the voice list: Voice = the description, DefaultTokenId =
// the token id of the first voice with that description.
[[nodiscard]] Status selectVoice(Registry& registry, const VoiceList& voices,
                                 const QString& description);

// The rate slider's value as DefaultTTSRate (-10..10, a 32-bit integer).
[[nodiscard]] Status writeRate(Registry& registry, int rate);

// --- Markup of the replacement voices ---------------------------------------

// VOICE1, VOICE2 or VOICEC: the pause piece (when pause), the voice tag with
// the description without surrounding blanks, and the mute piece (only with
// the pause).
QString voiceMarkup(const QString& description, bool pause, bool mute);

// The voice name in a stored markup value: the text after the first "name=",
// up to the character before the first ">" after it, without surrounding
// blanks. Empty when there is none.
QString markupVoiceName(const QString& markup);

} // namespace sonrel
