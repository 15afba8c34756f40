#include "tests/support/testenv.h"

#include "platform/folders/folders.h"

#include <QDir>
#include <QFile>
#include <QtEndian>
#include <cmath>

#ifndef LEXIPHON_TEST_LETTERS
#define LEXIPHON_TEST_LETTERS ""
#endif

TestHome::TestHome() {
    oldHome_ = qgetenv("LEXIPHON_HOME");
    oldRegistry_ = qgetenv("LEXIPHON_REGISTRY");
    qputenv("LEXIPHON_HOME", dir_.path().toUtf8());
    qputenv("LEXIPHON_REGISTRY", registryPath().toUtf8());
    folders::setProgramFolder(QString());
}

TestHome::~TestHome() {
    qputenv("LEXIPHON_HOME", oldHome_);
    qputenv("LEXIPHON_REGISTRY", oldRegistry_);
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
    const int blockAlign = channels * bits / 8;
    const quint32 frames = static_cast<quint32>(std::llround(seconds * sampleRate));
    const quint32 dataSize = frames * blockAlign;
    QByteArray out;
    auto put32 = [&out](quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        out.append(b, 4);
    };
    auto put16 = [&out](quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        out.append(b, 2);
    };
    out.append("RIFF");
    put32(36 + dataSize);
    out.append("WAVEfmt ");
    put32(16);
    put16(1);
    put16(static_cast<quint16>(channels));
    put32(static_cast<quint32>(sampleRate));
    put32(static_cast<quint32>(sampleRate * blockAlign));
    put16(static_cast<quint16>(blockAlign));
    put16(static_cast<quint16>(bits));
    out.append("data");
    put32(dataSize);
    for (quint32 i = 0; i < frames; ++i) {
        const double v = std::sin(2 * M_PI * 440.0 * i / sampleRate) * 0.3;
        for (int c = 0; c < channels; ++c) {
            if (bits == 16) {
                put16(static_cast<quint16>(static_cast<qint16>(v * 32767)));
            } else {
                out.append(static_cast<char>(static_cast<quint8>(128 + v * 127)));
            }
        }
    }
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(out);
}
