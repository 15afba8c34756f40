/*
 * Runs the encoder wrappers against real files in a per-test home folder: the wrapper around the
 * external lame program, and the in-process encoder. The fixture resolves lame from PATH once per
 * test and fails in SetUp when it is absent, so no test body runs without it. The tests check
 * encode/decode round trips against the WAV header that comes back, and which EncodeCode each kind
 * of failure yields. They also cover MP3 input that starts with a tag and padding, the order in
 * which lame is looked up, event handling while waiting, and the argument lists passed to lame.
 */
#include "lexiphon/generation/wavmerge.h"
#include "platform/encoder/audioheaders.h"
#include "platform/encoder/encoder.h"
#include "platform/prompts/prompts.h"
#include "tests/generation/audiofixtures.h"
#include "tests/support/testenv.h"

#include <QFile>
#include <QStandardPaths>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

using encoder::EncodeCode;
using encoder::Lame;

class EncoderTest : public ::testing::Test {
  protected:
    // A fatal failure in SetUp stops the test body from running, so a machine without lame reports
    // every test as failed rather than letting them pass unchecked.
    void SetUp() override {
        if (lame.program().isEmpty()) {
            GTEST_FAIL() << "lame is not installed";
        }
    }

    TestHome home;
    // findExecutable returns an empty string when lame is not on PATH; SetUp tests for that
    // through program().
    Lame lame{QStandardPaths::findExecutable("lame")};
};

TEST_F(EncoderTest, RoundTripGivesSixteenKilohertzMonoPcm) {
    writeTestWav(home.file("in.wav"), 1.0, 22050, 2);
    const auto encoded = lame.encode("32", home.file("in.wav"), home.file("out.mp3"));
    ASSERT_TRUE(encoded.ok()) << encoded.error().toStdString();
    EXPECT_TRUE(encoder::isMp3(home.file("out.mp3")));
    // A positive process id shows the encode went through a started lame process.
    EXPECT_GT(lame.lastProcessId(), 0);

    const auto decoded = lame.decode(home.file("out.mp3"), home.file("back.wav"));
    ASSERT_TRUE(decoded.ok()) << decoded.error().toStdString();
    ScriptedPrompts prompts;
    const WavHead h = readwavhead(home.file("back.wav"), prompts);
    EXPECT_EQ(h.waveId, QByteArray("WAVE"));
    EXPECT_EQ(h.formatTag, 1);
    EXPECT_EQ(h.sampleRate, 16000);
    EXPECT_EQ(h.channels, 1);
    EXPECT_EQ(h.bitsPerSample, 16);
    // 32000 bytes is one second of 16 kHz mono 16-bit audio: 16000 samples × 1 channel × 2 bytes.
    EXPECT_GE(h.dataSize, 32000); // the codec adds some padding, never removes audio
    // Header plus data equals the file size, so nothing follows the data chunk.
    EXPECT_EQ(QFile(home.file("back.wav")).size(), WavHead::kSize + h.dataSize);

    // The decoded file goes round again as MP3 input.
    const auto again = lame.encode("32", home.file("out.mp3"), home.file("again.mp3"), true);
    // The true flag marks the input as MP3, so the previous output is fed back as MP3 input.
    EXPECT_TRUE(again.ok()) << again.error().toStdString();
}

TEST_F(EncoderTest, TextGivenAsWavIsAFailureThoughLameSucceeds) {
    writeText(home.file("notes.wav"), "hello, this is not audio\n");
    // lame itself takes the text for raw samples and reports success ...
    const auto raw =
        lame.runlame(encoder::encodeArguments("32", home.file("notes.wav"), home.file("raw.mp3")));
    // lame's exit status alone does not reject the text.
    EXPECT_TRUE(raw.ok());
    // ... so the checked encode looks at the files.
    writeText(home.file("stale.mp3"), "left over from an earlier run");
    // The output name already holds an old file; a BadInput result must leave no file there, which
    // the last check below confirms.
    const auto checked = lame.encode("32", home.file("notes.wav"), home.file("stale.mp3"));
    EXPECT_EQ(checked.code(), EncodeCode::BadInput);
    EXPECT_FALSE(checked.error().isEmpty());
    EXPECT_FALSE(QFile::exists(home.file("stale.mp3")));

    // Declared as MP3 input, the same text is rejected as well.
    const auto asMp3 = lame.encode("32", home.file("notes.wav"), home.file("x.mp3"), true);
    EXPECT_FALSE(asMp3.ok());
}

TEST_F(EncoderTest, FailuresAreReportedNotCrashed) {
    const auto missingInput =
        lame.runlame(encoder::encodeArguments("32", home.file("none.wav"), home.file("o.mp3")));
    // lame exits non-zero on a missing input, and the wrapper reports ExitCode with that exit
    // code.
    EXPECT_EQ(missingInput.code(), EncodeCode::ExitCode);
    EXPECT_NE(missingInput.exitCode(), 0);

    const auto notFound = Lame(QString()).encode("32", home.file("in.wav"), home.file("o.mp3"));
    // With an empty program path and no input file, BadInput is reported instead of NotFound, so
    // the input is checked before the program.
    EXPECT_EQ(notFound.code(), EncodeCode::BadInput); // nothing to encode comes first
    writeTestWav(home.file("in.wav"), 0.5);
    // Once the input exists, the empty program path yields NotFound.
    EXPECT_EQ(Lame(QString()).encode("32", home.file("in.wav"), home.file("o.mp3")).code(),
              EncodeCode::NotFound);
    // A path that names no file makes runlame report FailedToStart.
    EXPECT_EQ(Lame(home.file("no-such-lame")).runlame({"--version"}).code(),
              EncodeCode::FailedToStart);
}

