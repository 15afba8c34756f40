/*
 * Checks that the in-process MP3 codec gives the same bytes as running the lame program on the
 * same input. A Fixtures singleton writes the inputs once into a temporary folder: espeak-ng
 * speech, synthetic WAVs in several sample formats, WAVs with broken headers, and MP3s made by
 * lame itself. The parameterised test crosses every input with four bit rates and compares both
 * encoding and decoding. Further tests cover input held in memory, PCM fed in pieces, wrong kinds
 * of input whose errors must name it, and several threads at once.
 */
#include "platform/encoder/codec.h"
#include "platform/encoder/encoder.h"
#include "platform/wav/wavhead.h"
#include "tests/support/testenv.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QtEndian>
#include <cmath>
#include <future>
#include <gtest/gtest.h>

// The in-process codec against the lame program: the same input must give the
// same bytes.
namespace {

// An ASSERT inside a void helper returns only from this helper, so the calling code goes on after
// a failed open.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(bytes);
}

// Speech-like sound: a gliding tone, a chord that differs per channel and a
// little noise, at three quarters of full scale at most.
double signal(int frame, int channel, int rate) {
    const double t = static_cast<double>(frame) / rate;
    const double glide = std::sin(2 * M_PI * (200 + 900 * t) * t);
    const double chord = std::sin(2 * M_PI * (330 + 110 * channel) * t) +
                         0.5 * std::sin(2 * M_PI * 2500 * t + channel);
    // Deterministic noise: the product modulo 2001 lies in 0..2000 and is scaled to -1..1. For
    // example, frame 1 on channel 0 gives 7919 % 2001 = 1916, so the noise is 0.916.
    const double noise = static_cast<double>((frame * 7919 + channel * 104729) % 2001) / 1000 - 1;
    // The parts add to at most 0.3 + 0.2·1.5 + 0.05 = 0.65, so no integer format clips at volume
    // 1.
    return 0.3 * glide + 0.2 * chord + 0.05 * noise;
}

// A WAV of the signal: bits 8 (unsigned), 16, 24 or 32 as integers; 32 with
// isFloat as IEEE floats; volume scales the signal.
QByteArray makeWav(int rate, int channels, int bits, double seconds, bool isFloat = false,
                   double volume = 1.0) {
    // For example, 1.2 s at 44100 Hz rounds to 52920 frames, each holding one sample per channel.
    const int frames = static_cast<int>(std::lround(seconds * rate));
    QByteArray data;
    for (int i = 0; i < frames; ++i) {
        for (int c = 0; c < channels; ++c) {
            const double v = signal(i, c, rate) * volume;
            char b[4];
            if (isFloat) {
                qToLittleEndian(static_cast<float>(v), b);
            } else if (bits == 8) {
                // 8-bit WAV samples are unsigned with 128 as silence; v = 0.65 gives round(128 +
                // 82.55) = 211.
                b[0] = static_cast<char>(static_cast<quint8>(std::lround(128 + v * 127)));
            } else {
                // The sample is first scaled to the full 32-bit range. The memmove then keeps the
                // top bytes: for 24 bits it copies bytes 1..3 to the front, for 16 bits bytes
                // 2..3.
                qToLittleEndian(static_cast<qint32>(std::lround(v * 2147483647.0)), b);
                // the top bytes carry the sample; narrower widths keep those
                std::memmove(b, b + (32 - bits) / 8, bits / 8);
            }
            // Only bits/8 bytes of b go out per sample, so the 4-byte buffer serves every width.
            data.append(b, bits / 8);
        }
    }
    WavHead h = WavHead::pcm(rate, channels, bits, static_cast<qint32>(data.size()));
    // The format tag is 3 for IEEE float data and 1 for integer PCM.
    h.formatTag = isFloat ? 3 : 1;
    return h.toBytes() + data;
}

// The lame executable found on PATH; each call writes the output file and returns its bytes as the
// reference.
struct Program {
    encoder::Lame lame{QStandardPaths::findExecutable(QStringLiteral("lame"))};

    QByteArray encode(const QString& rate, const QString& in, const QString& out, bool mp3) {
        EXPECT_TRUE(lame.runlame(encoder::encodeArguments(rate, in, out, mp3)).ok())
            << rate.toStdString();
        // A failed run is only recorded by the EXPECT, and whatever is in the output file is still
        // returned.
        return fileContents(out);
    }
    QByteArray decode(const QString& in, const QString& out) {
        EXPECT_TRUE(lame.runlame(encoder::decodeArguments(in, out)).ok());
        return fileContents(out);
    }
};

