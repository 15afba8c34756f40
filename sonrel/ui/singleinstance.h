#pragma once

#include "platform/result/result.h"

#include <QLockFile>
#include <QObject>
#include <QString>

class QLocalServer;

namespace sonrel {

// One copy of Sonrel at a time. The first copy holds a lock file and listens
// on a local socket beside it; a later start finds the lock taken, asks the
// running copy to bring its window to the front, and ends. A lock left by a
// copy that was killed is taken over (its process no longer runs).
class SingleInstance : public QObject {
    Q_OBJECT
  public:
    // The lock and the socket live in the folder: the user's runtime folder
    // ($XDG_RUNTIME_DIR) unless told otherwise.
    explicit SingleInstance(QString folder = defaultFolder(), QObject* parent = nullptr);
    ~SingleInstance() override;

    static QString defaultFolder();

    // Success when this copy may run: it holds the lock and answers later
    // starts (or no lock can be made at all, and it runs unguarded). A failure,
    // saying so, when another copy holds the lock.
    [[nodiscard]] Status claim();

    // Asks the running copy to come to the front; true when it answered.
    bool raiseRunningCopy(int timeoutMs = 5000);

  signals:
    // A later start asked for the window.
    void raiseRequested();

  private:
    void answer();

    QString folder_;
    QLockFile lock_;
    QLocalServer* server_ = nullptr;
};

} // namespace sonrel
