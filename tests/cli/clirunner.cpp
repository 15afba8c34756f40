#include "tests/cli/clirunner.h"

#include <QFile>
#include <QProcess>
#include <csignal>
#include <sys/resource.h>

std::function<void()> fileSizeLimit(qint64 bytes) {
    return [bytes] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{static_cast<rlim_t>(bytes), static_cast<rlim_t>(bytes)};
        setrlimit(RLIMIT_FSIZE, &limit);
    };
}

CliRun runCli(const QStringList& arguments, const std::function<void()>& inChild) {
    QProcess p;
    if (inChild) {
        p.setChildProcessModifier(inChild);
    }
    p.start(QStringLiteral(LEXIPHON_CLI), arguments);
    p.closeWriteChannel();
    CliRun r;
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}
