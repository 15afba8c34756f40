#pragma once

#include "platform/result/result.h"

#include <QString>
#include <QStringList>
#include <sys/types.h>

namespace speech {

// A program the speech layer runs (festival, a command voice): in a process
// group of its own, with only the descriptors it is given, so that ending
// the group ends everything it started. The destructor kills the group and
// reaps the program.
class ChildProcess {
  public:
    // Descriptors the program gets; -1 gives it /dev/null. extra becomes its
    // descriptor 3 when set.
    struct Descriptors {
        int input = -1;
        int output = -1;
        int error = -1;
        int extra = -1;
    };

    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    Status start(const QString& program, const QStringList& arguments,
                 const Descriptors& descriptors);
    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    // Readable once the program has ended; -1 when not started.
    int endSignal() const { return pidfd_; }

    // Waits up to the time for the program to end (-1 without a limit); true
    // when it has ended, its status then known.
    bool waitFinished(int milliseconds);
    bool running() { return started() && !waitFinished(0); }
    // Ends the program and everything in its group (what it started and left
    // behind), and reaps it.
    void killGroup();

    bool exitedNormally() const { return ended_ && signal_ == 0; }
    int exitCode() const { return code_; }
    // How it ended, fit to follow "festival ": "exited with status 3", "was
    // killed (signal 9)", "crashed (signal 11)"; empty while it runs.
    QString howItEnded() const;

  private:
    pid_t pid_ = -1;
    int pidfd_ = -1;
    bool ended_ = false;
    int code_ = 0;
    int signal_ = 0;
};

} // namespace speech
