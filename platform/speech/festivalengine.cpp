#include "platform/speech/festivalengine.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <sndfile.h>
#include <thread>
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

// The text as a festival string: backslashes and quotes escaped, control
// characters made spaces, so that no text can end the string.
QByteArray schemeString(const QString& text) {
    QByteArray out = "\"";
    for (const char c : text.toUtf8()) {
        if (c == '\\' || c == '"') {
            out += '\\';
        }
        out += (static_cast<unsigned char>(c) < 0x20) ? ' ' : c;
    }
    return out + '"';
}

struct Rendering {
    Status status;
    int sampleRate = 0;
    std::vector<qint16> samples;
};

// One festival process for the program, started on first use and driven
// through its standard input from a thread of its own. A process that dies
// (festival crashes on some texts) is started again for the next text.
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
        // The rate is a property of the voice; a short word asks for it.
        const Rendering r = render(key, 0, QStringLiteral("a"));
        std::lock_guard lock(mutex_);
        rates_.insert(key, r.status ? r.sampleRate : 0);
        return rates_.value(key);
    }

    Status synthesize(const QString& key, int rate, const QString& text,
                      const SampleSink& sink) override {
        // Festival's diphone voices crash on a text without a word.
        if (std::none_of(text.begin(), text.end(), [](QChar c) { return c.isLetterOrNumber(); })) {
            return Status::success();
        }
        const Rendering r = render(key, rate, text);
        if (r.status && !r.samples.empty()) {
            sink(r.samples.data(), r.samples.size());
        }
        return r.status;
    }

  private:
    struct Job {
        QString key;
        int rate = 0;
        QString text;
        Rendering result;
        bool done = false;
    };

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

    // Hands the text to festival's thread and waits for its samples.
    Rendering render(const QString& key, int rate, const QString& text) {
        Job job{key, rate, text, {}, false};
        std::unique_lock lock(mutex_);
        if (!thread_.joinable()) {
            thread_ = std::thread([this] { serve(); });
        }
        jobs_.push_back(&job);
        wake_.notify_all();
        wake_.wait(lock, [&job] { return job.done; });
        return std::move(job.result);
    }

    void serve() {
        QTemporaryDir work;
        QProcess festival;
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return !jobs_.empty(); });
            Job* job = jobs_.front();
            jobs_.pop_front();
            lock.unlock();
            job->result = work.isValid()
                              ? speak(festival, work, *job)
                              : Rendering{Failure{QStringLiteral("No work folder for festival: ") +
                                                  work.errorString()},
                                          0,
                                          {}};
            lock.lock();
            job->done = true;
            wake_.notify_all();
        }
    }

    // On festival's thread: the job's text through the process into a WAV.
    Rendering speak(QProcess& festival, const QTemporaryDir& work, const Job& job) {
        Rendering r;
        const QString who = QStringLiteral("The festival voice %1").arg(job.key);
        if (festival.state() != QProcess::Running) {
            festival.setProgram(QStandardPaths::findExecutable(QStringLiteral("festival")));
            festival.setArguments({});
            festival.setStandardOutputFile(QProcess::nullDevice());
            festival.setReadChannel(QProcess::StandardError);
            festival.start();
            if (!festival.waitForStarted()) {
                r.status = Failure{who + QStringLiteral(": festival did not start: ") +
                                   festival.errorString()};
                return r;
            }
        }
        const QString wav = work.filePath(QStringLiteral("%1.wav").arg(++count_));
        const QByteArray done = "LEXIPHON-DONE-" + QByteArray::number(count_);
        const double speed = speedOfRate(job.rate);
        // One expression: a voice that cannot be selected stops the rest.
        const QByteArray command =
            "(begin (voice_" + job.key.toLatin1() + ") (Parameter.set 'Duration_Stretch " +
            QByteArray::number(1.0 / speed, 'f', 4) + ") (if (symbol-bound? '" +
            job.key.toLatin1() + "::hts_engine_params) (set! hts_engine_params (append " +
            job.key.toLatin1() + "::hts_engine_params (list (list \"-r\" " +
            QByteArray::number(speed, 'f', 4) + "))))) (utt.save.wave (utt.synth (Utterance Text " +
            schemeString(job.text) + ")) " + schemeString(wav) + " 'riff))\n(format stderr \"" +
            done + "\\n\")\n";
        // The mark comes on the error output, which festival does not hold
        // back; what comes before it are festival's complaints.
        festival.write(command);
        QByteArray said;
        while (!said.contains(done)) {
            if (!festival.waitForReadyRead(kTimeoutMs)) {
                festival.kill();
                festival.waitForFinished();
                r.status = Failure{who + QStringLiteral(" gave no answer: ") +
                                   QString::fromLocal8Bit(said).trimmed()};
                return r;
            }
            said += festival.readAllStandardError();
        }
        const QString errors = QString::fromLocal8Bit(said.left(said.indexOf(done))).trimmed();
        r = readWav(wav);
        QFile::remove(wav);
        if (!r.status) {
            r.status = Failure{who + QStringLiteral(" failed to speak: ") +
                               (errors.isEmpty() ? r.status.error() : errors)};
        }
        return r;
    }

    static Rendering readWav(const QString& path) {
        Rendering r;
        SF_INFO info{};
        SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
        if (!file) {
            r.status = Failure{QString::fromUtf8(sf_strerror(nullptr))};
            return r;
        }
        std::vector<qint16> frames(size_t(info.frames) * size_t(std::max(1, info.channels)));
        const sf_count_t read = sf_readf_short(file, frames.data(), info.frames);
        sf_close(file);
        r.sampleRate = info.samplerate;
        for (sf_count_t i = 0; i < read; ++i) {
            r.samples.push_back(frames[size_t(i) * size_t(std::max(1, info.channels))]);
        }
        return r;
    }

    static constexpr int kTimeoutMs = 60000;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job*> jobs_;
    std::thread thread_;
    QHash<QString, int> rates_;
    quint64 count_ = 0; // festival's thread only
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

Engine& festivalEngine() {
    static FestivalEngine* engine = new FestivalEngine; // lives as long as the process
    return *engine;
}

} // namespace speech
