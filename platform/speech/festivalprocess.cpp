/*
 * Runs festival as a child process and speaks one text per Scheme command written to its standard
 * input, a socket pair. The WAV comes back through a pipe on the child's descriptor 3, and a
 * numbered mark arrives through a second pipe on its error output. speak starts the process when
 * none runs, builds the command and hands it to await. await polls both pipes and the child's end
 * signal until the mark arrives, the deadline passes, too much sound comes or the child ends. Each
 * failure path calls stop, so the next text starts a new process. samplesOfWav then turns the
 * collected WAV bytes into samples.
 */
#include "platform/speech/festivalprocess.h"

#include <QStandardPaths>
#include <QtEndian>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace speech {

namespace {

// No answer of one piece of text is larger: ten minutes at 48 kHz.
constexpr qsizetype kMaxAnswerBytes = qsizetype(48000) * 2 * 600 + 4096;

// The text as a festival string: backslashes and quotes escaped, control
// characters made spaces, so that no text can end the string.
QByteArray schemeString(const QString& text) {
    QByteArray out = "\"";
    for (const char c : text.toUtf8()) {
        if (c == '\\' || c == '"') {
            out += '\\';
        }
        // The cast keeps UTF-8 bytes of 0x80 and above, which are negative as char, from counting
        // as control characters. A newline or tab becomes a space, so the whole command stays on
        // one line.
        out += (static_cast<unsigned char>(c) < 0x20) ? ' ' : c;
    }
    return out + '"';
}

// Setting -1 makes a second call a no-op, as when the destructor's stop follows an earlier stop.
void closeFd(int& fd) {
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

// Appends what the descriptor holds now; false at its end or on an error.
bool readAvailable(int fd, QByteArray& into) {
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            into.append(buffer, n);
            continue;
        }
        // True when the read would block on the non-blocking descriptor or was interrupted; a
        // result of 0 is end of input and gives false.
        return n < 0 && (errno == EAGAIN || errno == EINTR);
    }
}

Status sendAll(int fd, const QByteArray& bytes) {
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n =
            ::send(fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // Zero bytes sent counts as a failure, so the loop cannot spin without progress.
        if (n <= 0) {
            return Failure{QString::fromLocal8Bit(strerror(errno))};
        }
        sent += n;
    }
    return Status::success();
}

} // namespace

FestivalProcess::~FestivalProcess() {
    stop();
}

void FestivalProcess::stop() {
    closeFd(input_); // festival ends at the end of its input
    child_.reset();  // and whatever is left of it is ended here
    closeFd(errors_);
    closeFd(wav_);
}

Status FestivalProcess::start() {
    stop();
    const QString program = QStandardPaths::findExecutable(QStringLiteral("festival"));
    if (program.isEmpty()) {
        return Failure{QStringLiteral("festival is not installed")};
    }
    int input[2] = {-1, -1};
    int errors[2] = {-1, -1};
    int wav[2] = {-1, -1};
    // CLOEXEC keeps these descriptors from leaking into other programs started by this process.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, input) != 0 ||
        ::pipe2(errors, O_CLOEXEC) != 0 || ::pipe2(wav, O_CLOEXEC) != 0) {
        const QString why = QString::fromLocal8Bit(strerror(errno));
        for (int* fd : {&input[0], &input[1], &errors[0], &errors[1], &wav[0], &wav[1]}) {
            closeFd(*fd);
        }
        return Failure{QStringLiteral("no pipes for festival: ") + why};
    }
    child_ = std::make_unique<ChildProcess>();
    const Status started = child_->start(program, {}, {input[1], -1, errors[1], wav[1]});
    ::close(input[1]);
    ::close(errors[1]);
    ::close(wav[1]);
    input_ = input[0];
    errors_ = errors[0];
    wav_ = wav[0];
    ::fcntl(errors_, F_SETFL, O_NONBLOCK);
    ::fcntl(wav_, F_SETFL, O_NONBLOCK);
    if (!started) {
        stop();
    }
    return started;
}

