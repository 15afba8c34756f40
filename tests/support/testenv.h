#pragma once

#include "platform/result/result.h"

#include <QEventLoop>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

// A private program folder and registry file for one test. What a test builds
// is given path(); $LEXIPHON_HOME and $LEXIPHON_REGISTRY name it too, for the
// programs a test starts and the test of the folder's resolution.
class TestHome {
  public:
    TestHome();
    ~TestHome();
    QString path() const { return dir_.path(); }
    QString tempFolder() const; // path() + "/tmp"
    QString file(const QString& name) const { return dir_.path() + "/" + name; }
    QString registryPath() const { return file("registry.ini"); }
    // Creates letter/ with the 52 letter recordings copied from the build.
    void addLetters() const;

  private:
    QTemporaryDir dir_;
    QByteArray oldHome_;
    QByteArray oldRegistry_;
};

// Writes a canonical 16-bit PCM WAV file of the given length (a quiet tone).
void writeTestWav(const QString& path, double seconds, int sampleRate = 16000, int channels = 1,
                  int bits = 16);

// The bytes of a file, empty when it cannot be read.
QByteArray fileContents(const QString& path);
// Creates or replaces the file with the bytes; fails the test when it cannot.
void writeFileContents(const QString& path, const QByteArray& bytes);

// For ASSERT_TRUE(succeeded(...)): a failed Status shows its message.
inline ::testing::AssertionResult succeeded(const Status& status) {
    if (status) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << status.error().toStdString();
}
template <class T>::testing::AssertionResult succeeded(const Result<T>& result) {
    return succeeded(result ? Status::success() : Status(Failure{result.error()}));
}

// Runs the thread's events until the sender emits the signal; false when it
// has not after the given time.
template <class Sender, class Signal>
bool waitFor(const Sender* sender, Signal signal, int milliseconds = 30000) {
    QEventLoop loop;
    bool seen = false;
    QObject::connect(sender, signal, &loop, [&] {
        seen = true;
        loop.quit();
    });
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
    return seen;
}

// Readable QString values in test failure messages.
#include <ostream>
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE
