#include "platform/speech/commandvoice.h"

#include "platform/speech/audioformat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <mutex>
#include <sndfile.h>

namespace speech {

namespace {

Result<int> positiveNumber(const QString& value, const QString& what) {
    bool ok = false;
    const int n = value.toInt(&ok);
    if (!ok || n <= 0) {
        return Failure{QStringLiteral("%1 is not a positive number: %2").arg(what, value)};
    }
    return n;
}

// The program of the command: relative paths from the voice file's folder,
// bare names from PATH; empty when it is not there.
QString programOf(const CommandVoice& voice) {
    const QString program = voice.command.value(0);
    if (!program.contains(QLatin1Char('/'))) {
        return QStandardPaths::findExecutable(program);
    }
    const QString path = QFileInfo(voice.file).dir().absoluteFilePath(program);
    return QFileInfo(path).isExecutable() ? path : QString();
}

QStringList argumentsOf(const CommandVoice& voice, const QString& wav, const QString& textFile,
                        int rate) {
    const double speed = speedOfRate(rate);
    QStringList args = voice.command.mid(1);
    for (QString& a : args) {
        a.replace(QLatin1String("{wav}"), wav)
            .replace(QLatin1String("{text}"), textFile)
            .replace(QLatin1String("{speed}"), QString::number(speed, 'f', 4))
            .replace(QLatin1String("{stretch}"), QString::number(1.0 / speed, 'f', 4));
    }
    return args;
}

// The WAV's samples, mixed down to mono and brought to the rate.
Result<std::vector<qint16>> readWav(const QString& path, int rate) {
    SF_INFO info{};
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!file) {
        return Failure{QString::fromUtf8(sf_strerror(nullptr))};
    }
    std::vector<qint16> frames(size_t(info.frames) * size_t(info.channels));
    const sf_count_t read = sf_readf_short(file, frames.data(), info.frames);
    sf_close(file);
    Pcm pcm{info.samplerate, {}};
    pcm.samples.reserve(size_t(read));
    for (sf_count_t i = 0; i < read; ++i) {
        int sum = 0;
        for (int c = 0; c < info.channels; ++c) {
            sum += frames[size_t(i) * size_t(info.channels) + size_t(c)];
        }
        pcm.samples.push_back(qint16(sum / info.channels));
    }
    if (pcm.sampleRate == rate || pcm.samples.empty()) {
        return std::move(pcm.samples);
    }
    const QByteArray bytes = convertPcm(pcm, WaveFormat{rate, 16, 1});
    std::vector<qint16> samples(size_t(bytes.size()) / 2);
    std::memcpy(samples.data(), bytes.constData(), samples.size() * 2);
    return samples;
}

class CommandEngine final : public Engine {
  public:
    explicit CommandEngine(QStringList folders) : folders_(std::move(folders)) {}

    QList<EngineVoice> voices() override {
        QList<EngineVoice> list;
        for (const CommandVoice& v : current()) {
            list.append({v.name, QStringLiteral("Command-") + QFileInfo(v.file).completeBaseName(),
                         v.language, v.name});
        }
        return list;
    }

    int sampleRate(const QString& key) override {
        const auto voice = find(key);
        return voice ? voice->sampleRate : 0;
    }

    Status synthesize(const QString& key, int rate, const QString& text,
                      const SampleSink& sink) override {
        const auto voice = find(key);
        if (!voice) {
            return Failure{QStringLiteral("The command voice %1 is gone").arg(key)};
        }
        std::lock_guard lock(speaking_);
        const auto samples = runCommandVoice(*voice, rate, text);
        if (!samples) {
            return Failure{samples.error()};
        }
        if (!samples->empty()) {
            sink(samples->data(), samples->size());
        }
        return Status::success();
    }

  private:
    std::optional<CommandVoice> find(const QString& name) {
        for (const CommandVoice& v : current()) {
            if (v.name == name) {
                return v;
            }
        }
        return std::nullopt;
    }

    // The voices as the folders hold them now; read again when a folder's
    // listing or a file's time changes.
    QList<CommandVoice> current() {
        QStringList stamp;
        for (const QString& folder : folders_) {
            const QFileInfoList files = QDir(folder).entryInfoList(
                {QStringLiteral("*") + QLatin1String(kCommandVoiceSuffix)}, QDir::Files,
                QDir::Name);
            for (const QFileInfo& f : files) {
                stamp << f.absoluteFilePath() +
                             QString::number(f.lastModified().toMSecsSinceEpoch()) +
                             QString::number(f.size());
            }
        }
        std::lock_guard lock(reading_);
        if (stamp != stamp_ || !read_) {
            voices_ = readCommandVoices(folders_).voices;
            stamp_ = stamp;
            read_ = true;
        }
        return voices_;
    }

    QStringList folders_;
    std::mutex reading_;
    QStringList stamp_;
    bool read_ = false;
    QList<CommandVoice> voices_;
    std::mutex speaking_;
};

} // namespace

