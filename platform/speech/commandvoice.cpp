/*
 * Reads command voices from voice files and runs them. readCommandVoices scans each folder's voice
 * files, parses each one with parseCommandVoice, and skips files that untrusted flags or whose
 * name an earlier file already took. CommandEngine keeps the latest scan under its mutex,
 * replacing it on each voices() call, and synthesize looks up a voice by name in that scan.
 * runCommandVoice writes the text to a file in a temporary folder and fills the placeholders in
 * the command's arguments. It runs the program through ChildProcess with that file as standard
 * input, then reads back the WAV as mono samples at the voice's rate.
 */
#include "platform/speech/commandvoice.h"

#include "platform/speech/audioformat.h"
#include "platform/speech/childprocess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

namespace speech {

namespace {

// Accepts what QString::toInt reads as an int above zero; "0", "-5", "abc" or a number beyond int
// fail, with the given label in the message.
Result<int> positiveNumber(const QString& value, const QString& what) {
    bool ok = false;
    const int n = value.toInt(&ok);
    if (!ok || n <= 0) {
        return Failure{QStringLiteral("%1 is not a positive number: %2").arg(what, value)};
    }
    return n;
}

// Seconds, a number too large for the clock taken as the longest wait.
Result<int> timeoutOf(const QString& value) {
    // An optional plus, leading zeros, then a non-zero digit: "+007" matches and gives 7, while
    // "0" does not match.
    static const QRegularExpression digits(QStringLiteral("^\\+?0*[1-9][0-9]*$"));
    if (!digits.match(value).hasMatch()) {
        // Other forms Qt reads as a number (blanks around it, or a NUL
        // after it) are capped the same way.
        const Result<int> n = positiveNumber(value, QStringLiteral("Timeout"));
        if (!n) {
            return n;
        }
        return std::min(*n, kMaxCommandTimeout);
    }
    bool ok = false;
    // A digit run too long even for qulonglong fails toULongLong and also gives the cap: "3000000"
    // and a 23-digit number both give 2147483.
    const qulonglong n = value.toULongLong(&ok);
    return ok && n < qulonglong(kMaxCommandTimeout) ? int(n) : kMaxCommandTimeout;
}

// The program of the command: relative paths from the voice file's folder,
// bare names from PATH; empty when it is not there.
QString programOf(const CommandVoice& voice) {
    // parseCommandVoice rejects an empty command, so value(0) is the program word here.
    const QString program = voice.command.value(0);
    if (!program.contains(QLatin1Char('/'))) {
        return QStandardPaths::findExecutable(program);
    }
    // A program path that is already absolute is kept as it is; otherwise it is taken relative to
    // the voice file's folder.
    const QString path = QFileInfo(voice.file).dir().absoluteFilePath(program);
    return QFileInfo(path).isExecutable() ? path : QString();
}

QStringList argumentsOf(const CommandVoice& voice, const QString& wav, const QString& textFile,
                        int rate) {
    // Rate 10 gives {speed} "3.0000" and {stretch} "0.3333"; rate -10 swaps them.
    const double speed = speedOfRate(rate);
    // Placeholders are replaced only in the arguments, never in the program; each argument stays
    // one argv entry, so a path with spaces is not split.
    QStringList args = voice.command.mid(1);
    for (QString& a : args) {
        a.replace(QLatin1String("{wav}"), wav)
            .replace(QLatin1String("{text}"), textFile)
            .replace(QLatin1String("{speed}"), QString::number(speed, 'f', 4))
            .replace(QLatin1String("{stretch}"), QString::number(1.0 / speed, 'f', 4));
    }
    return args;
}

// The WAV's samples, mixed down to mono and brought to the rate. Its length
// is taken from its header first: a WAV longer than a part may be is not
// read.
Result<std::vector<qint16>> readWav(const QString& path, int rate) {
    SF_INFO info{};
    // With a null handle, sf_strerror reports the error of the failed open.
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!file) {
        return Failure{QString::fromUtf8(sf_strerror(nullptr))};
    }
    // The check runs before anything is allocated: at 22050 Hz the limit is 22050 × 600 =
    // 13,230,000 frames. A zero rate or channel count gets the same message.
    if (info.samplerate <= 0 || info.channels <= 0 ||
        info.frames > sf_count_t(info.samplerate) * kMaxCommandSeconds) {
        sf_close(file);
        return Failure{QStringLiteral("it is longer than %1 minutes").arg(kMaxCommandSeconds / 60)};
    }
    // Frames are interleaved, channels × frames samples in all; read may be fewer than frames, and
    // only the frames that were read are mixed.
    std::vector<qint16> frames(size_t(info.frames) * size_t(info.channels));
    const sf_count_t read = sf_readf_short(file, frames.data(), info.frames);
    sf_close(file);
    Pcm pcm{info.samplerate, {}};
    pcm.samples.reserve(size_t(read));
    for (sf_count_t i = 0; i < read; ++i) {
        // The channels are averaged with integer division toward zero: stereo (1000, -3000) gives
        // -1000.
        int sum = 0;
        for (int c = 0; c < info.channels; ++c) {
            sum += frames[size_t(i) * size_t(info.channels) + size_t(c)];
        }
        pcm.samples.push_back(qint16(sum / info.channels));
    }
    // Already at the rate, or empty: returned without resampling.
    if (pcm.sampleRate == rate || pcm.samples.empty()) {
        return std::move(pcm.samples);
    }
    const QByteArray bytes = convertPcm(pcm, WaveFormat{rate, 16, 1});
    // 16-bit mono output is two bytes per sample, copied back into qint16s.
    std::vector<qint16> samples(size_t(bytes.size()) / 2);
    std::memcpy(samples.data(), bytes.constData(), samples.size() * 2);
    return samples;
}

// Runs the program until it ends or the voice's time is up; the rest of its
// group is ended either way. Empty when it ended well, else what happened.
QString runToEnd(const CommandVoice& voice, const QString& program, const QStringList& arguments,
                 const QString& textFile) {
    // The child gets its own copy as descriptor 0, so this one is closed right after start,
    // whether start succeeded or not.
    const int input = ::open(QFile::encodeName(textFile).constData(), O_RDONLY | O_CLOEXEC);
    if (input < 0) {
        return QStringLiteral("cannot read %1: %2").arg(textFile, strerror(errno));
    }
    ChildProcess child;
    // Standard output goes to /dev/null, error output is shared, and there is no descriptor 3.
    const Status started = child.start(program, arguments, {input, -1, STDERR_FILENO, -1});
    ::close(input);
    if (!started) {
        return started.error();
    }
    // timeoutSeconds is at most kMaxCommandTimeout, so the product fits an int: 2147483 × 1000 =
    // 2147483000.
    const bool ended = child.waitFinished(voice.timeoutSeconds * 1000);
    // Runs in every case: it ends anything the program left in its group, and on a timeout the
    // program itself.
    child.killGroup();
    if (!ended) {
        // runCommandVoice recognises this message by its "took longer" start.
        return QStringLiteral("took longer than %1 s and was stopped").arg(voice.timeoutSeconds);
    }
    if (!child.exitedNormally()) {
        return QStringLiteral("%1 %2").arg(program, child.howItEnded());
    }
    if (child.exitCode() != 0) {
        return QStringLiteral("%1 failed (exit status %2)").arg(program).arg(child.exitCode());
    }
    return {};
}

// find hands out a copy of the voice under the mutex, so synthesize runs the program without
// holding the lock and several texts can run at once.
class CommandEngine final : public Engine {
  public:
    void setVoiceFolders(const QStringList& folders) override {
        std::lock_guard lock(mutex_);
        folders_ = folders;
    }

