/*
 * Starts a program with posix_spawn in a new process group, with its descriptors 0 to 2 (and 3
 * when given) set from the caller's and every higher one closed. It then opens a pidfd on the
 * program so that its end can be polled. waitFinished polls that pidfd and reaps the program with
 * waitpid, recording its exit code or signal. killGroup sends SIGKILL to the whole group and waits
 * without limit. The destructor calls killGroup whenever a program was started, even one that has
 * already ended, and then closes the pidfd.
 */
#include "platform/speech/childprocess.h"

#include <QFile>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace speech {

namespace {

// posix_spawn's attributes and file actions, destroyed with the scope.
struct SpawnSetup {
    // Value-initialised here, then set up by the init calls in the constructor and destroyed in
    // reverse order.
    posix_spawnattr_t attributes{};
    posix_spawn_file_actions_t actions{};
    SpawnSetup() {
        posix_spawnattr_init(&attributes);
        posix_spawn_file_actions_init(&actions);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    // The descriptor becomes the child's target one; -1 opens /dev/null.
    int place(int from, int target, int nullMode) {
        return from >= 0
                   ? posix_spawn_file_actions_adddup2(&actions, from, target)
                   : posix_spawn_file_actions_addopen(&actions, target, "/dev/null", nullMode, 0);
    }
};

} // namespace

ChildProcess::~ChildProcess() {
    if (started()) {
        killGroup();
    }
    if (pidfd_ >= 0) {
        ::close(pidfd_);
    }
}

Status ChildProcess::start(const QString& program, const QStringList& arguments,
                           const Descriptors& descriptors) {
    SpawnSetup setup;
    // Its own group, so that the whole of it can be ended; signals the
    // program may have ignored or blocked (a broken pipe) act normally again.
    sigset_t none;
    sigset_t defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    for (const int s : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGCHLD}) {
        sigaddset(&defaults, s);
    }
    // Group 0 together with POSIX_SPAWN_SETPGROUP makes the child the leader of a new group whose
    // id is its pid, which kill(-pid_) in killGroup relies on.
    posix_spawnattr_setpgroup(&setup.attributes, 0);
    posix_spawnattr_setsigmask(&setup.attributes, &none);
    posix_spawnattr_setsigdefault(&setup.attributes, &defaults);
    posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK |
                                                    POSIX_SPAWN_SETSIGDEF);
    int failed = setup.place(descriptors.input, 0, O_RDONLY) |
                 setup.place(descriptors.output, 1, O_WRONLY) |
                 setup.place(descriptors.error, 2, O_WRONLY);
    if (descriptors.extra >= 0) {
        failed |= posix_spawn_file_actions_adddup2(&setup.actions, descriptors.extra, 3);
    }
    // Nothing else of this process reaches the program.
    failed |=
        posix_spawn_file_actions_addclosefrom_np(&setup.actions, descriptors.extra >= 0 ? 4 : 3);
    if (failed != 0) {
        return Failure{QStringLiteral("cannot prepare %1: %2").arg(program, strerror(failed))};
    }
    const QByteArray path = QFile::encodeName(program);
    // argv[0] is the encoded program path; args owns the bytes argv points into, so it must live
    // until posix_spawn returns.
    std::vector<QByteArray> args{path};
    for (const QString& a : arguments) {
        args.push_back(a.toLocal8Bit());
    }
    std::vector<char*> argv;
    for (QByteArray& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawn returns the error number rather than setting errno.
    if (const int error = posix_spawn(&pid, path.constData(), &setup.actions, &setup.attributes,
                                      argv.data(), environ);
        error != 0) {
        return Failure{QStringLiteral("%1 did not start: %2").arg(program, strerror(error))};
    }
    pid_ = pid;
    // The pidfd becomes readable when the program ends; if it cannot be opened, the running
    // program is killed before the failure is returned.
    pidfd_ = int(::syscall(SYS_pidfd_open, pid, 0));
    if (pidfd_ < 0) {
        const int error = errno;
        killGroup();
        return Failure{QStringLiteral("%1 cannot be watched: %2").arg(program, strerror(error))};
    }
    return Status::success();
}

bool ChildProcess::waitFinished(int milliseconds) {
    if (ended_ || !started()) {
        return true;
    }
    pollfd ready{pidfd_, POLLIN, 0};
    int n = 0;
    // A signal interrupting poll retries it; a timeout of 0 (as running() uses) returns at once,
    // and a timeout or other error gives false.
    do {
        n = ::poll(&ready, 1, milliseconds);
    } while (n < 0 && errno == EINTR);
    if (n <= 0) {
        return false;
    }
    int status = 0;
    if (::waitpid(pid_, &status, 0) == pid_) {
        // exit(3) gives code 3 and signal 0; SIGKILL gives code 0 and signal 9.
        code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 0;
        signal_ = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    }
    // Later calls return at once without polling or waiting again.
    ended_ = true;
    return true;
}

void ChildProcess::killGroup() {
    if (!started()) {
        return;
    }
    // The group outlives its leader while anything of it runs.
    ::kill(-pid_, SIGKILL);
    waitFinished(-1);
}

QString ChildProcess::howItEnded() const {
    if (!ended_) {
        return {};
    }
    if (signal_ == 0) {
        return QStringLiteral("exited with status %1").arg(code_);
    }
    // For example, signal 11 gives "crashed (signal 11)" and signal 9 gives "was killed (signal
    // 9)".
    const bool crash = signal_ == SIGSEGV || signal_ == SIGABRT || signal_ == SIGBUS ||
                       signal_ == SIGFPE || signal_ == SIGILL;
    return QStringLiteral("%1 (signal %2)")
        .arg(crash ? QStringLiteral("crashed") : QStringLiteral("was killed"))
        .arg(signal_);
}

} // namespace speech
