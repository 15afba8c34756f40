#include "platform/speech/voices.h"

#include "platform/registry/registry.h"
#include "platform/speech/engine.h"

#include <algorithm>
#include <array>

namespace speech {

namespace {

struct VoiceEntry {
    const char* name;
    const char* tokenName;
    const char* language;
    const char* engineLanguage;
};

constexpr std::array<VoiceEntry, 3> kVoices = {{
    {"eSpeak English (America)", "eSpeak-en-US", "409", "en-us"},
    {"eSpeak English (Great Britain)", "eSpeak-en-GB", "809", "en-gb"},
    {"eSpeak Chinese (Mandarin)", "eSpeak-zh-CN", "804", "cmn"},
}};

constexpr char kTokensKey[] = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Speech\\Voices\\Tokens\\";

VoiceToken tokenOf(const VoiceEntry& e) {
    return {QString::fromUtf8(e.name),
            QString::fromUtf8(kTokensKey) + QString::fromUtf8(e.tokenName),
            QString::fromUtf8(e.language)};
}

} // namespace

QList<VoiceToken> installedVoices() {
    QList<VoiceToken> voices;
    if (engine::sampleRate() == 0) {
        return voices;
    }
    for (const VoiceEntry& e : kVoices) {
        voices.append(tokenOf(e));
    }
    return voices;
}

std::optional<VoiceToken> findVoiceByName(const QString& name) {
    const QList<VoiceToken> voices = installedVoices();
    const auto it = std::find_if(voices.begin(), voices.end(),
                                 [&name](const VoiceToken& v) { return v.name == name; });
    return it == voices.end() ? std::nullopt : std::optional(*it);
}

std::optional<VoiceToken> findVoiceById(const QString& id) {
    const QList<VoiceToken> voices = installedVoices();
    const auto it = std::find_if(voices.begin(), voices.end(), [&id](const VoiceToken& v) {
        return v.id.compare(id, Qt::CaseInsensitive) == 0;
    });
    return it == voices.end() ? std::nullopt : std::optional(*it);
}

QString engineLanguage(const VoiceToken& voice) {
    for (const VoiceEntry& e : kVoices) {
        if (voice.id == tokenOf(e).id) {
            return QString::fromUtf8(e.engineLanguage);
        }
    }
    return {};
}

UserDefaults readUserDefaults(const Registry& registry) {
    UserDefaults defaults;
    const auto id =
        registry.readText(QString::fromUtf8(kVoicesKey), QStringLiteral("DefaultTokenId"));
    if (const auto voice = id ? findVoiceById(*id) : std::nullopt) {
        defaults.voice = *voice;
    } else if (const QList<VoiceToken> voices = installedVoices(); !voices.isEmpty()) {
        defaults.voice = voices.first();
    }
    const auto rate =
        registry.readDword(QString::fromUtf8(kVoicesKey), QStringLiteral("DefaultTTSRate"));
    defaults.rate = rate ? std::clamp(qint32(*rate), -10, 10) : 0;
    return defaults;
}

Status writeDefaultTokenId(Registry& registry, const QString& tokenId) {
    return registry.writeText(QString::fromUtf8(kVoicesKey), QStringLiteral("DefaultTokenId"),
                              tokenId);
}

Status writeDefaultRate(Registry& registry, int rate) {
    return registry.writeDword(QString::fromUtf8(kVoicesKey), QStringLiteral("DefaultTTSRate"),
                               quint32(qint32(rate)));
}

} // namespace speech
