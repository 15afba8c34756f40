#include "lexiphon/generation/assembly.h"

#include "lexiphon/generation/lrcwriter.h"
#include "lexiphon/generation/speechrender.h"
#include "lexiphon/generation/wavmerge.h"
#include "lexiphon/generation/workfiles.h"
#include "lexiphon/settings/settings.h"
#include "lexiphon/wordstore/examplefields.h"
#include "platform/encoder/audioheaders.h"
#include "platform/encoder/encoder.h"
#include "platform/folders/folders.h"
#include "platform/prompts/prompts.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <utility>

QString SampleCache::find(const QString& source) const {
    for (const auto& pair : pairs_) {
        if (pair.first == source) {
            return pair.second;
        }
    }
    return {};
}

QString SampleCache::nextCopyPath() const {
    return folders_.tempFile(QStringLiteral("~stmp") + QString::number(pairs_.size()));
}

QStringList SampleCache::copies() const {
    QStringList out;
    for (const auto& pair : pairs_) {
        out.append(pair.second);
    }
    return out;
}

void SampleCache::clear() {
    for (const QString& copy : copies()) {
        QFile::remove(copy);
    }
    pairs_.clear();
}

QString failureText(const QString& description) {
    return description + QStringLiteral(" - Lexiphon");
}

int pauseSeconds(double setting) {
    // nearbyint follows the default rounding mode, which rounds half to even.
    // A pause box holds three characters, so no pause is longer than 999 s;
    // a larger value can only come from an edited store.
    const double rounded = std::nearbyint(setting);
    return rounded < 1 ? 1 : static_cast<int>(std::min(rounded, 999.0));
}

QString wordWavPath(const RunFolders& folders, const WordJob& job) {
    // Not the word itself: the speech engine writes beside it under a longer
    // name, and a word may already fill what a file name can hold.
    const QByteArray hash =
        QCryptographicHash::hash(job.word.toUtf8(), QCryptographicHash::Sha1).toHex().left(8);
    return folders.tempFile(QStringLiteral("~w%1-%2.wav").arg(job.id).arg(QLatin1String(hash)));
}

namespace {

// The round trip of a file in memory by an encoder that takes memory.
Status roundtripInMemory(encoder::Encoder& encoder, const QString& rate, WorkFiles& files,
                         const QString& in, const QString& out, bool mp3Input,
                         const std::function<void()>& afterEncode) {
    // A missing input is refused by the encoder as a file that is no audio.
    const QByteArray input = files.read(in).value_or(QByteArray());
    const Result<QByteArray> wav =
        encoder.roundtripData(rate, input, in, out, mp3Input, afterEncode);
    if (!wav) {
        if (in != out) {
            files.remove(out);
        }
        return Failure{wav.error()};
    }
    return files.write(out, *wav);
}

// The round trip by an encoder that reads only files: the input on disk
// meanwhile, the output taken back.
Status roundtripOnDisk(encoder::Encoder& encoder, const QString& rate, const RunFolders& folders,
                       WorkFiles& files, const QString& in, const QString& out, bool mp3Input,
                       const std::function<void()>& afterEncode) {
    if (const Status spilled = files.spill(in); !spilled) {
        return spilled;
    }
    Status done = encoder.roundtrip(rate, in, out, mp3Input,
                                    folders.tempFile(QStringLiteral("~tmp.mp3")), afterEncode);
    if (files.inMemory(in) && in != out) {
        QFile::remove(in);
    }
    files.adopt(out);
    return done;
}

} // namespace

Status roundtrip(encoder::Encoder& encoder, const Settings& s, const RunFolders& folders,
                 WorkFiles& files, const QString& in, const QString& out, bool mp3Input,
                 WaitTimes* waits, const std::function<void()>& afterEncode) {
    const QString rate = BitRateList().value(s.Mp3Rate, QStringLiteral("32"));
    return timed(waits ? &waits->lame : nullptr, [&]() -> Status {
        if (!files.inMemory(out) && !files.inMemory(in)) {
            return encoder.roundtrip(rate, in, out, mp3Input,
                                     folders.tempFile(QStringLiteral("~tmp.mp3")), afterEncode);
        }
        if (encoder.takesMemory()) {
            return roundtripInMemory(encoder, rate, files, in, out, mp3Input, afterEncode);
        }
        return roundtripOnDisk(encoder, rate, folders, files, in, out, mp3Input, afterEncode);
    });
}
