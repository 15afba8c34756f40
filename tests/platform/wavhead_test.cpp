/*
 * Checks WavHead, the 44-byte RIFF/WAVE header of a PCM file. pcm() builds a header from the rate,
 * channels, bit depth and data size, toBytes and fromBytes convert it to and from bytes,
 * isRiffWave and isPcmWithData classify any bytes, and readHead loads a header from a file.
 */
#include "platform/wav/wavhead.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// In the standard header layout, byte 20 is the low byte of the format tag, so a tag other than
// PCM's 1 leaves the rest of the header valid.
QByteArray withFormatTag(QByteArray bytes, char tag) {
    bytes[20] = tag;
    return bytes;
}

} // namespace

TEST(WavHead, PcmHeaderHasTheCanonicalBytes) {
    // 8 kHz 8-bit mono with 100 bytes of samples, written out field by field.
    const QByteArray expected = QByteArray::fromHex("52494646"
                                                    "88000000"
                                                    "57415645"
                                                    "666d7420"
                                                    "10000000"
                                                    "0100"
                                                    "0100"
                                                    "401f0000"
                                                    "401f0000"
                                                    "0100"
                                                    "0800"
                                                    "64617461"
                                                    "64000000");
    // One 8-bit channel at 8000 samples a second gives a byte rate of 8000 and a block align of 1,
    // and the RIFF size is 100 + 36 = 136.
    EXPECT_EQ(WavHead::pcm(8000, 1, 8, 100).toBytes(), expected);
}

TEST(WavHead, PcmHeadersSurviveTheRoundTrip) {
    const struct {
        int rate, channels, bits;
        qint32 dataSize;
        qint32 byteRate;
        qint16 blockAlign;
    } cases[] = {
        {11025, 2, 8, 0, 22050, 2},
        {16000, 1, 16, 32000, 32000, 2},
        {48000, 2, 16, WavHead::kMaxDataSize, 192000, 4},
    };
    // byteRate is rate * channels * bits / 8 and blockAlign is channels * bits / 8: for example
    // 48000 * 2 * 16 / 8 = 192000 and 2 * 16 / 8 = 4.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        const QByteArray bytes = WavHead::pcm(c.rate, c.channels, c.bits, c.dataSize).toBytes();
        ASSERT_EQ(bytes.size(), WavHead::kSize);
        // Parsing the bytes and writing them out again must give the same bytes.
        const WavHead h = WavHead::fromBytes(bytes);
        EXPECT_EQ(h.toBytes(), bytes);
        EXPECT_EQ(h.sampleRate, c.rate);
        EXPECT_EQ(h.channels, c.channels);
        EXPECT_EQ(h.bitsPerSample, c.bits);
        EXPECT_EQ(h.byteRate, c.byteRate);
        EXPECT_EQ(h.blockAlign, c.blockAlign);
        EXPECT_EQ(h.dataSize, c.dataSize);
        // Widened first, so the sum is formed in 64 bits whatever the value of kMaxDataSize.
        EXPECT_EQ(h.riffSize, qint64{c.dataSize} + 36);
    }
}

TEST(WavHead, ChecksTellWavesFromOtherBytes) {
    const QByteArray pcm = WavHead::pcm(16000, 1, 16, 32000).toBytes();
    const struct {
        const char* what;
        QByteArray bytes;
        bool riffWave, pcmWithData;
    } cases[] = {
        {"PCM with samples", pcm, true, true},
        {"empty data chunk", WavHead::pcm(16000, 1, 16, 0).toBytes(), true, false},
        {"compressed format", withFormatTag(pcm, 3), true, false},
        {"RIFF of another kind", QByteArray(pcm).replace(8, 4, "AVI "), false, false},
        {"text", "hello, this is not audio\n", false, false},
        {"cut after WAVE", pcm.left(12), true, false},
        {"cut inside WAVE", pcm.left(10), false, false},
        {"no bytes", QByteArray(), false, false},
    };
    // A zero data size or a non-PCM tag is still RIFF WAVE but not PCM with data; 12 bytes are
    // enough for the RIFF WAVE check and 10 are not.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const WavHead h = WavHead::fromBytes(c.bytes);
        EXPECT_EQ(h.isRiffWave(), c.riffWave);
        EXPECT_EQ(h.isPcmWithData(), c.pcmWithData);
    }
}

TEST(WavHead, ReadHeadTakesWhatTheFileHolds) {
    QTemporaryDir dir;
    const QByteArray pcm = WavHead::pcm(22050, 2, 16, 4).toBytes();
    const struct {
        const char* name;
        std::optional<QByteArray> contents; // nullopt: the file is not written
        std::optional<QByteArray> head;     // nullopt: nothing read
    } cases[] = {
        {"full.wav", pcm + "\1\2\3\4", pcm},
        {"short.wav", pcm.left(30), pcm.left(30) + QByteArray(14, '\0')},
        {"empty.wav", QByteArray(), QByteArray(WavHead::kSize, '\0')},
        {"missing.wav", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(c.name);
        if (c.contents) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(*c.contents);
        }
        // A file shorter than the header is read and padded with zeros to kSize, so 30 bytes
        // become those 30 plus 14 zeros; bytes after the header are ignored, and only a file that
        // cannot be opened gives nullopt.
        const std::optional<WavHead> h = readHead(path);
        ASSERT_EQ(h.has_value(), c.head.has_value());
        if (h) {
            EXPECT_EQ(h->toBytes(), *c.head);
        }
    }
    // A folder cannot be read as a file.
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.wav"));
    // A folder cannot be opened for reading, so it gives nullopt just as a missing file does.
    EXPECT_FALSE(readHead(dir.filePath("folder.wav")));
}
