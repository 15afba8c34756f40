#pragma once

#include "platform/result/result.h"

#include <QList>
#include <QString>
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

// The engine language that speaks the voice ("en-us", "en-gb", "cmn").
QString engineLanguage(const VoiceToken& voice);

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
