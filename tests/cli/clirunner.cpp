/*
 * Runs the lexiphon-cli program named by LEXIPHON_CLI as a child process and gathers its exit
 * code, stdout and stderr as UTF-8. Two factories return functions that QProcess runs in the child
 * before the program starts: one caps file size, the other drops the capabilities that let root
 * ignore file modes. fileModesCanHold tells a test beforehand whether the second can work, so the
 * test can skip instead.
 */
#include "tests/cli/clirunner.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <csignal>
#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

std::function<void()> fileSizeLimit(qint64 bytes) {
    return [bytes] {
        // With SIGXFSZ ignored, a write past the limit fails instead of killing the child. Both
        // the soft and the hard limit are set to bytes.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{static_cast<rlim_t>(bytes), static_cast<rlim_t>(bytes)};
        setrlimit(RLIMIT_FSIZE, &limit);
    };
}

std::function<void()> fileModesHold() {
    return [] {
        // Root's program gets the bounding set: without these, root reads
        // and writes by the file modes like anyone else.
        for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER}) {
            // Return values are ignored. fileModesCanHold checks beforehand for CAP_SETPCAP, which
            // PR_CAPBSET_DROP needs.
            prctl(PR_CAPBSET_DROP, cap, 0, 0, 0);
        }
    };
}

bool fileModesCanHold() {
    if (geteuid() != 0) {
        return true;
    }
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral(R"(CapEff:\s*([0-9a-f]+))"))
                                          .match(QString::fromLatin1(status.readAll()));
    // CapEff is a hex mask, and the bit at CAP_SETPCAP decides the answer.
    return m.hasMatch() && (m.captured(1).toULongLong(nullptr, 16) >> CAP_SETPCAP & 1) != 0;
}

CliRun runCli(const QStringList& arguments, const std::function<void()>& inChild) {
    return runCliAt(QStringLiteral(LEXIPHON_CLI), arguments, inChild);
}

CliRun runCliAt(const QString& program, const QStringList& arguments,
                const std::function<void()>& inChild) {
    QProcess p;
    if (inChild) {
        p.setChildProcessModifier(inChild);
    }
    p.start(program, arguments);
    // Closing stdin means a program that reads it sees end of input instead of waiting.
    p.closeWriteChannel();
    CliRun r;
    // After 120 seconds the child is killed, and the result keeps code -1 and empty output.
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    // A crash or kill also gives code -1, so it never passes as an exit code.
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}