Result<FestivalProcess::Speech> FestivalProcess::speak(const QString& key, double stretch,
                                                       double speed, const QString& text,
                                                       int timeoutSeconds) {
    // Reset for each text, so died and timedOut describe only the latest one.
    died_ = false;
    timedOut_ = false;
    if (!running()) {
        if (const Status started = start(); !started) {
            return Failure{started.error()};
        }
    }
    // The counter makes each text's mark differ from every earlier one's.
    const QByteArray mark = "LEXIPHON-DONE-" + QByteArray::number(++count_);
    // At rate 10 speedOfRate gives 3, so stretch is 1/3 and is written as 0.3333 in the command,
    // multiplying the voice's own duration stretch.
    const QByteArray voice = key.toLatin1();
    // One expression: a voice that cannot be selected stops the rest. The
    // voice sets its own duration stretch (1.1 for some), which the rate
    // scales; HTS voices take their speed as an engine parameter.
    const QByteArray command =
        "(begin (Parameter.set 'Duration_Stretch 1.0) (voice_" + voice +
        ") (Parameter.set 'Duration_Stretch (* " + QByteArray::number(stretch, 'f', 4) +
        " (Parameter.get 'Duration_Stretch))) (if (symbol-bound? '" + voice +
        "::hts_engine_params) (set! hts_engine_params (append " + voice +
        "::hts_engine_params (list (list \"-r\" " + QByteArray::number(speed, 'f', 4) +
        "))))) (utt.save.wave (utt.synth (Utterance Text " + schemeString(text) +
        ")) \"/dev/fd/3\" 'riff))\n(format stderr \"" + mark + "\\n\")\n";
    QByteArray wav;
    QByteArray said;
    Status answered = sendAll(input_, command);
    if (answered) {
        answered = await(mark, wav, said, timeoutSeconds);
    } else {
        // It could not be written to: it has ended, and says how.
        died_ = true;
        // Waits up to one second for the child to end, so the failure can say how it ended.
        answered = Failure{QStringLiteral("festival ") + (child_->waitFinished(1000)
                                                              ? child_->howItEnded()
                                                              : QStringLiteral("stopped reading"))};
        stop();
    }
    // Only festival's output before the mark is kept; when no mark came, the whole output is used.
    const QString complaints = QString::fromLocal8Bit(said.left(said.indexOf(mark))).trimmed();
    if (!answered) {
        return Failure{complaints.isEmpty() ? answered.error()
                                            : answered.error() + QStringLiteral(": ") + complaints};
    }
    auto speech = samplesOfWav(wav);
    if (!speech) {
        // A WAV that cannot be read reports festival's own complaints, when it made any.
        return Failure{complaints.isEmpty() ? speech.error() : complaints};
    }
    return speech;
}

Status FestivalProcess::await(const QByteArray& mark, QByteArray& wav, QByteArray& said,
                              int timeoutSeconds) {
    using Clock = std::chrono::steady_clock;
    // The deadline is fixed once, and each round recomputes the time left from it.
    const auto deadline = Clock::now() + std::chrono::seconds(timeoutSeconds);
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            stop();
            timedOut_ = true;
            return Failure{QStringLiteral("festival timed out after %1 s").arg(timeoutSeconds)};
        }
        pollfd fds[] = {{wav_, POLLIN, 0}, {errors_, POLLIN, 0}, {child_->endSignal(), POLLIN, 0}};
        // Each poll waits at most one second. A timeout or an interruption just starts another
        // round that checks the deadline.
        if (::poll(fds, 3, int(std::min<qint64>(left, 1000))) < 0 && errno != EINTR) {
            return Failure{QStringLiteral("festival cannot be heard: ") +
                           QString::fromLocal8Bit(strerror(errno))};
        }
        readAvailable(wav_, wav);
        readAvailable(errors_, said);
        if (said.contains(mark)) {
            // The WAV was closed before the mark was written: all of it is in.
            readAvailable(wav_, wav);
            return Status::success();
        }
        // The limit is 48000 × 2 × 600 + 4096 = 57,604,096 bytes.
        if (wav.size() > kMaxAnswerBytes) {
            stop();
            return Failure{QStringLiteral("festival gave more sound than one text makes")};
        }
        // waitFinished(0) checks without waiting. The error output is read once more so the
        // failure carries festival's last words.
        if (fds[2].revents != 0 && child_->waitFinished(0)) {
            readAvailable(errors_, said);
            died_ = true;
            const Status ended{Failure{QStringLiteral("festival ") + child_->howItEnded()}};
            stop();
            return ended;
        }
    }
}

Result<FestivalProcess::Speech> samplesOfWav(const QByteArray& wav) {
    auto le16 = [&wav](qsizetype at) {
        return qFromLittleEndian<quint16>(reinterpret_cast<const uchar*>(wav.constData()) + at);
    };
    auto le32 = [&wav](qsizetype at) {
        return qFromLittleEndian<quint32>(reinterpret_cast<const uchar*>(wav.constData()) + at);
    };
    if (wav.size() < 12 || !wav.startsWith("RIFF") || wav.mid(8, 4) != "WAVE") {
        return Failure{QStringLiteral("festival wrote no sound")};
    }
    FestivalProcess::Speech speech;
    int channels = 0;
    // Walks the RIFF chunks from offset 12; each has a 4-byte id, a 4-byte size and a body.
    for (qsizetype at = 12; at + 8 <= wav.size();) {
        const QByteArray id = wav.mid(at, 4);
        const qsizetype size = qsizetype(le32(at + 4));
        const qsizetype body = at + 8;
        if (id == "fmt " && size >= 16 && body + 16 <= wav.size()) {
            channels = le16(body + 2);
            speech.sampleRate = int(le32(body + 4));
            if (le16(body) != 1 || le16(body + 14) != 16 || channels < 1) {
                return Failure{QStringLiteral("festival wrote a WAV that is not 16-bit PCM")};
            }
        } else if (id == "data" && channels > 0) {
            // The size is capped by the bytes actually held, so a truncated file is read only as
            // far as it goes. With two channels a frame is 4 bytes, and only its first sample is
            // taken.
            const qsizetype frames = std::min(size, wav.size() - body) / (2 * channels);
            speech.samples.resize(size_t(frames));
            for (qsizetype i = 0; i < frames; ++i) {
                speech.samples[size_t(i)] = qint16(le16(body + i * 2 * channels));
            }
            return speech;
        }
        // Bodies are padded to an even length: a chunk of size 5 at offset 12 has its body at 20,
        // and the next chunk starts at 26.
        at = body + size + (size & 1);
    }
    return Failure{QStringLiteral("festival wrote a WAV without sound")};
}

} // namespace speech