struct Input {
    const char* name; // file name in the fixture folder
    bool mp3;
};
// Lets gtest print an input by its file name in parameter messages.
void PrintTo(const Input& input, std::ostream* os) {
    *os << input.name;
}

// The inputs, made once for all cases.
class Fixtures {
  public:
    // The function-local static builds every file on first use, once per test process, and C++
    // makes that initialisation thread-safe.
    static Fixtures& get() {
        static Fixtures f;
        return f;
    }
    QString path(const QString& name) const { return dir_.filePath(name); }

  private:
    // The order of steps matters: speech.wav and stereo44k.wav must exist before lame encodes
    // them, and tagged22k.mp3 before id3.mp3 is built from it.
    Fixtures() {
        const auto file = [this](const char* name) { return dir_.filePath(name); };
        QProcess speech;
        speech.start(QStringLiteral("espeak-ng"),
                     {"-w", file("speech.wav"), "Hello, this is a sentence to learn."});
        EXPECT_TRUE(speech.waitForFinished() && speech.exitCode() == 0) << "espeak-ng";
        writeBytes(file("mono16k.wav"), makeWav(16000, 1, 16, 1.5));
        writeBytes(file("stereo44k.wav"), makeWav(44100, 2, 16, 1.2));
        writeBytes(file("u8_11k.wav"), makeWav(11025, 1, 8, 1.0));
        writeBytes(file("s24_48k.wav"), makeWav(48000, 2, 24, 0.7));
        writeBytes(file("s32_8k.wav"), makeWav(8000, 1, 32, 0.9));
        writeBytes(file("float22k.wav"), makeWav(22050, 1, 32, 0.8, true));
        writeBytes(file("short.wav"), makeWav(16000, 1, 16, 0.01));
        writeBytes(file("silence.wav"), makeWav(16000, 1, 16, 1.0, false, 0.0));
        // The header claims twice the samples the file holds.
        QByteArray cut = makeWav(16000, 1, 16, 0.5);
        // Byte 40 is the data size field of the 44-byte header. For example, 0.5 s of 16 kHz mono
        // 16-bit audio holds 16000 sample bytes, and the field is set to claim 32000.
        qToLittleEndian<qint32>(static_cast<qint32>(2 * (cut.size() - WavHead::kSize)),
                                cut.data() + 40);
        writeBytes(file("cut.wav"), cut);
        // A RIFF/WAVE header libsndfile does not take: the program reads raw PCM.
        writeBytes(file("garbled.wav"), QByteArray("RIFF\x10\x00\x00\x00WAVEjunk", 16) +
                                            makeWav(16000, 1, 16, 0.3).mid(WavHead::kSize));
        Program program;
        // -t tells lame not to write its info tag frame, so plain.mp3 lacks the tag frame that
        // tagged22k.mp3 keeps.
        lame(program, {"-b", "48", file("speech.wav"), file("tagged22k.mp3")});
        lame(program, {"-t", "-b", "40", file("stereo44k.wav"), file("plain.mp3")});
        // An ID3v2 tag of 64 bytes, then 300 zero bytes, then the frames.
        QByteArray tag("ID3\x03\x00\x00\x00\x00\x00\x40", 10);
        // The 300 zero bytes lie past the 64 bytes the header declares, so a reader must skip them
        // before reaching the first frame.
        tag += QByteArray(64, 'T') + QByteArray(300, '\0');
        writeBytes(file("id3.mp3"), tag + fileContents(file("tagged22k.mp3")));
    }
    // A failed lame run is recorded with its full argument list, but the rest of the fixture is
    // still built.
    static void lame(Program& program, const QStringList& args) {
        EXPECT_TRUE(program.lame.runlame(args).ok()) << args.join(' ').toStdString();
    }

    // temp_ is declared before dir_, so it is constructed first and dir_ can take its path.
    QTemporaryDir temp_;
    QDir dir_{temp_.path()};
};

// The mp3 flag tells both lame and the in-process codec that the input is MP3 rather than WAV.
const Input kInputs[] = {
    {"speech.wav", false},   {"mono16k.wav", false}, {"stereo44k.wav", false},
    {"u8_11k.wav", false},   {"s24_48k.wav", false}, {"s32_8k.wav", false},
    {"float22k.wav", false}, {"short.wav", false},   {"silence.wav", false},
    {"cut.wav", false},      {"garbled.wav", false}, {"tagged22k.mp3", true},
    {"plain.mp3", true},     {"id3.mp3", true},
};

class CodecTest : public ::testing::TestWithParam<std::tuple<Input, int>> {
  protected:
    TestHome home;
    Program program;
};