    QList<EngineVoice> voices() override {
        std::lock_guard lock(mutex_);
        // Every listing rescans the folders; find and refused see only the most recent scan.
        read_ = readCommandVoices(folders_);
        QList<EngineVoice> list;
        for (const CommandVoice& v : read_.voices) {
            // The second field is "Command-" followed by the file's base name, for example
            // "Command-amy" for amy.voice. The voice name appears twice, and find compares keys
            // with that name.
            list.append({v.name, QStringLiteral("Command-") + QFileInfo(v.file).completeBaseName(),
                         v.language, v.name});
        }
        return list;
    }

    int sampleRate(const QString& key) override {
        const auto voice = find(key);
        // An unknown key gives 0.
        return voice ? voice->sampleRate : 0;
    }

    // Nothing to load: the program starts for each text.
    void warmUp(const QString&) override {}

    // Each text runs a program of its own: any number speak at once.
    Status synthesize(const QString& key, int rate, const QString& text,
                      const SampleSink& sink) override {
        const auto voice = find(key);
        if (!voice) {
            return Failure{QStringLiteral("The command voice %1 is gone").arg(key)};
        }
        const auto samples = runCommandVoice(*voice, rate, text);
        if (!samples) {
            return Failure{samples.error()};
        }
        if (!samples->empty()) {
            // The whole output arrives at once, so the sink is called at most once.
            sink(samples->data(), samples->size());
        }
        return Status::success();
    }