// The in-process encoder says what kind of failure it met, as the program's runner does.
TEST_F(EncoderTest, InProcessFailuresCarryTheirCode) {
    writeText(home.file("notes.wav"), "hello, this is not audio\n");
    writeTestWav(home.file("in.wav"), 0.5);
    // This encoder runs no process, which is why every case below expects exit code 0.
    encoder::InProcessEncoder inProcess;
    struct Case {
        const char* name;
        std::function<encoder::EncodeStatus()> call;
        EncodeCode code;
    };
    // Each case pairs a call with the code it must return.
    const Case cases[] = {
        {"text as WAV",
         [&] { return inProcess.encode("32", home.file("notes.wav"), home.file("a.mp3")); },
         EncodeCode::BadInput},
        {"text as MP3",
         [&] { return inProcess.decode(home.file("notes.wav"), home.file("b.wav")); },
         EncodeCode::BadInput},
        {"output folder missing",
         [&] { return inProcess.encode("32", home.file("in.wav"), home.file("none/c.mp3")); },
         EncodeCode::BadOutput},
        {"written", [&] { return inProcess.encode("32", home.file("in.wav"), home.file("d.mp3")); },
         EncodeCode::Ok},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const encoder::EncodeStatus result = c.call();
        EXPECT_EQ(result.code(), c.code);
        EXPECT_EQ(result.ok(), c.code == EncodeCode::Ok);
        // The error text is empty exactly when the result is Ok.
        EXPECT_EQ(result.error().isEmpty(), c.code == EncodeCode::Ok);
        EXPECT_EQ(result.exitCode(), 0);
    }
}

TEST_F(EncoderTest, Mp3InputMayStartWithATagAndPadding) {
    writeTestWav(home.file("in.wav"), 0.5);
    ASSERT_TRUE(lame.encode("32", home.file("in.wav"), home.file("plain.mp3")).ok());
    const QByteArray frames = fileContents(home.file("plain.mp3"));
    // An ID3v2.4 tag of 20 bytes, sizes in 7-bit bytes.
    const QByteArray tag = QByteArray("ID3\x04\x00\x00\x00\x00\x00\x14", 10) + QByteArray(20, 'T');
    struct Case {
        const char* name;
        QByteArray bytes;
        bool accepted;
    };
    // The last case puts one zero byte more than kMp3SyncWindow between the tag and the frames,
    // and such input must be refused by both isMp3 and encode.
    const Case cases[] = {
        {"no tag", frames, true},
        {"tag", tag + frames, true},
        {"tag and padding", tag + QByteArray(3000, '\0') + frames, true},
        {"padding beyond the window", tag + QByteArray(encoder::kMp3SyncWindow + 1, '\0') + frames,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeText(home.file("in.mp3"), c.bytes);
        EXPECT_EQ(encoder::isMp3(home.file("in.mp3")), c.accepted);
        const auto encoded = lame.encode("32", home.file("in.mp3"), home.file("out.mp3"), true);
        // encode with MP3 input must agree with isMp3 on every case.
        EXPECT_EQ(encoded.code(), c.accepted ? EncodeCode::Ok : EncodeCode::BadInput);
        if (c.accepted) {
            EXPECT_TRUE(encoder::checkRecording(home.file("in.mp3")));
            const auto decoded = lame.decode(home.file("out.mp3"), home.file("back.wav"));
            EXPECT_TRUE(decoded.ok()) << decoded.error().toStdString();
            // At least the header plus 16000 bytes: half a second of 16 kHz mono 16-bit audio.
            EXPECT_GE(QFile(home.file("back.wav")).size(), WavHead::kSize + 16000);
        }
    }
}

TEST_F(EncoderTest, FindsLameInTheProgramFolderFirstThenOnPath) {
    // Without a lame file in the given folder, findLame falls back to the one found on PATH.
    EXPECT_EQ(encoder::findLame(home.path()), lame.program());
    ASSERT_TRUE(QFile::copy(lame.program(), home.file("lame")));
    // A copy placed in the given folder is preferred over the one on PATH.
    EXPECT_EQ(encoder::findLame(home.path()), home.file("lame"));
    QFile::remove(home.file("lame"));

    const QByteArray oldPath = qgetenv("PATH");
    // With PATH set to a folder that holds no lame, nothing is found.
    qputenv("PATH", home.path().toUtf8());
    const QString none = encoder::findLame(home.path());
    // PATH is restored right after the call, before any check, so later tests see the real PATH.
    qputenv("PATH", oldPath);
    EXPECT_TRUE(none.isEmpty());
}

TEST_F(EncoderTest, WindowEventsRunWhileWaiting) {
    writeTestWav(home.file("in.wav"), 2.0);
    bool ticked = false;
    // A zero-delay single shot runs only when events are processed, so ticked shows that encode
    // handles events while it waits for lame.
    QTimer::singleShot(0, [&ticked] { ticked = true; });
    ASSERT_TRUE(lame.encode("32", home.file("in.wav"), home.file("out.mp3")).ok());
    EXPECT_TRUE(ticked);
}

TEST_F(EncoderTest, ArgumentListsKeepFileNamesWhole) {
    // A name starting with '-' gets a "./" prefix so lame cannot take it for an option; a name
    // with a space stays one list entry.
    EXPECT_EQ(encoder::encodeArguments("32", "a b.wav", "-x.mp3", true),
              (QStringList{"--mp3input", "-a", "--cbr", "-b", "32", "--resample", "16", "a b.wav",
                           "./-x.mp3"}));
    // Quotes and a semicolon pass through unchanged as single entries.
    EXPECT_EQ(encoder::decodeArguments("c \"d\".mp3", "e;rm x.wav"),
              (QStringList{"--decode", "c \"d\".mp3", "e;rm x.wav"}));
}

} // namespace
