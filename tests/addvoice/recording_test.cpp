// The recorder against a real sound server: a private PulseAudio whose null
// sink plays a tone that a source over its monitor records.
#include "platform/media/devicerecorder.h"
#include "platform/wav/wavhead.h"
#include "tests/support/testenv.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QThread>
#include <QTimer>
#include <QtEndian>
#include <cmath>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/types.h>

namespace {

constexpr int kCommandMilliseconds = 15000;
constexpr int kRate = 16000;
constexpr int kWindow = kRate / 10; // 0.1 s; 440 Hz is bin 44 of it

struct Run {
    int code = -1;
    QString output;
};

// The sound server of this test program: private runtime folder, no
// configuration of the machine, and gone at the end.
class SoundServer {
  public:
    // Empty when the server runs with its tone sink and input; else why not.
    QString start() {
        if (QStandardPaths::findExecutable("pulseaudio").isEmpty() ||
            QStandardPaths::findExecutable("pactl").isEmpty() ||
            QStandardPaths::findExecutable("paplay").isEmpty()) {
            return "pulseaudio, pactl or paplay is not installed (scripts/install-deps --test)";
        }
        if (!runtime_.isValid() ||
            !QFile::setPermissions(runtime_.path(), QFileDevice::ReadOwner |
                                                        QFileDevice::WriteOwner |
                                                        QFileDevice::ExeOwner)) {
            return "cannot make a private runtime folder";
        }
        QFile config(runtime_.filePath("client.conf"));
        if (!config.open(QIODevice::WriteOnly) || config.write("autospawn = no\n") < 0) {
            return "cannot write the client configuration";
        }
        config.close();
        // This process (Qt Multimedia) and the tools reach the private server
        // only, found by its runtime folder (a PULSE_SERVER would stop the
        // daemon from starting).
        env_ = QProcessEnvironment::systemEnvironment();
        const QList<QPair<QString, QString>> vars = {
            {"XDG_RUNTIME_DIR", runtime_.path()},
            {"PULSE_COOKIE", runtime_.filePath("cookie")},
            {"PULSE_CLIENTCONFIG", runtime_.filePath("client.conf")}};
        for (const auto& [name, value] : vars) {
            env_.insert(name, value);
            qputenv(name.toLatin1().constData(), value.toLocal8Bit());
        }
        env_.insert("HOME", runtime_.path());
        const Run started = run(
            "pulseaudio", {"--start", "--exit-idle-time=-1", "-n", "--log-target=stderr",
                           "--load=module-native-protocol-unix auth-anonymous=1",
                           "--load=module-null-sink sink_name=lexiphon_tone",
                           // Qt lists no monitor sources: the input is a source over the monitor.
                           "--load=module-remap-source master=lexiphon_tone.monitor "
                           "source_name=lexiphon_input"});
        if (started.code != 0) {
            return "pulseaudio --start failed: " + started.output.trimmed();
        }
        started_ = true;
        for (const QStringList& args : {QStringList{"set-default-sink", "lexiphon_tone"},
                                        QStringList{"set-default-source", "lexiphon_input"}}) {
            if (const Run set = run("pactl", args); set.code != 0) {
                return "pactl " + args.join(' ') + " failed: " + set.output.trimmed();
            }
        }
        return {};
    }

    // Plays the file into the tone sink until stopTone().
    void playTone(const QString& wav) {
        player_.setProcessEnvironment(env_);
        player_.setStandardOutputFile(QProcess::nullDevice());
        player_.setStandardErrorFile(QProcess::nullDevice());
        player_.start("paplay", {"--device=lexiphon_tone", wav});
        ASSERT_TRUE(player_.waitForStarted(kCommandMilliseconds));
    }
    void stopTone() {
        if (player_.state() != QProcess::NotRunning) {
            player_.kill();
            player_.waitForFinished(kCommandMilliseconds);
        }
    }

    ~SoundServer() {
        stopTone();
        if (!started_) {
            return;
        }
        const pid_t daemon = daemonPid();
        run("pulseaudio", {"--kill"});
        // A daemon that ignored the request is ended by its id: it must not
        // outlive the test (it never exits by itself).
        QDeadlineTimer deadline(5000);
        while (daemon > 0 && running(daemon) && !deadline.hasExpired()) {
            QThread::msleep(50);
        }
        if (daemon > 0 && running(daemon)) {
            ::kill(daemon, SIGKILL);
        }
    }