    QString refused(const QString& name) {
        std::lock_guard lock(mutex_);
        for (const auto& [voice, reason] : read_.refused) {
            if (voice == name) {
                return reason;
            }
        }
        return {};
    }

  private:
    std::optional<CommandVoice> find(const QString& name) {
        std::lock_guard lock(mutex_);
        for (const CommandVoice& v : read_.voices) {
            if (v.name == name) {
                return v;
            }
        }
        return std::nullopt;
    }

    std::mutex mutex_;
    QStringList folders_;
    CommandVoices read_;
};

CommandEngine& theCommandEngine() {
    // Never deleted, so the reference stays valid through static destruction.
    static CommandEngine* engine = new CommandEngine; // lives as long as the process
    return *engine;
}

// The voice of one file, or why it cannot be read.
Result<CommandVoice> readVoiceFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return Failure{file.errorString()};
    }
    // Only the first 64 KiB are read; anything beyond that is ignored.
    return parseCommandVoice(QString::fromUtf8(file.read(64 * 1024)), path);
}

} // namespace

Result<CommandVoice> parseCommandVoice(const QString& text, const QString& file) {
    CommandVoice v;
    v.file = file;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // trimmed also drops the \r of CRLF line ends.
        const QString line = lines.at(i).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) {
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // -1 means there is no '=', and 0 means the name before it is empty.
        if (eq <= 0) {
            return Failure{QStringLiteral("line %1 is not NAME=VALUE: %2").arg(i + 1).arg(line)};
        }
        // Keys ignore case ("SampleRate" and "samplerate" match); unknown keys are skipped, and a
        // repeated key keeps its last value.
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
            const auto n = timeoutOf(value);
            if (!n) {
                return Failure{QStringLiteral("line %1: %2").arg(i + 1).arg(n.error())};
            }
            v.timeoutSeconds = *n;
        } else if (key == QLatin1String("command")) {
            // Quoting works as in a shell; an empty value gives an empty list and so a "no Command
            // line" error.
            v.command = QProcess::splitCommand(value);
        }
    }
    // Checked only after the whole file is read; the first missing value, in this order, is the
    // one reported.
    const std::pair<bool, const char*> required[] = {{v.name.isEmpty(), "Name"},
                                                     {v.language.isEmpty(), "Language"},
                                                     {v.sampleRate == 0, "SampleRate"},
                                                     {v.command.isEmpty(), "Command"}};
    for (const auto& [missing, what] : required) {
        if (missing) {
            return Failure{QStringLiteral("no %1 line").arg(QLatin1String(what))};
        }
    }
    // Only the arguments count; {wav} in the program word does not.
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
    // The folder and its files are removed when work leaves scope, after the WAV has been read.
    QTemporaryDir work;
    if (!work.isValid()) {
        return Failure{QStringLiteral("%1: no work folder: %2").arg(who, work.errorString())};
    }
    const QString wav = work.filePath(QStringLiteral("out.wav"));
    // The text is a file: its name is {text}, else it is the standard input.
    const QString textFile = work.filePath(QStringLiteral("text.txt"));
    QFile f(textFile);
    if (!f.open(QIODevice::WriteOnly) || f.write(text.toUtf8()) < 0 || !f.flush()) {
        return Failure{
            QStringLiteral("%1: cannot write %2: %3").arg(who, textFile, f.errorString())};
    }
    f.close();
    const QString failed =
        runToEnd(voice, program, argumentsOf(voice, wav, textFile, rate), textFile);
    // A timeout reads as one sentence ("The command voice "X" took longer than 60 s and was
    // stopped"); other failures follow a colon.
    if (failed.startsWith(QLatin1String("took longer"))) {
        return Failure{who + QLatin1Char(' ') + failed};
    }
    if (!failed.isEmpty()) {
        return Failure{who + QStringLiteral(": ") + failed};
    }
    // A program can exit with 0 and still write nothing.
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

