#include "platform/speech/festivalengine.h"

#include "platform/speech/festivalprocess.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QStandardPaths>
#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace speech {

namespace {

// Where the Debian package keeps festival's library and its voices.
const QString kLibraryFolder = QStringLiteral("/usr/share/festival");

// Speakers whose voice and accent are known; others are described by their
// language folder alone.
struct Speaker {
    const char* name;
    const char* description;
    const char* language;
};
constexpr Speaker kSpeakers[] = {
    {"slt", "English, US female", "409"},     {"clb", "English, US female", "409"},
    {"bdl", "English, US male", "409"},       {"rms", "English, US male", "409"},
    {"kal", "English, US male", "409"},       {"ked", "English, US male", "409"},
    {"jmk", "English, Canadian male", "409"}, {"awb", "English, Scottish male", "809"},
    {"rab", "English, British male", "809"},
};

const Speaker* speakerOf(const QString& key) {
    const QStringList parts = key.split(QLatin1Char('_'));
    for (const Speaker& s : kSpeakers) {
        if (parts.contains(QLatin1String(s.name))) {
            return &s;
        }
    }
    return nullptr;
}

// The longest piece festival is given at once: its time grows faster than
// the text, and long texts once made it give up.
constexpr qsizetype kPieceChars = 250;

// A text with something to say: festival's diphone voices crash on a text
// without a word.
bool hasWords(const QString& text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetterOrNumber(); });
}

std::atomic<int> g_timeoutSeconds{60};

// festival processes, each used by one caller at a time: two callers speak at
// once, each in its own process. A process that is free is kept (its voices
// stay loaded) for the next caller.
class FestivalEngine final : public Engine {
  public:
    QList<EngineVoice> voices() override {
        static const QList<EngineVoice> installed = scanVoices();
        return QStandardPaths::findExecutable(QStringLiteral("festival")).isEmpty()
                   ? QList<EngineVoice>{}
                   : installed;
    }

    int sampleRate(const QString& key) override {
        {
            std::lock_guard lock(mutex_);
            if (const auto it = rates_.constFind(key); it != rates_.constEnd()) {
                return it.value();
            }
        }
        // The rate is a property of the voice; a short word asks for it. A
        // failure is not kept: the next text tries again.
        int rate = 0;
        const Status spoken = speak(key, 0, QStringLiteral("a"), [&rate](int r, const auto&) {
            rate = r;
            return true;
        });
        std::lock_guard lock(mutex_);
        if (spoken && rate > 0) {
            rates_.insert(key, rate);
        }
        return rate;
    }

    Status synthesize(const QString& key, int rate, const QString& text,
                      const SampleSink& sink) override {
        return speak(key, rate, text, [&sink](int, const std::vector<qint16>& samples) {
            return samples.empty() || sink(samples.data(), samples.size());
        });
    }

  private:
    using Pieces = std::function<bool(int sampleRate, const std::vector<qint16>& samples)>;

    // The text piece by piece through a free process; a process found dead
    // (killed, crashed) is started again and given the piece once more.
    Status speak(const QString& key, int rate, const QString& text, const Pieces& out) {
        const QString who = QStringLiteral("The festival voice %1").arg(key);
        std::unique_ptr<FestivalProcess> festival = take();
        const double speed = speedOfRate(rate);
        Status status = Status::success();
        for (const QString& piece : textPieces(text, kPieceChars)) {
            if (!hasWords(piece)) {
                continue;
            }
            auto said = festival->speak(key, 1.0 / speed, speed, piece, g_timeoutSeconds);
            if (!said && festival->died() && !festival->timedOut()) {
                said = festival->speak(key, 1.0 / speed, speed, piece, g_timeoutSeconds);
            }
            if (!said) {
                status = Failure{who + QStringLiteral(" gave no answer: ") + said.error()};
                break;
            }
            if (!out(said->sampleRate, said->samples)) {
                break;
            }
        }
        give(std::move(festival));
        return status;
    }

    std::unique_ptr<FestivalProcess> take() {
        std::lock_guard lock(mutex_);
        if (idle_.empty()) {
            return std::make_unique<FestivalProcess>();
        }
        auto festival = std::move(idle_.back());
        idle_.pop_back();
        return festival;
    }

    void give(std::unique_ptr<FestivalProcess> festival) {
        if (!festival->running()) {
            return; // the next caller starts a new one
        }
        std::lock_guard lock(mutex_);
        idle_.push_back(std::move(festival));
    }

    static QList<EngineVoice> scanVoices() {
        QList<EngineVoice> list;
        if (!QFileInfo::exists(kLibraryFolder + QStringLiteral("/init.scm"))) {
            return list;
        }
        // Only names festival can take as a symbol become voices: a folder
        // name is put into a festival command.
        static const QRegularExpression symbol(QStringLiteral("^[A-Za-z0-9_]+$"));
        const QDir root(kLibraryFolder + QStringLiteral("/voices"));
        for (const QString& language : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            const QDir folder(root.filePath(language));
            for (const QString& key : folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
                const QString definition = folder.filePath(key) + QStringLiteral("/festvox/") +
                                           key + QStringLiteral(".scm");
                if (!symbol.match(key).hasMatch() || !QFileInfo::exists(definition)) {
                    continue;
                }
                const Speaker* s = speakerOf(key);
                list.append(
                    {QStringLiteral("Festival %1 (%2)")
                         .arg(festivalVoiceLabel(key), festivalVoiceDescription(key, language)),
                     QStringLiteral("Festival-") + key,
                     s ? QLatin1String(s->language) : QStringLiteral("409"), key});
            }
        }
        // HTS voices first: they are the clearest.
        std::stable_sort(list.begin(), list.end(), [](const EngineVoice& a, const EngineVoice& b) {
            return a.key.endsWith(QLatin1String("_hts")) && !b.key.endsWith(QLatin1String("_hts"));
        });
        return list;
    }

    std::mutex mutex_;
    std::vector<std::unique_ptr<FestivalProcess>> idle_;
    QHash<QString, int> rates_;
};

} // namespace

QString festivalVoiceLabel(const QString& key) {
    QStringList parts = key.split(QLatin1Char('_'), Qt::SkipEmptyParts);
    const Speaker* s = speakerOf(key);
    QString label = s ? QLatin1String(s->name) : parts.value(0);
    if (parts.endsWith(QStringLiteral("hts"))) {
        label += QStringLiteral(" HTS");
    } else if (parts.endsWith(QStringLiteral("diphone"))) {
        label += QStringLiteral(" diphone");
    } else if (parts.endsWith(QStringLiteral("clunits"))) {
        label += QStringLiteral(" clunits");
    }
    return label;
}

QString festivalVoiceDescription(const QString& key, const QString& languageFolder) {
    if (const Speaker* s = speakerOf(key)) {
        return QLatin1String(s->description);
    }
    if (languageFolder == QLatin1String("us")) {
        return QStringLiteral("English, US");
    }
    return QStringLiteral("English");
}

void setFestivalTimeout(int seconds) {
    g_timeoutSeconds = std::max(1, seconds);
}

Engine& festivalEngine() {
    static FestivalEngine* engine = new FestivalEngine; // lives as long as the process
    return *engine;
}

} // namespace speech
