#include "platform/encoder/audioheaders.h"
#include "platform/encoder/codec.h"
#include "platform/encoder/encoder.h"
#include "platform/folders/folders.h"
#include "platform/wav/wavhead.h"

#include <QFile>
#include <QFileInfo>

namespace encoder {

namespace {

// A work file: written whole or not left behind.
EncodeStatus writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QString reason;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        reason = file.errorString();
    } else if (const Status written = folders::writeAll(file, bytes); !written) {
        reason = written.error();
    } else {
        file.close();
        if (file.error() == QFileDevice::NoError) {
            return {};
        }
        reason = file.errorString();
    }
    file.close();
    QFile::remove(path);
    return EncodeStatus::failure(EncodeCode::BadOutput, QStringLiteral("Cannot write ") + path +
                                                            QStringLiteral(": ") + reason);
}

// The decoded WAV must hold samples, as with the lame program.
EncodeStatus writeDecoded(const Result<QByteArray>& wav, const QString& output) {
    if (!wav) {
        return EncodeStatus::failure(EncodeCode::BadInput, wav.error());
    }
    const WavHead head = WavHead::fromBytes(wav->left(WavHead::kSize));
    if (wav->size() <= WavHead::kSize || head.formatTag != 1 || head.dataSize <= 0) {
        return EncodeStatus::failure(EncodeCode::BadOutput,
                                     QStringLiteral("The encoder wrote no WAV audio: ") + output);
    }
    return writeFile(output, *wav);
}

} // namespace

EncodeStatus InProcessEncoder::encode(const QString& bitRate, const QString& input,
                                      const QString& output, bool mp3Input) {
    const Result<QByteArray> mp3 = encodeMp3(bitRate, input, mp3Input);
    removeOldOutput(input, output);
    if (!mp3) {
        return EncodeStatus::failure(EncodeCode::BadInput, mp3.error());
    }
    return writeFile(output, *mp3);
}

EncodeStatus InProcessEncoder::decode(const QString& input, const QString& output) {
    const Result<QByteArray> wav = decodeMp3File(input);
    removeOldOutput(input, output);
    return writeDecoded(wav, output);
}

EncodeStatus InProcessEncoder::roundtrip(const QString& bitRate, const QString& input,
                                         const QString& output, bool mp3Input,
                                         const QString& /*scratchMp3*/,
                                         const std::function<void()>& afterEncode) {
    const Result<QByteArray> mp3 = encodeMp3(bitRate, input, mp3Input);
    removeOldOutput(input, output);
    if (!mp3) {
        return EncodeStatus::failure(EncodeCode::BadInput, mp3.error());
    }
    if (afterEncode) {
        afterEncode();
    }
    return writeDecoded(decodeMp3(*mp3, input), output);
}

} // namespace encoder
