/*
 * Supplies shared test helpers. TestHome points the home and registry environment variables at a
 * temporary folder for its lifetime and restores the saved values on destruction. writeTestWav
 * writes sine-tone WAV files, and two plain helpers read and write files, reporting write failures
 * to the running test.
 */
#include "tests/support/testenv.h"

#include "platform/folders/folders.h"
#include "platform/speech/audioformat.h"

#include <QDir>
#include <QFile>
#include <QtEndian>
#include <cmath>
#include <gtest/gtest.h>

#ifndef LEXIPHON_TEST_LETTERS
#define LEXIPHON_TEST_LETTERS ""
#endif

TestHome::TestHome() {
    // The previous values are saved before being replaced so the destructor can put them back,
    // which keeps one test's folder from leaking into the next.
    oldHome_ = qgetenv("LEXIPHON_HOME");
    oldRegistry_ = qgetenv("LEXIPHON_REGISTRY");
    qputenv("LEXIPHON_HOME", dir_.path().toUtf8());
    qputenv("LEXIPHON_REGISTRY", registryPath().toUtf8());
}

TestHome::~TestHome() {
    qputenv("LEXIPHON_HOME", oldHome_);
    qputenv("LEXIPHON_REGISTRY", oldRegistry_);
}

QString TestHome::tempFolder() const {
    return folders::tempFolder(path());
}

void TestHome::addLetters() const {
    const QString from = QStringLiteral(LEXIPHON_TEST_LETTERS);
    QDir().mkpath(file("letter"));
    const QStringList names = QDir(from).entryList({"*.wav"}, QDir::Files);
    for (const QString& n : names) {
        QFile::copy(from + "/" + n, file("letter/" + n));
    }
}

void writeTestWav(const QString& path, double seconds, int sampleRate, int channels, int bits) {
    const speech::WaveFormat format{sampleRate, bits, channels};
    // Frames are rounded to the nearest whole one, so 0.5 s at 16000 Hz gives 8000 frames, each
    // with one sample per channel.
    const quint32 frames = static_cast<quint32>(std::llround(seconds * sampleRate));
    QByteArray data;
    data.reserve(static_cast<qsizetype>(frames) * format.blockAlign());
    for (quint32 i = 0; i < frames; ++i) {
        // A 440 Hz sine at 0.3 of full scale: 16-bit samples peak near 9830, and any other bit
        // depth is written as 8-bit unsigned samples around 128, peaking near 166.
        const double v = std::sin(2 * M_PI * 440.0 * i / sampleRate) * 0.3;
        for (int c = 0; c < channels; ++c) {
            if (bits == 16) {
                char b[2];
                qToLittleEndian(static_cast<qint16>(v * 32767), b);
                data.append(b, 2);
            } else {
                data.append(static_cast<char>(static_cast<quint8>(128 + v * 127)));
            }
        }
    }
    EXPECT_TRUE(speech::writeWav(path, format, data)) << path.toStdString();
}

QByteArray fileContents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFileContents(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    // An ASSERT here returns only from this void helper, so the calling test goes on after a
    // failed write unless it checks for a fatal failure.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size()) << path.toStdString();
}
