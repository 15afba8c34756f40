// makeletters OUTDIR: writes the 52 letter recordings a1.wav ... z2.wav as
// 16 kHz 16-bit mono PCM WAV files. The "1" form is a letter inside a word
// (level intonation), the "2" form the last letter (falling intonation).
#include "platform/denormals/denormals.h"
#include "platform/speech/voice.h"

#include <QDir>
#include <cstdio>

int main(int argc, char** argv) {
    denormals::flushToZero(); // before any thread starts: they inherit it
    if (argc != 2) {
        std::fprintf(stderr, "usage: makeletters OUTDIR\n");
        return 2;
    }
    const QString outDir = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(outDir);
    constexpr int k16kHz16BitMono = 18;
    const speech::Voice voice(speech::UserDefaults{speech::installedVoices().value(0), 0});
    for (char letter = 'a'; letter <= 'z'; ++letter) {
        // A comma keeps the voice level, a full stop lets it fall.
        const std::pair<const char*, const char*> forms[] = {{"1", ","}, {"2", "."}};
        for (const auto& [suffix, mark] : forms) {
            const QString name = QStringLiteral("%1%2.wav").arg(QLatin1Char(letter)).arg(suffix);
            const Status spoken = voice.speakToFile(QLatin1Char(letter) + QLatin1String(mark),
                                                    outDir + "/" + name, k16kHz16BitMono);
            if (!spoken) {
                std::fprintf(stderr, "makeletters: %s: %s\n", qPrintable(name),
                             qPrintable(spoken.error()));
                return 1;
            }
        }
    }
    return 0;
}
