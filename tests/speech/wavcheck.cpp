#include "tests/speech/wavcheck.h"

#include <QFile>
#include <QtEndian>
#include <algorithm>
#include <cstdlib>

int WavInfo::peak() const {
    int best = 0;
    if (bits == 8) {
        for (char c : data) {
            best = std::max(best, std::abs(int(quint8(c)) - 128) * 256);
        }
    } else {
        for (qsizetype i = 0; i + 1 < data.size(); i += 2) {
            best = std::max(best, std::abs(int(qFromLittleEndian<qint16>(data.constData() + i))));
        }
    }
    return best;
}

WavInfo readWav(const QString& path) {
    WavInfo w;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        return w;
    }
    const QByteArray all = f.readAll();
    w.fileSize = all.size();
    if (all.size() < 44) {
        return w;
    }
    const char* p = all.constData();
    auto u32 = [p](int at) { return qFromLittleEndian<quint32>(p + at); };
    auto u16 = [p](int at) { return int(qFromLittleEndian<quint16>(p + at)); };
    w.canonical = all.startsWith("RIFF") && all.mid(8, 8) == "WAVEfmt " && u32(16) == 16 &&
                  u16(20) == 1 && all.mid(36, 4) == "data";
    w.riffSize = u32(4);
    w.channels = u16(22);
    w.sampleRate = int(u32(24));
    w.byteRate = u32(28);
    w.blockAlign = u16(32);
    w.bits = u16(34);
    w.dataSize = u32(40);
    w.data = all.mid(44);
    return w;
}
