#include "platform/speech/fliteengine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <mutex>
#include <vector>

extern "C" {
#include <flite/flite.h>

cst_voice* register_cmu_us_rms(const char* voxdir);
cst_voice* register_cmu_us_kal16(const char* voxdir);
cst_voice* register_cmu_us_awb(const char* voxdir);
cst_voice* register_cmu_us_slt(const char* voxdir);
cst_voice* register_cmu_us_kal(const char* voxdir);
void usenglish_init(cst_voice* v);
cst_lexicon* cmu_lex_init(void);

// Where each built-in voice keeps itself once registered: registering again
// returns the same voice unless this is cleared.
extern cst_voice* cmu_us_rms_cg;
extern cst_voice* cmu_us_kal16_diphone;
extern cst_voice* cmu_us_awb_cg;
extern cst_voice* cmu_us_slt_cg;
extern cst_voice* cmu_us_kal_diphone;
}

namespace speech {

namespace {

struct BuiltIn {
    const char* key;
    const char* description;
    const char* language;
    cst_voice* (*reg)(const char*);
    cst_voice** registered;
};

// In the order of how well a listener follows them.
constexpr BuiltIn kBuiltIns[] = {
    {"rms", "English, US male", "409", register_cmu_us_rms, &cmu_us_rms_cg},
    {"kal16", "English, US male", "409", register_cmu_us_kal16, &cmu_us_kal16_diphone},
    {"awb", "English, Scottish male", "809", register_cmu_us_awb, &cmu_us_awb_cg},
    {"slt", "English, US female", "409", register_cmu_us_slt, &cmu_us_slt_cg},
    {"kal", "English, US male, 8 kHz", "409", register_cmu_us_kal, &cmu_us_kal_diphone},
};

const QString kVoxPrefix = QStringLiteral("file:");

// A voice lent to one caller, given back when the caller is done.
struct Lent {
    cst_voice* voice = nullptr;
    float ownStretch = 1; // the voice's own duration_stretch: its speed at rate 0
};

class FliteEngine final : public Engine {
  public:
    void setVoiceFolders(const QStringList& folders) override {
        std::lock_guard lock(mutex_);
        folders_ = folders;
    }

    QList<EngineVoice> voices() override {
        QList<EngineVoice> list;
        for (const BuiltIn& b : kBuiltIns) {
            list.append({QStringLiteral("Flite %1 (%2)")
                             .arg(QLatin1String(b.key), QLatin1String(b.description)),
                         QStringLiteral("Flite-") + QLatin1String(b.key), QLatin1String(b.language),
                         QLatin1String(b.key)});
        }
        QStringList bases;
        const QStringList folders = [this] {
            std::lock_guard lock(mutex_);
            return folders_;
        }();
        for (const QString& folder : folders) {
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
        {
            std::lock_guard lock(mutex_);
            if (const auto it = rates_.constFind(key); it != rates_.constEnd()) {
                return it.value();
            }
        }
        // The rate is a property of the voice's units; a short word asks for
        // it. A voice that cannot be loaded is asked again next time.
        const Lent lent = take(key);
        cst_wave* w = lent.voice ? flite_text_to_wave("a", lent.voice) : nullptr;
        const int rate = w ? w->sample_rate : 0;
        delete_wave(w);
        give(key, lent);
        std::lock_guard lock(mutex_);
        if (rate > 0) {
            rates_.insert(key, rate);
        }
        return rate;
    }

    Status synthesize(const QString& key, int rate, const QString& text,
                      const SampleSink& sink) override {
        const Lent lent = take(key);
        if (!lent.voice) {
            return Failure{QStringLiteral("The flite voice %1 could not be loaded").arg(key)};
        }
        flite_feat_set_float(lent.voice->features, "duration_stretch",
                             float(lent.ownStretch / speedOfRate(rate)));
        cst_wave* w = flite_text_to_wave(text.toUtf8().constData(), lent.voice);
        give(key, lent);
        if (!w) {
            return Failure{QStringLiteral("The flite voice %1 failed to speak").arg(key)};
        }
        sink(w->samples, size_t(std::max(0, w->num_samples)));
        delete_wave(w);
        return Status::success();
    }

  private:
    // A copy of the voice no other caller uses; null when it cannot be loaded.
    Lent take(const QString& key) {
        std::lock_guard lock(mutex_);
        std::vector<Lent>& free = free_[key];
        if (!free.empty()) {
            const Lent lent = free.back();
            free.pop_back();
            return lent;
        }
        static const bool started = [] {
            flite_init();
            flite_add_lang("eng", usenglish_init, cmu_lex_init);
            flite_add_lang("usenglish", usenglish_init, cmu_lex_init);
            return true;
        }();
        Q_UNUSED(started);
        Lent lent;
        if (key.startsWith(kVoxPrefix)) {
            lent.voice =
                flite_voice_load(QFile::encodeName(key.mid(kVoxPrefix.size())).constData());
        }
        for (const BuiltIn& b : kBuiltIns) {
            if (key == QLatin1String(b.key)) {
                *b.registered = nullptr; // a new copy, not the one lent out
                lent.voice = b.reg(nullptr);
            }
        }
        if (lent.voice) {
            lent.ownStretch = flite_get_param_float(lent.voice->features, "duration_stretch", 1);
        }
        return lent;
    }

    void give(const QString& key, const Lent& lent) {
        if (lent.voice) {
            std::lock_guard lock(mutex_);
            free_[key].push_back(lent);
        }
    }

    std::mutex mutex_;
    QStringList folders_;
    QHash<QString, std::vector<Lent>> free_; // loaded once, kept for the process
    QHash<QString, int> rates_;
};

} // namespace

Engine& fliteEngine() {
    static FliteEngine* engine = new FliteEngine; // lives as long as the process
    return *engine;
}

} // namespace speech
