// The real program started twice: the second start brings the first one's
// window forward and ends; a lock left by a killed copy does not block.
#include "tests/support/testenv.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <memory>

namespace {

// Waits (without a time being tested) until the condition holds; false after a minute.
bool eventually(const std::function<bool()>& condition) {
    const QDeadlineTimer deadline(60000);
    while (!condition()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QThread::msleep(20);
    }
    return true;
}

class SingleInstanceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(runtime_.isValid());
        env_ = QProcessEnvironment::systemEnvironment();
        env_.insert("QT_QPA_PLATFORM", "offscreen");
        env_.insert("LEXIPHON_REGISTRY", home_.registryPath());
        env_.insert("XDG_RUNTIME_DIR", runtime_.path());
    }
    void TearDown() override {
        for (auto& p : started_) {
            p->kill();
            p->waitForFinished();
        }
    }

    QProcess& start() {
        started_.push_back(std::make_unique<QProcess>());
        QProcess& p = *started_.back();
        p.setProcessEnvironment(env_);
        p.start(QStringLiteral(SONREL_PROGRAM), {});
        EXPECT_TRUE(p.waitForStarted());
        return p;
    }
    // The copy that holds the lock and answers later starts.
    bool isTheRunningCopy(const QProcess& p) const {
        QFile lock(runtime_.filePath("sonrel.lock"));
        return lock.open(QIODevice::ReadOnly) &&
               lock.readLine().trimmed() == QByteArray::number(p.processId()) &&
               QFile::exists(runtime_.filePath("sonrel.socket"));
    }
    static QString errorsOf(QProcess& p, QString& seen) {
        p.waitForReadyRead(100);
        seen += QString::fromUtf8(p.readAllStandardError());
        return seen;
    }

    TestHome home_;
    QTemporaryDir runtime_;
    QProcessEnvironment env_;
    std::vector<std::unique_ptr<QProcess>> started_;
};

TEST_F(SingleInstanceTest, ASecondStartRaisesTheFirstAndEnds) {
    QProcess& first = start();
    ASSERT_TRUE(eventually([&] { return isTheRunningCopy(first); }));

    QProcess& second = start();
    ASSERT_TRUE(second.waitForFinished(60000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(QString::fromUtf8(second.readAllStandardError()).contains("already running"));

    QString firstErrors;
    EXPECT_TRUE(eventually([&] {
        return errorsOf(first, firstErrors).contains("brought to the front by a second start");
    })) << firstErrors.toStdString();
    EXPECT_EQ(first.state(), QProcess::Running);
}

TEST_F(SingleInstanceTest, ALockLeftByAKilledCopyDoesNotBlock) {
    QProcess& killed = start();
    ASSERT_TRUE(eventually([&] { return isTheRunningCopy(killed); }));
    killed.kill(); // SIGKILL: the lock file and the socket stay behind
    ASSERT_TRUE(killed.waitForFinished());
    ASSERT_TRUE(QFile::exists(runtime_.filePath("sonrel.lock")));

    QProcess& next = start();
    ASSERT_TRUE(eventually([&] { return isTheRunningCopy(next); }));
    EXPECT_EQ(next.state(), QProcess::Running);
    // And it answers the start after it.
    QProcess& later = start();
    ASSERT_TRUE(later.waitForFinished(60000));
    EXPECT_EQ(later.exitCode(), 0);
    QString errors;
    EXPECT_TRUE(eventually(
        [&] { return errorsOf(next, errors).contains("brought to the front by a second start"); }));
}

} // namespace
