/*
 * Chooses and drives the MP3 encoder. makeEncoder picks the in-process encoder or the external
 * lame program from a setting string. Lame runs that program through QProcess, checking its input
 * before the run and its output after, because a zero exit status alone does not show that usable
 * audio was written.
 */
#include "platform/encoder/encoder.h"
#include "platform/encoder/lamelib.h"

#include "platform/encoder/audioheaders.h"
#include "platform/folders/folders.h"
#include "platform/textcodec/textcodec.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace encoder {

namespace {

// lame would take a file name that starts with "-" for an option.
QString fileArgument(const QString& path) {
    // For example, "-x.wav" becomes "./-x.wav", which lame reads as a file name.
    return path.startsWith(QLatin1Char('-')) ? QStringLiteral("./") + path : path;
}

// stderr is trimmed before splitting so that a trailing newline does not make the last line empty;
// that last line becomes the detail in failure messages.
QString lastLine(const QByteArray& text) {
    const QStringList lines = textcodec::splitLines(QString::fromLocal8Bit(text.trimmed()));
    return lines.isEmpty() ? QString() : lines.last().trimmed();
}

} // namespace

// Looks in the program folder first, then on PATH. The result is empty when neither has an
// executable lame.
QString findLame(const QString& programFolder) {
    const QFileInfo local(folders::joinPath(programFolder, QStringLiteral("lame")));
    if (local.isFile() && local.isExecutable()) {
        return local.absoluteFilePath();
    }
    return QStandardPaths::findExecutable(QStringLiteral("lame"));
}

// Deleting the output first means the header check after a run cannot be satisfied by an earlier
// run's file. The deletion is skipped when input and output are the same file, so the input is
// never removed.
void removeOldOutput(const QString& input, const QString& output) {
    if (QFileInfo(input).absoluteFilePath() != QFileInfo(output).absoluteFilePath()) {
        QFile::remove(output);
    }
}

// An empty setting or "internal" in any letter case selects the in-process encoder.
bool choosesLameProgram(const QString& setting) {
    const QString value = setting.trimmed();
    return !value.isEmpty() && value.compare(QLatin1String("internal"), Qt::CaseInsensitive) != 0;
}

// "lame" looks beside the application first, then falls back to findLame. Any other value must be
// an absolute path to an executable file, or the result is empty.
QString lameProgramFor(const QString& setting, const QString& programFolder) {
    const QString value = setting.trimmed();
    if (!choosesLameProgram(value)) {
        return {};
    }
    if (value.compare(QLatin1String("lame"), Qt::CaseInsensitive) == 0) {
        const QFileInfo beside(
            folders::joinPath(QCoreApplication::applicationDirPath(), QStringLiteral("lame")));
        if (beside.isFile() && beside.isExecutable()) {
            return beside.absoluteFilePath();
        }
        return findLame(programFolder);
    }
    const QFileInfo named(value);
    return named.isAbsolute() && named.isFile() && named.isExecutable() ? value : QString();
}

std::unique_ptr<Encoder> makeEncoder(const QString& setting, const QString& programFolder) {
    // Recordings are decoded in process whichever encoder is chosen.
    lamelib::initializeOnce();
    if (!choosesLameProgram(setting)) {
        return std::make_unique<InProcessEncoder>();
    }
    return std::make_unique<Lame>(lameProgramFor(setting, programFolder));
}

// For example, bitRate "32", a.wav and out.mp3 give -a --cbr -b 32 --resample 16 a.wav out.mp3.
// --mp3input, when needed, comes first.
QStringList encodeArguments(const QString& bitRate, const QString& input, const QString& output,
                            bool mp3Input) {
    QStringList args;
    if (mp3Input) {
        args << QStringLiteral("--mp3input");
    }
    args << "-a"
         << "--cbr"
         << "-b" << bitRate << "--resample"
         << "16" << fileArgument(input) << fileArgument(output);
    return args;
}

QStringList decodeArguments(const QString& input, const QString& output) {
    return {QStringLiteral("--decode"), fileArgument(input), fileArgument(output)};
}

