// The clip player on Qt Multimedia: a clip starts where it is asked to, also
// the first time its file is played. Without a sound device the player still
// plays silently and reports its position, which is what is checked here.
#include "platform/encoder/codec.h"
#include "platform/media/deviceclipplayer.h"
#include "platform/wav/wavhead.h"
#include "tests/support/steppedtone.h"
#include "tests/support/testenv.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QtEndian>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

namespace {

constexpr int kSeconds = 6;

bool runUntil(const std::function<bool()>& condition) {
    for (QDeadlineTimer deadline(15000); !deadline.hasExpired();) {
        if (condition()) {
            return true;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return condition();
}

struct Play {
    const char* file;
    double start;
    const char* what;
};

} // namespace

TEST(DeviceClipPlayerTest, ClipsStartAtTheirStartOnTheFirstPlayOfAFile) {
    TestHome home;
    const QByteArray wav = steppedToneWav(kSeconds);
    writeFileContents(home.file("steps.wav"), wav);
    const Result<QByteArray> mp3 =
        encoder::encodeWavMp3(QStringLiteral("64"), wav, QStringLiteral("steps.wav"));
    ASSERT_TRUE(succeeded(mp3));
    writeFileContents(home.file("steps.mp3"), *mp3);

    media::DeviceClipPlayer player;
    const Play plays[] = {
        {"steps.wav", 2, "the first play of a WAV"},
        {"steps.wav", 4, "the same file again"},
        {"steps.mp3", 3, "the first play of an MP3, while another clip plays"},
        {"steps.wav", 1, "back to the WAV"},
    };
    for (const Play& p : plays) {
        SCOPED_TRACE(p.what);
        player.play(home.file(p.file), p.start);
        // Playing has begun once the position moves on from where it first shows.
        ASSERT_TRUE(runUntil([&] { return player.position() > 0.2; }));
        const double first = player.position();
        ASSERT_TRUE(runUntil([&] { return player.position() > first + 0.2; }));
        const double at = player.position();
        EXPECT_GE(at, p.start);
        EXPECT_LT(at, p.start + 1) << "playing is not in the second of the start";
    }
    player.stop();
}
