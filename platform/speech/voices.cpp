/*
 * Keeps one table of installed voices gathered from every engine and answers voice lookups,
 * synthesis and default settings from it. installed builds the table through listAll on first use
 * and again whenever voiceFoldersVersion changes, under a lock. It hands out a shared pointer, so
 * a caller keeps iterating its table even if another thread replaces it. Lookups by id ignore
 * case, lookups by name do not; synthesize and voiceSampleRate reach the engine and its key
 * through the id. The user defaults are read from and written to the registry under kVoicesKey.
 */
#include "platform/speech/voices.h"

#include "platform/registry/registry.h"
#include "platform/speech/engine.h"

#include <QStringList>
#include <QThreadPool>

#include <algorithm>
#include <array>
#include <memory>
#include <mutex>

namespace speech {

namespace {

// A voice's id is this path followed by its token name.
constexpr char kTokensKey[] = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Speech\\Voices\\Tokens\\";

// An installed voice with the engine that speaks it.
struct Installed {
    VoiceToken token;
    Engine* engine = nullptr;
    // The engine's own name for the voice, passed back to it for the sample rate, warm-up and
    // synthesis.
    QString key;
};

// English in the primary language part of the code (409, 809, c09 ...).
bool isEnglish(const QString& language) {
    bool ok = false;
    const int code = language.toInt(&ok, 16);
    // The low ten bits hold the primary language: 0x409, 0x809 and 0xc09 all give 0x09, while
    // 0x804 gives 0x04.
    return ok && (code & 0x3ff) == 0x09;
}

// Every engine's voices, English first, each group in the engines' order:
// listed once and kept, listed again only when the program folder changes.
std::shared_ptr<const QList<Installed>> listAll() {
    auto all = std::make_shared<QList<Installed>>();
    const QStringList folders = voiceFolders();
    for (Engine* engine : engines()) {
        // Each engine gets the folders before it is asked for voices, so voices from folder files
        // are listed too.
        engine->setVoiceFolders(folders);
        for (const EngineVoice& v : engine->voices()) {
            all->append(
                {{v.name, QString::fromUtf8(kTokensKey) + v.tokenName, v.language}, engine, v.key});
        }
    }
    // stable_partition moves the English voices to the front while keeping each group in the
    // engines' order.
    std::stable_partition(all->begin(), all->end(),
                          [](const Installed& i) { return isEnglish(i.token.language); });
    return all;
}

std::shared_ptr<const QList<Installed>> installed() {
    static std::mutex lock;
    static std::shared_ptr<const QList<Installed>> table;
    static int version = -1;
    std::lock_guard guard(lock);
    // Checked and rebuilt under the lock, so two threads never build the table at once.
    if (!table || version != voiceFoldersVersion()) {
        version = voiceFoldersVersion();
        table = listAll();
    }
    return table;
}

std::optional<Installed> installedWithId(const QString& id) {
    for (const Installed& i : *installed()) {
        if (i.token.id.compare(id, Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    return std::nullopt;
}

} // namespace

QList<VoiceToken> installedVoices() {
    QList<VoiceToken> voices;
    for (const Installed& i : *installed()) {
        voices.append(i.token);
    }
    return voices;
}

std::optional<VoiceToken> findVoiceByName(const QString& name) {
    for (const Installed& i : *installed()) {
        if (i.token.name == name) {
            return i.token;
        }
    }
    return std::nullopt;
}

std::optional<VoiceToken> findVoiceById(const QString& id) {
    const auto i = installedWithId(id);
    return i ? std::optional(i->token) : std::nullopt;
}

QString engineLanguage(const VoiceToken& voice) {
    const auto i = installedWithId(voice.id);
    return i ? i->key : QString();
}

int voiceSampleRate(const VoiceToken& voice) {
    const auto i = installedWithId(voice.id);
    // 0 when the id is not in the current table.
    return i ? i->engine->sampleRate(i->key) : 0;
}

Status synthesize(const VoiceToken& voice, int rate, const QString& text, const SampleSink& sink) {
    const auto i = installedWithId(voice.id);
    if (!i) {
        return Failure{QStringLiteral("Voice not installed: %1").arg(voice.name)};
    }
    return i->engine->synthesize(i->key, rate, text, sink);
}

void warmUpVoices(const QStringList& names) {
    // On Qt's shared pool, which the program waits for at its end, so the
    // loading never outlives what it uses.
    QThreadPool::globalInstance()->start([names] {
        for (const QString& name : names) {
            for (const Installed& i : *installed()) {
                if (i.token.name == name) {
                    i.engine->warmUp(i.key);
                }
            }
        }
    });
}

QStringList rankVoices(const QList<VoiceToken>& voices, bool chinese) {
    auto named = [&voices](auto&& chosen) {
        QStringList names;
        for (const VoiceToken& v : voices) {
            // The token is the last backslash-separated part of the id, such as "Flite-rms".
            if (chosen(v.id.section(QLatin1Char('\\'), -1), v.language)) {
                names << v.name;
            }
        }
        return names;
    };
    if (chinese) {
        // A Chinese command voice before espeak-ng's Mandarin.
        return named([](const QString& token, const QString& language) {
                   return language == QLatin1String("804") &&
                          token.startsWith(QLatin1String("Command-"));
               }) +
               named([](const QString&, const QString& language) {
                   return language == QLatin1String("804");
               });
    }
    // The English voices a listener follows best first: festival's HTS
    // voices, flite's rms, kal16, awb and slt, then espeak-ng.
    QStringList ranked = named([](const QString& token, const QString&) {
        return token.startsWith(QLatin1String("Festival-")) &&
               token.endsWith(QLatin1String("_hts"), Qt::CaseInsensitive);
    });
    // One pass per key keeps the order rms, kal16, awb, slt whatever the order of the given list.
    for (const char* key : {"rms", "kal16", "awb", "slt"}) {
        ranked += named([key](const QString& token, const QString&) {
            return token == QLatin1String("Flite-") + QLatin1String(key);
        });
    }
    ranked += named([](const QString& token, const QString&) {
        return token.startsWith(QLatin1String("eSpeak-en-"));
    });
    return ranked;
}

QStringList preferredVoiceNames(bool chinese) {
    return rankVoices(installedVoices(), chinese);
}

UserDefaults readUserDefaults(const Registry& registry) {
    UserDefaults defaults;
    const auto id =
        registry.readText(QString::fromUtf8(kVoicesKey), QStringLiteral("DefaultTokenId"));
    // A missing or uninstalled default id falls back to the first installed voice, English first;
    // with none installed the voice stays default-constructed.
    if (const auto voice = id ? findVoiceById(*id) : std::nullopt) {
        defaults.voice = *voice;
    } else if (const QList<VoiceToken> voices = installedVoices(); !voices.isEmpty()) {
        defaults.voice = voices.first();
    }
    const auto rate =
        registry.readDword(QString::fromUtf8(kVoicesKey), QStringLiteral("DefaultTTSRate"));
    // The dword is read as signed, so 0xFFFFFFFD gives -3; values outside -10..10 are clamped.
    defaults.rate = rate ? std::clamp(qint32(*rate), -10, 10) : 0;
    return defaults;
}

Status writeDefaultTokenId(Registry& registry, const QString& tokenId) {
    return registry.writeText(QString::fromUtf8(kVoicesKey), QStringLiteral("DefaultTokenId"),
                              tokenId);
}

Status writeDefaultRate(Registry& registry, int rate) {
    // A negative rate is stored as its two's-complement dword, which readUserDefaults reads back
    // as the same number.
    return registry.writeDword(QString::fromUtf8(kVoicesKey), QStringLiteral("DefaultTTSRate"),
                               quint32(qint32(rate)));
}

} // namespace speech
