/*
 * Helpers that write small tone WAVs and text files for generation tests, plus the AudioTest
 * fixture. The fixture adds letters to a program folder and makes the temp and rec folders before
 * any test runs. roundTripped sends a file through the lame encoder and back and keeps only the
 * decoded samples.
 */
#include "tests/generation/audiofixtures.h"

#include "lexiphon/generation/generationrun.h"
#include "lexiphon/settings/voices.h"
#include "platform/speech/voices.h"
#include "platform/wav/wavhead.h"

#include <QDir>
#include <QFile>
#include <cmath>

// Drops the first WavHead::kSize bytes of the file's contents.
QByteArray dataOf(const QString& path) {
    return fileContents(path).mid(WavHead::kSize);
}

void writeToneWav(const QString& path, std::initializer_list<std::pair<double, double>> stretches,
                  int sampleRate) {
    QByteArray data;
    for (const auto& [seconds, hertz] : stretches) {
        // Each stretch gives round(seconds × rate) frames, e.g. 0.5 s at 16000 Hz gives 8000
        // frames. Each frame is one 16-bit little-endian sample of amplitude 8000.
        const int frames = static_cast<int>(std::lround(seconds * sampleRate));
        for (int i = 0; i < frames; ++i) {
            const auto v = static_cast<qint16>(8000 * std::sin(2 * M_PI * hertz * i / sampleRate));
            data.append(static_cast<char>(v & 0xff));
            data.append(static_cast<char>((v >> 8) & 0xff));
        }
    }
    // The header is built after the samples because it needs their byte count.
    const WavHead h = WavHead::pcm(sampleRate, 1, 16, static_cast<qint32>(data.size()));
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(h.toBytes() + data);
}

void writeText(const QString& path, const QByteArray& text) {
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(text);
}

Settings testSettings() {
    Settings s = withInstalledVoices(defaultSettings());
    s.WordTimes = s.LetterTimes = s.MeanTimes = s.SampleTimes = 1;
    return s;
}

// QList::value(0) gives a default-constructed voice when none is installed.
AudioTest::AudioTest() : voice(speech::UserDefaults{speech::installedVoices().value(0), 0}) {
    home.addLetters();
    QDir().mkpath(folders.temp());
    QDir().mkpath(home.file("rec"));
}

QString AudioTest::temp(const QString& name) const {
    return folders.tempFile(name);
}

QByteArray AudioTest::roundTripped(const QString& path, bool mp3) {
    const QString mp3Path = home.file("check.mp3");
    const QString out = home.file("check.wav");
    // s.Mp3Rate is an index into BitRateList; an index out of range gives an empty string through
    // value().
    const QString rate = BitRateList().value(s.Mp3Rate);
    EXPECT_TRUE(lame.encode(rate, path, mp3Path, mp3).ok()) << path.toStdString();
    EXPECT_TRUE(lame.decode(mp3Path, out).ok()) << path.toStdString();
    return dataOf(out);
}

const ScriptedPrompts::Record* AudioTest::findTitled(const QString& title) const {
    for (const ScriptedPrompts::Record& r : prompts.records()) {
        if (r.title == title) {
            return &r;
        }
    }
    return nullptr;
}