TEST_P(CodecTest, EncodesAndDecodesAsTheProgram) {
    const auto& [input, kbps] = GetParam();
    const QString rate = QString::number(kbps);
    const QString in = Fixtures::get().path(input.name);
    const QByteArray expected = program.encode(rate, in, home.file("out.mp3"), input.mp3);
    ASSERT_FALSE(expected.isEmpty());
    const Result<QByteArray> mp3 = encoder::encodeMp3(rate, in, input.mp3);
    ASSERT_TRUE(succeeded(mp3));
    // EXPECT rather than ASSERT, so the decode half still runs after an encode mismatch.
    EXPECT_TRUE(*mp3 == expected) << "MP3 differs: " << mp3->size() << " vs " << expected.size();

    // Both decoders read lame's MP3, not the in-process one, so a mismatch here is a decoding
    // difference alone.
    const QByteArray wav = program.decode(home.file("out.mp3"), home.file("back.wav"));
    const Result<QByteArray> decoded = encoder::decodeMp3(expected);
    ASSERT_TRUE(succeeded(decoded));
    EXPECT_TRUE(*decoded == wav) << "WAV differs: " << decoded->size() << " vs " << wav.size();
}

// The 14 inputs times four bit rates give 56 cases. Dots in the file names become underscores, so
// the case names read like speech_wav_32.
INSTANTIATE_TEST_SUITE_P(Inputs, CodecTest,
                         ::testing::Combine(::testing::ValuesIn(kInputs),
                                            ::testing::Values(16, 32, 64, 128)),
                         [](const auto& p) {
                             QString name = QString::fromLatin1(std::get<0>(p.param).name);
                             name.replace('.', '_');
                             return name.toStdString() + "_" + std::to_string(std::get<1>(p.param));
                         });

// Decodes straight from the MP3 files on disk, including id3.mp3 with its zero padding after the
// tag.
TEST(CodecInput, Mp3FilesDecodeAsByTheProgram) {
    TestHome home;
    Program program;
    for (const char* name : {"tagged22k.mp3", "plain.mp3", "id3.mp3"}) {
        const QString in = Fixtures::get().path(name);
        const Result<QByteArray> decoded = encoder::decodeMp3File(in);
        ASSERT_TRUE(succeeded(decoded)) << name;
        EXPECT_TRUE(*decoded == program.decode(in, home.file("back.wav"))) << name;
    }
}

TEST(CodecInput, WavInMemoryEncodesAsTheFile) {
    const QString in = Fixtures::get().path("speech.wav");
    const Result<QByteArray> fromFile = encoder::encodeMp3("32", in);
    // The last argument only names the data; the wrong-kind test below expects such a name in
    // error messages.
    const Result<QByteArray> fromMemory = encoder::encodeWavMp3("32", fileContents(in), "speech");
    ASSERT_TRUE(succeeded(fromFile));
    ASSERT_TRUE(succeeded(fromMemory));
    EXPECT_TRUE(*fromFile == *fromMemory);
}

// A file's bytes in memory encode as the file, WAV or MP3; a round trip in
// memory gives what the round trip through files writes.
TEST(CodecInput, FileDataEncodesAsTheFile) {
    TestHome home;
    encoder::InProcessEncoder inProcess;
    for (const auto& [name, mp3] : {std::pair{"speech.wav", false}, std::pair{"id3.mp3", true}}) {
        const QString in = Fixtures::get().path(name);
        const Result<QByteArray> data =
            encoder::encodeFileData("32", fileContents(in), QString::fromLatin1(name), mp3);
        ASSERT_TRUE(succeeded(data)) << name;
        EXPECT_TRUE(*data == *encoder::encodeMp3("32", in, mp3)) << name;

        // The round trip through files writes back.wav, which the in-memory round trip must match
        // byte for byte.
        ASSERT_TRUE(inProcess.roundtrip("32", in, home.file("back.wav"), mp3, {}, {}).ok());
        const Result<QByteArray> back =
            inProcess.roundtripData("32", fileContents(in), in, "back.wav", mp3, {});
        ASSERT_TRUE(succeeded(back)) << name;
        EXPECT_TRUE(*back == fileContents(home.file("back.wav"))) << name;
    }
    // Plain text bytes cannot be read as audio, and the error must carry the name given with the
    // data.
    const Result<QByteArray> text =
        inProcess.roundtripData("32", "words", "words.txt", "out", false, {});
    ASSERT_FALSE(text.ok());
    EXPECT_TRUE(text.error().contains("words.txt")) << text.error().toStdString();
}