Result<CommandVoice> parseCommandVoice(const QString& text, const QString& file) {
    CommandVoice v;
    v.file = file;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = lines.at(i).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) {
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0) {
            return Failure{QStringLiteral("line %1 is not NAME=VALUE: %2").arg(i + 1).arg(line)};
        }
        const QString key = line.left(eq).trimmed().toLower();
        const QString value = line.mid(eq + 1).trimmed();
        if (key == QLatin1String("name")) {
            v.name = value;
        } else if (key == QLatin1String("language")) {
            v.language = value;
        } else if (key == QLatin1String("samplerate")) {
            const auto n = positiveNumber(value, QStringLiteral("SampleRate"));
            if (!n) {
                return Failure{QStringLiteral("line %1: %2").arg(i + 1).arg(n.error())};
            }
            v.sampleRate = *n;
        } else if (key == QLatin1String("timeout")) {
            const auto n = positiveNumber(value, QStringLiteral("Timeout"));
            if (!n) {
                return Failure{QStringLiteral("line %1: %2").arg(i + 1).arg(n.error())};
            }
            v.timeoutSeconds = *n;
        } else if (key == QLatin1String("command")) {
            v.command = QProcess::splitCommand(value);
        }
    }
    const std::pair<bool, const char*> required[] = {{v.name.isEmpty(), "Name"},
                                                     {v.language.isEmpty(), "Language"},
                                                     {v.sampleRate == 0, "SampleRate"},
                                                     {v.command.isEmpty(), "Command"}};
    for (const auto& [missing, what] : required) {
        if (missing) {
            return Failure{QStringLiteral("no %1 line").arg(QLatin1String(what))};
        }
    }
    if (!v.command.mid(1).join(QLatin1Char(' ')).contains(QLatin1String("{wav}"))) {
        return Failure{QStringLiteral("the command has no {wav} for the WAV it writes")};
    }
    return v;
}

Result<std::vector<qint16>> runCommandVoice(const CommandVoice& voice, int rate,
                                            const QString& text) {
    const QString who = QStringLiteral("The command voice \"%1\"").arg(voice.name);
    const QString program = programOf(voice);
    if (program.isEmpty()) {
        return Failure{
            QStringLiteral("%1: its program %2 was not found").arg(who, voice.command.value(0))};
    }
    QTemporaryDir work;
    if (!work.isValid()) {
        return Failure{QStringLiteral("%1: no work folder: %2").arg(who, work.errorString())};
    }
    const QString wav = work.filePath(QStringLiteral("out.wav"));
    const QString textFile = work.filePath(QStringLiteral("text.txt"));
    const bool textInFile =
        voice.command.mid(1).join(QLatin1Char(' ')).contains(QLatin1String("{text}"));
    if (textInFile) {
        QFile f(textFile);
        if (!f.open(QIODevice::WriteOnly) || f.write(text.toUtf8()) < 0 || !f.flush()) {
            return Failure{
                QStringLiteral("%1: cannot write %2: %3").arg(who, textFile, f.errorString())};
        }
    }
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, argumentsOf(voice, wav, textFile, rate));
    if (!process.waitForStarted()) {
        return Failure{
            QStringLiteral("%1: %2 did not start: %3").arg(who, program, process.errorString())};
    }
    if (!textInFile) {
        process.write(text.toUtf8());
    }
    process.closeWriteChannel();
    if (!process.waitForFinished(voice.timeoutSeconds * 1000)) {
        process.kill();
        process.waitForFinished();
        return Failure{QStringLiteral("%1 took longer than %2 s and was stopped")
                           .arg(who)
                           .arg(voice.timeoutSeconds)};
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        return Failure{
            QStringLiteral("%1: %2 failed (exit status %3)")
                .arg(who, program)
                .arg(process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1)};
    }
    if (!QFileInfo::exists(wav)) {
        return Failure{QStringLiteral("%1 wrote no WAV").arg(who)};
    }
    auto samples = readWav(wav, voice.sampleRate);
    if (!samples) {
        return Failure{
            QStringLiteral("%1 wrote a WAV that cannot be read: %2").arg(who, samples.error())};
    }
    return samples;
}

CommandVoices readCommandVoices(const QStringList& folders) {
    CommandVoices found;
    for (const QString& folder : folders) {
        const QFileInfoList files = QDir(folder).entryInfoList(
            {QStringLiteral("*") + QLatin1String(kCommandVoiceSuffix)}, QDir::Files, QDir::Name);
        for (const QFileInfo& f : files) {
            QFile file(f.absoluteFilePath());
            if (!file.open(QIODevice::ReadOnly)) {
                found.problems << QStringLiteral("%1: %2").arg(f.absoluteFilePath(),
                                                               file.errorString());
                continue;
            }
            const auto voice =
                parseCommandVoice(QString::fromUtf8(file.readAll()), f.absoluteFilePath());
            if (!voice) {
                found.problems << QStringLiteral("%1: %2").arg(f.absoluteFilePath(), voice.error());
                continue;
            }
            const bool taken =
                std::any_of(found.voices.begin(), found.voices.end(),
                            [&voice](const CommandVoice& v) { return v.name == voice->name; });
            if (!taken) {
                found.voices.append(*voice);
            }
        }
    }
    return found;
}

Engine& commandEngine(const QStringList& voiceFolders) {
    static CommandEngine* engine = new CommandEngine(voiceFolders); // lives as long as the process
    return *engine;
}

} // namespace speech
