// Audio threads flush denormals: set once in main(), inherited by every thread
// started afterwards, whichever way it is started.
#include "platform/denormals/denormals.h"

#include <QThread>
#include <cfloat>
#include <gtest/gtest.h>
#include <thread>

namespace {

// A value that decays below the smallest normal number, as a filter's
// output does on silence.
float decayed() {
    volatile float value = FLT_MIN;
    volatile float factor = 0.5F;
    return value * factor;
}

struct Seen {
    bool flushed = false;
    float decay = 1.0F;
};

Seen onThisThread() {
    return {denormals::flushedToZero(), decayed()};
}

} // namespace

TEST(Denormals, EveryKindOfThreadFlushes) {
    ASSERT_TRUE(denormals::flushedToZero()) << "the test main sets it before anything starts";
    EXPECT_EQ(onThisThread().decay, 0.0F);

    Seen std;
    std::thread([&] { std = onThisThread(); }).join();
    EXPECT_TRUE(std.flushed);
    EXPECT_EQ(std.decay, 0.0F);

    Seen qt;
    QThread* thread = QThread::create([&] { qt = onThisThread(); });
    thread->start();
    thread->wait();
    delete thread;
    EXPECT_TRUE(qt.flushed);
    EXPECT_EQ(qt.decay, 0.0F);

    // Two generations down: a thread started by a worker.
    Seen nested;
    std::thread([&] { std::thread([&] { nested = onThisThread(); }).join(); }).join();
    EXPECT_TRUE(nested.flushed);
    EXPECT_EQ(nested.decay, 0.0F);
}