// The encoded MP3 goes to scratchMp3, which decode then reads. afterEncode runs only when encoding
// succeeded, and before decoding starts.
EncodeStatus Encoder::roundtrip(const QString& bitRate, const QString& input, const QString& output,
                                bool mp3Input, const QString& scratchMp3,
                                const std::function<void()>& afterEncode) {
    if (EncodeStatus encoded = encode(bitRate, input, scratchMp3, mp3Input); !encoded) {
        return encoded;
    }
    if (afterEncode) {
        afterEncode();
    }
    return decode(scratchMp3, output);
}

// The base class handles files only; in-memory input fails, naming input.
Result<QByteArray> Encoder::roundtripData(const QString& /*bitRate*/, const QByteArray& /*file*/,
                                          const QString& input, const QString& /*output*/,
                                          bool /*mp3Input*/,
                                          const std::function<void()>& /*afterEncode*/) {
    return Failure{QStringLiteral("The encoder reads only files: ") + input};
}

EncodeStatus Lame::runlame(const QStringList& arguments) {
    if (!available()) {
        return EncodeStatus::failure(EncodeCode::NotFound,
                                     QStringLiteral("The encoder lame was not found."));
    }
    QProcess process;
    process.setProgram(program_);
    // --quiet is always passed first. stdout is discarded, and stderr is kept for the failure
    // detail.
    process.setArguments(QStringList{QStringLiteral("--quiet")} + arguments);
    process.setStandardOutputFile(QProcess::nullDevice());
    QEventLoop loop;
    // A local event loop blocks until the process finishes, including after a crash, or fails to
    // start; other errors leave the loop running until finished arrives.
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop,
                     [&loop](QProcess::ProcessError error) {
                         if (error == QProcess::FailedToStart) {
                             loop.quit();
                         }
                     });
    process.start();
    // The process id is recorded right after start, before waiting.
    lastProcessId_ = process.processId();
    // If the start already failed, no signal would end the loop, so it is not entered.
    if (process.state() != QProcess::NotRunning) {
        loop.exec();
    }
    if (process.error() == QProcess::FailedToStart) {
        return EncodeStatus::failure(EncodeCode::FailedToStart,
                                     QStringLiteral("The encoder could not be started: ") +
                                         program_);
    }
    const QString detail = lastLine(process.readAllStandardError());
    if (process.exitStatus() == QProcess::CrashExit) {
        return EncodeStatus::failure(EncodeCode::Crashed,
                                     QStringLiteral("The encoder crashed. ") + detail);
    }
    // The exit code is carried in the failure as well as in its text.
    if (process.exitCode() != 0) {
        return EncodeStatus::failure(
            EncodeCode::ExitCode,
            QStringLiteral("The encoder failed (exit status %1). ").arg(process.exitCode()) +
                detail,
            process.exitCode());
    }
    return {};
}

EncodeStatus Lame::encode(const QString& bitRate, const QString& input, const QString& output,
                          bool mp3Input) {
    removeOldOutput(input, output);
    // The input's header is checked before lame runs, because lame would still exit with status 0
    // on input it cannot use.
    const bool inputFits = mp3Input ? isMp3(input) : hasRiffWaveHeader(input);
    if (!inputFits) {
        return EncodeStatus::failure(
            EncodeCode::BadInput,
            (mp3Input ? QStringLiteral("Not an MP3 file: ") : QStringLiteral("Not a WAV file: ")) +
                input);
    }
    EncodeStatus result = runlame(encodeArguments(bitRate, input, output, mp3Input));
    // A zero exit status with no MP3 frame at the start of the output is still treated as failure.
    if (result.ok() && !isMp3(output)) {
        return EncodeStatus::failure(EncodeCode::BadOutput,
                                     QStringLiteral("The encoder wrote no MP3: ") + output);
    }
    return result;
}

EncodeStatus Lame::decode(const QString& input, const QString& output) {
    removeOldOutput(input, output);
    EncodeStatus result = runlame(decodeArguments(input, output));
    // Decoding counts as success only if the output is a PCM WAV whose data chunk is not empty.
    if (result.ok() && !isPcmWavWithData(output)) {
        return EncodeStatus::failure(EncodeCode::BadOutput,
                                     QStringLiteral("The encoder wrote no WAV audio: ") + output);
    }
    return result;
}

} // namespace encoder
