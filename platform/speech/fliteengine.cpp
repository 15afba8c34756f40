#include "platform/speech/fliteengine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <mutex>

extern "C" {
#include <flite/flite.h>

cst_voice* register_cmu_us_rms(const char* voxdir);
cst_voice* register_cmu_us_kal16(const char* voxdir);
cst_voice* register_cmu_us_awb(const char* voxdir);
cst_voice* register_cmu_us_slt(const char* voxdir);
cst_voice* register_cmu_us_kal(const char* voxdir);
void usenglish_init(cst_voice* v);
cst_lexicon* cmu_lex_init(void);
}

namespace speech {

namespace {

struct BuiltIn {
    const char* key;
    const char* description;
    const char* language;
    cst_voice* (*reg)(const char*);
};

// In the order of how well a listener follows them.
constexpr BuiltIn kBuiltIns[] = {
    {"rms", "English, US male", "409", register_cmu_us_rms},
    {"kal16", "English, US male", "409", register_cmu_us_kal16},
    {"awb", "English, Scottish male", "809", register_cmu_us_awb},
    {"slt", "English, US female", "409", register_cmu_us_slt},
    {"kal", "English, US male, 8 kHz", "409", register_cmu_us_kal},
};

const QString kVoxPrefix = QStringLiteral("file:");

class FliteEngine final : public Engine {
  public:
    explicit FliteEngine(QStringList folders) : folders_(std::move(folders)) {}

    QList<EngineVoice> voices() override {
        QList<EngineVoice> list;
        for (const BuiltIn& b : kBuiltIns) {
            list.append({QStringLiteral("Flite %1 (%2)")
                             .arg(QLatin1String(b.key), QLatin1String(b.description)),
                         QStringLiteral("Flite-") + QLatin1String(b.key), QLatin1String(b.language),
                         QLatin1String(b.key)});
        }
        QStringList bases;
        for (const QString& folder : folders_) {
            const QFileInfoList files =
                QDir(folder).entryInfoList({QStringLiteral("*.flitevox")}, QDir::Files, QDir::Name);
            for (const QFileInfo& f : files) {
                const QString base = f.completeBaseName();
                if (bases.contains(base)) {
                    continue; // the first folder's file wins
                }
                bases.append(base);
                list.append({QStringLiteral("Flite %1 (English)").arg(base),
                             QStringLiteral("Flite-") + base, QStringLiteral("409"),
                             kVoxPrefix + f.absoluteFilePath()});
            }
        }
        return list;
    }

    int sampleRate(const QString& key) override {
        std::lock_guard lock(mutex_);
        if (const auto it = rates_.constFind(key); it != rates_.constEnd()) {
            return it.value();
        }
        cst_voice* voice = loaded(key);
        // The rate is a property of the voice's units; a short word asks for it.
        cst_wave* w = voice ? flite_text_to_wave("a", voice) : nullptr;
        const int rate = w ? w->sample_rate : 0;
        delete_wave(w);
        rates_.insert(key, rate);
        return rate;
    }

    Status synthesize(const QString& key, int rate, const QString& text,
                      const SampleSink& sink) override {
        std::lock_guard lock(mutex_);
        cst_voice* voice = loaded(key);
        if (!voice) {
            return Failure{QStringLiteral("The flite voice %1 could not be loaded").arg(key)};
        }
        flite_feat_set_float(voice->features, "duration_stretch", float(1.0 / speedOfRate(rate)));
        cst_wave* w = flite_text_to_wave(text.toUtf8().constData(), voice);
        if (!w) {
            return Failure{QStringLiteral("The flite voice %1 failed to speak").arg(key)};
        }
        sink(w->samples, size_t(std::max(0, w->num_samples)));
        delete_wave(w);
        return Status::success();
    }

  private:
    // With the lock held; null when the voice cannot be loaded.
    cst_voice* loaded(const QString& key) {
        if (const auto it = voices_.constFind(key); it != voices_.constEnd()) {
            return it.value();
        }
        static const bool started = [] {
            flite_init();
            flite_add_lang("eng", usenglish_init, cmu_lex_init);
            flite_add_lang("usenglish", usenglish_init, cmu_lex_init);
            return true;
        }();
        Q_UNUSED(started);
        cst_voice* voice = nullptr;
        if (key.startsWith(kVoxPrefix)) {
            voice = flite_voice_load(QFile::encodeName(key.mid(kVoxPrefix.size())).constData());
        } else {
            for (const BuiltIn& b : kBuiltIns) {
                if (key == QLatin1String(b.key)) {
                    voice = b.reg(nullptr);
                }
            }
        }
        voices_.insert(key, voice);
        return voice;
    }

    QStringList folders_;
    std::mutex mutex_;
    QHash<QString, cst_voice*> voices_; // loaded once, kept for the process
    QHash<QString, int> rates_;
};

} // namespace

Engine& fliteEngine(const QStringList& voiceFolders) {
    static FliteEngine* engine = new FliteEngine(voiceFolders); // lives as long as the process
    return *engine;
}

} // namespace speech