// 16-bit PCM handed over in pieces of any size, cut inside samples too,
// encodes to the bytes of the whole WAV file.
TEST(CodecInput, PcmFedInPiecesEncodesAsTheWholeFile) {
    for (const char* name : {"speech.wav", "mono16k.wav", "stereo44k.wav"}) {
        const QByteArray file = fileContents(Fixtures::get().path(name));
        const WavHead head = WavHead::fromBytes(file);
        ASSERT_EQ(head.bitsPerSample, 16) << name;
        // The samples are the dataSize bytes after the fixed header.
        const QByteArray samples = file.mid(WavHead::kSize, head.dataSize);
        for (const char* rate : {"32", "128"}) {
            const QByteArray whole = *encoder::encodeWavMp3(rate, file, name);
            // 3 and 4097 are odd, so pieces split 16-bit samples and stereo frames; the last size
            // hands all samples over in one call.
            for (const qsizetype piece : {qsizetype{3}, qsizetype{4097}, samples.size()}) {
                auto stream = encoder::PcmMp3Encoder::start(rate, head.sampleRate, head.channels,
                                                            QString::fromLatin1(name));
                ASSERT_TRUE(succeeded(stream)) << name;
                // mid clips the last piece, so 10 bytes in pieces of 3 would go in as 3, 3, 3 and
                // 1.
                for (qsizetype at = 0; at < samples.size(); at += piece) {
                    ASSERT_TRUE((*stream)->add(samples.mid(at, piece)).ok());
                }
                const Result<QByteArray> mp3 = (*stream)->finish();
                ASSERT_TRUE(succeeded(mp3));
                EXPECT_TRUE(*mp3 == whole)
                    << name << " at " << rate << " kbps in pieces of " << piece << " bytes";
            }
        }
    }
}

TEST(CodecInput, InputOfTheWrongKindFailsNamingIt) {
    TestHome home;
    const QString text = home.file("words.txt");
    writeBytes(text, QByteArray(4096, 'x'));
    const QString wav = Fixtures::get().path("mono16k.wav");
    // Each call runs when the array is built, and the loop then checks each result. The inputs are
    // a text file, a WAV flagged as MP3, missing files, text bytes in memory, and the first 100
    // bytes of a WAV decoded as MP3.
    const struct {
        Result<QByteArray> result;
        QString name;
    } cases[] = {
        {encoder::encodeMp3("32", text), text},
        {encoder::encodeMp3("32", wav, true), wav},
        {encoder::encodeMp3("32", home.file("missing.wav")), home.file("missing.wav")},
        {encoder::encodeWavMp3("32", fileContents(text), "words"), "words"},
        {encoder::decodeMp3File(text), text},
        {encoder::decodeMp3File(home.file("missing.mp3")), home.file("missing.mp3")},
        {encoder::decodeMp3(fileContents(wav).left(100), "head"), "head"},
    };
    for (const auto& c : cases) {
        ASSERT_FALSE(c.result.ok()) << c.name.toStdString();
        EXPECT_TRUE(c.result.error().contains(c.name)) << c.result.error().toStdString();
    }
}

// Encoders and decoders on several threads at once give what one alone gives.
TEST(CodecThreads, ConcurrentWorkGivesTheSameBytes) {
    const QString wav = Fixtures::get().path("stereo44k.wav");
    const QString mp3 = Fixtures::get().path("id3.mp3");
    // The single-thread results come first and serve as references; dereferencing them assumes
    // these runs succeed.
    const QByteArray encoded = *encoder::encodeMp3("64", wav);
    const QByteArray reencoded = *encoder::encodeMp3("32", mp3, true);
    const QByteArray decoded = *encoder::decodeMp3File(mp3);
    std::vector<std::future<bool>> runs;
    for (int i = 0; i < 6; ++i) {
        // std::launch::async runs each task as if on a new thread, so the six overlap instead of
        // being deferred. i % 3 gives each job to two tasks.
        runs.push_back(std::async(std::launch::async, [&, i] {
            switch (i % 3) {
            case 0:
                // valueOr({}) turns a failed run into an empty array for the comparison.
                return encoder::encodeMp3("64", wav).valueOr({}) == encoded;
            case 1:
                return encoder::encodeMp3("32", mp3, true).valueOr({}) == reencoded;
            default:
                return encoder::decodeMp3File(mp3).valueOr({}) == decoded;
            }
        }));
    }
    for (auto& run : runs) {
        // get() waits for the task and yields whether its bytes matched the reference.
        EXPECT_TRUE(run.get());
    }
}

} // namespace
