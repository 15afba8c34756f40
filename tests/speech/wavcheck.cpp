/*
 * Reads a WAV file whole into its header and sample bytes, then measures it in two ways.
 * canonical() checks whether the header equals the PCM header built from the file's own format and
 * data size. peak() finds the largest sample level, with 8-bit samples scaled to the 16-bit range.
 */
#include "tests/speech/wavcheck.h"

#include <QFile>
#include <QtEndian>
#include <algorithm>
#include <cstdlib>

bool WavInfo::canonical() const {
    const WavHead expected =
        WavHead::pcm(head.sampleRate, head.channels, head.bitsPerSample, head.dataSize);
    return head.toBytes() == expected.toBytes();
}

int WavInfo::peak() const {
    int best = 0;
    if (head.bitsPerSample == 8) {
        for (char c : data) {
            // 8-bit samples are unsigned around 128, and multiplying the distance by 256 puts them
            // on the 16-bit scale, so a byte of 0 reads as 32768 and 255 as 32512.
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
    // A file that cannot be opened leaves a default WavInfo with fileSize 0 and empty data.
    if (f.open(QIODevice::ReadOnly)) {
        const QByteArray all = f.readAll();
        w.fileSize = all.size();
        w.head = WavHead::fromBytes(all.left(WavHead::kSize));
        w.data = all.mid(WavHead::kSize);
    }
    return w;
}