QString untrusted(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        return QStringLiteral("%1 cannot be checked: %2").arg(path, strerror(errno));
    }
    // The owner must be the effective user or root.
    if (st.st_uid != ::geteuid() && st.st_uid != 0) {
        return QStringLiteral("%1 belongs to another user (uid %2)").arg(path).arg(st.st_uid);
    }
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        // The mode is printed in octal, padded to three digits: 0664 gives "mode 664" and 0020
        // gives "mode 020".
        return QStringLiteral("%1 can be changed by other users (mode %2)")
            .arg(path)
            .arg(st.st_mode & 07777, 3, 8, QLatin1Char('0'));
    }
    return {};
}

CommandVoices readCommandVoices(const QStringList& folders) {
    CommandVoices found;
    // The first path to claim a name wins; folders go in order and files by name, so earlier
    // folders take precedence.
    QHash<QString, QString> owners; // name -> file
    for (const QString& folder : folders) {
        const QFileInfoList files = QDir(folder).entryInfoList(
            {QStringLiteral("*") + QLatin1String(kCommandVoiceSuffix)}, QDir::Files, QDir::Name);
        // The folder is checked once, and only when it has voice files; if it fails, that reason
        // is used for every file in it, and otherwise each file is checked itself.
        const QString folderDistrust = files.isEmpty() ? QString() : untrusted(folder);
        for (const QFileInfo& f : files) {
            const QString path = f.absoluteFilePath();
            const auto voice = readVoiceFile(path);
            // An unreadable file is listed only in problems, not in refused.
            if (!voice) {
                found.problems << QStringLiteral("%1: %2").arg(path, voice.error());
                continue;
            }
            if (const QString distrust =
                    folderDistrust.isEmpty() ? untrusted(path) : folderDistrust;
                !distrust.isEmpty()) {
                found.problems << QStringLiteral("%1: not used: %2").arg(path, distrust);
                // A refused file claims no name, so a later trusted file can still use the name.
                found.refused.append({voice->name, distrust});
                continue;
            }
            if (const QString owner = owners.value(voice->name); !owner.isEmpty()) {
                found.problems << QStringLiteral("%1: not used: the name \"%2\" is taken by %3")
                                      .arg(path, voice->name, owner);
                continue;
            }
            owners.insert(voice->name, path);
            found.voices.append(*voice);
        }
    }
    return found;
}

Engine& commandEngine() {
    return theCommandEngine();
}

QString refusedCommandVoice(const QString& name) {
    return theCommandEngine().refused(name);
}

} // namespace speech
