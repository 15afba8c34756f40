#pragma once

#include "platform/result/result.h"
#include "platform/speech/engine.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class Registry;

namespace speech {

// An installed voice as a voice token: its "Name" attribute, its token id and
// its "Language" attribute in hexadecimal form ("409" US English, "809"
// British English, "804" Mandarin).
struct VoiceToken {
    QString name;
    QString id;
    QString language;
};

// US English first, so the first voice is a sensible fallback; empty when the
// speech engine cannot start.
QList<VoiceToken> installedVoices();
std::optional<VoiceToken> findVoiceByName(const QString& name);
std::optional<VoiceToken> findVoiceById(const QString& id);

// The engine's own name of the voice ("en-us" for espeak-ng's US English);
// empty when the voice is not installed.
QString engineLanguage(const VoiceToken& voice);
// The rate in Hz the voice's engine renders it at; 0 when it cannot speak.
int voiceSampleRate(const VoiceToken& voice);
// Speaks plain text with the voice at a rate of -10..10 into the sink, at
// voiceSampleRate.
Status synthesize(const VoiceToken& voice, int rate, const QString& text, const SampleSink& sink);

// Loads the named voices on a thread of its own, so that the first text of
// each is spoken without waiting for its engine to start (festival takes
// about a second). Returns at once; unknown names are skipped; the program's
// end waits for it.
void warmUpVoices(const QStringList& names);

// Names of installed voices in the order they are chosen when nothing is
// stored yet. English: festival's HTS voices, flite's rms, kal16, awb and
// slt, then espeak-ng's English. Chinese: a Chinese command voice, then any
// Mandarin voice.
QStringList preferredVoiceNames(bool chinese);
// The same ranking of the given voices, by their token ids and languages.
QStringList rankVoices(const QList<VoiceToken>& voices, bool chinese);

// The user's default voice and rate, kept under this key.
inline constexpr char kVoicesKey[] = "Software\\Microsoft\\Speech\\Voices";
struct UserDefaults {
    VoiceToken voice; // empty name when no voice is installed
    int rate = 0;     // -10..10
};
// A missing or unknown token id gives the first voice; the rate is clamped.
UserDefaults readUserDefaults(const Registry& registry);
[[nodiscard]] Status writeDefaultTokenId(Registry& registry, const QString& tokenId);
[[nodiscard]] Status writeDefaultRate(Registry& registry, int rate);

} // namespace speech