  private:
    pid_t daemonPid() const {
        QFile file(runtime_.filePath("pulse/pid"));
        return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toInt() : 0;
    }
    // Alive and not yet a zombie.
    static bool running(pid_t pid) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly)) {
            return false;
        }
        const QByteArray line = stat.readAll();
        const qsizetype end = line.lastIndexOf(')');
        return end > 0 && line.mid(end + 2, 1) != "Z";
    }

    Run run(const QString& program, const QStringList& args) {
        QProcess p;
        p.setProcessEnvironment(env_);
        // The daemon keeps no pipe of this process open.
        p.setStandardInputFile(QProcess::nullDevice());
        p.setStandardOutputFile(QProcess::nullDevice());
        p.setStandardErrorFile(runtime_.filePath("command.log"));
        p.start(program, args);
        if (!p.waitForFinished(kCommandMilliseconds)) {
            p.kill();
            p.waitForFinished(kCommandMilliseconds);
            return {-1, program + " did not finish in time"};
        }
        QFile log(runtime_.filePath("command.log"));
        const QString output =
            log.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(log.readAll()) : QString();
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, output};
    }

    QTemporaryDir runtime_;
    QProcessEnvironment env_;
    QProcess player_;
    bool started_ = false;
};

void runEventsFor(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// How many 0.1 s windows of the samples hold a 440 Hz tone: loud enough, and
// nearly all of their energy at that frequency.
int toneWindows(const QByteArray& data) {
    const auto* bytes = reinterpret_cast<const uchar*>(data.constData());
    const qsizetype count = data.size() / 2;
    int toned = 0;
    for (qsizetype start = 0; start + kWindow <= count; start += kWindow) {
        double energy = 0;
        double re = 0;
        double im = 0;
        for (int n = 0; n < kWindow; ++n) {
            const double x = qFromLittleEndian<qint16>(bytes + 2 * (start + n));
            energy += x * x;
            re += x * std::cos(2 * M_PI * 44 * n / kWindow);
            im -= x * std::sin(2 * M_PI * 44 * n / kWindow);
        }
        const double rms = std::sqrt(energy / kWindow);
        const double share = energy > 0 ? 2 * (re * re + im * im) / (kWindow * energy) : 0;
        toned += rms > 1000 && share > 0.8 ? 1 : 0;
    }
    return toned;
}

class Recording : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        server = new SoundServer;
        skipReason = new QString(server->start());
    }
    static void TearDownTestSuite() {
        delete server;
        delete skipReason;
    }
    void SetUp() override {
        if (!skipReason->isEmpty()) {
            GTEST_SKIP() << "no sound server: " << skipReason->toStdString();
        }
    }
    static inline SoundServer* server = nullptr;
    static inline QString* skipReason = nullptr;
    TestHome home;
};

TEST_F(Recording, TheRecorderWritesTheToneAsSixteenKilohertzMonoPcm) {
    writeTestWav(home.file("tone.wav"), 40.0); // 440 Hz, longer than all attempts
    server->playTone(home.file("tone.wav"));
    media::DeviceRecorder recorder;
    ASSERT_TRUE(recorder.available()) << "the server runs, but Qt sees no recording device";
    const QString out = home.file("recorder.wav");
    // The server's monitor delivers its first samples a second or two late
    // (more on a busy machine, where a whole attempt may bring nothing):
    // record long enough for a second of tone after that, and again, up to
    // four times, when no tone came through.
    int toned = 0;
    QByteArray bytes;
    QStringList attempts;
    for (int attempt = 0; attempt < 4 && toned < 5; ++attempt) {
        ASSERT_TRUE(succeeded(recorder.start(out)));
        EXPECT_TRUE(recorder.recording());
        runEventsFor(6000);
        const Status stopped = recorder.stop();
        EXPECT_FALSE(recorder.recording());
        if (!stopped) {
            attempts << stopped.error();
            continue;
        }
        QFile file(out);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        bytes = file.readAll();
        toned = toneWindows(bytes.mid(WavHead::kSize));
        attempts << QStringLiteral("%1 bytes, %2 tone windows").arg(bytes.size()).arg(toned);
    }
    server->stopTone();

    const WavHead head = WavHead::fromBytes(bytes);
    EXPECT_TRUE(head.isPcmWithData());
    EXPECT_EQ(head.sampleRate, kRate);
    EXPECT_EQ(head.channels, 1);
    EXPECT_EQ(head.bitsPerSample, 16);
    EXPECT_EQ(head.dataSize, bytes.size() - WavHead::kSize);
    EXPECT_GE(toned, 5) << "0.1 s windows holding the tone; attempts: "
                        << attempts.join("; ").toStdString();
}

} // namespace
