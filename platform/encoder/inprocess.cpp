/*
 * Implements the in-process encoder by doing all coding in memory through the codec functions and
 * writing only the final bytes. encode, decode and roundtrip each read and code the whole input
 * before removeOldOutput runs, and they write the result through writeFile, which removes a
 * partial file. roundtripData touches no file at all. stream hands out an InProcessStream, which
 * wraps a PcmMp3Encoder; its add calls come before one finish.
 */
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
    // Unbuffered sends each write straight to the file, so a full disk shows up in writeAll rather
    // than later on close.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        reason = file.errorString();
    } else if (const Status written = folders::writeAll(file, bytes); !written) {
        reason = written.error();
    } else {
        // close flushes, and its error shows only in error() afterwards, so it is checked before
        // success is reported.
        file.close();
        if (file.error() == QFileDevice::NoError) {
            return {};
        }
        reason = file.errorString();
    }
    // Every failure path comes here: closing an unopened file does nothing, and removing the file
    // means no partial output is left that could pass for a result.
    file.close();
    QFile::remove(path);
    return EncodeStatus::failure(EncodeCode::BadOutput, QStringLiteral("Cannot write ") + path +
                                                            QStringLiteral(": ") + reason);
}

// The decoded WAV must hold samples, as with the lame program.
EncodeStatus checkDecoded(const Result<QByteArray>& wav, const QString& output) {
    if (!wav) {
        return EncodeStatus::failure(EncodeCode::BadInput, wav.error());
    }
    const WavHead head = WavHead::fromBytes(wav->left(WavHead::kSize));
    // The check needs more than the header, formatTag 1 (PCM) and a positive data size. An MP3
    // that decodes to no frames gives exactly kSize bytes with dataSize 0 and fails as BadOutput.
    if (wav->size() <= WavHead::kSize || head.formatTag != 1 || head.dataSize <= 0) {
        return EncodeStatus::failure(EncodeCode::BadOutput,
                                     QStringLiteral("The encoder wrote no WAV audio: ") + output);
    }
    return {};
}

EncodeStatus writeDecoded(const Result<QByteArray>& wav, const QString& output) {
    // The check runs before writing, so a bad decode leaves no file at output.
    if (EncodeStatus checked = checkDecoded(wav, output); !checked) {
        return checked;
    }
    return writeFile(output, *wav);
}

// The in-process encoder fed a piece at a time; a failure to start shows at
// the first call.
class InProcessStream : public Mp3Stream {
  public:
    // The result of start is kept even when it failed, so the failure is reported by the first add
    // or by finish.
    explicit InProcessStream(Result<std::unique_ptr<PcmMp3Encoder>> encoder)
        : encoder_(std::move(encoder)) {}

    EncodeStatus add(const QByteArray& samples) override {
        if (!encoder_) {
            return EncodeStatus::failure(EncodeCode::BadInput, encoder_.error());
        }
        if (const Status added = (*encoder_)->add(samples); !added) {
            return EncodeStatus::failure(EncodeCode::BadInput, added.error());
        }
        return {};
    }
    EncodeStatus finish(const QString& output) override {
        // The old output goes first, even when the encoder never started, so a failed finish
        // leaves nothing there.
        QFile::remove(output);
        if (!encoder_) {
            return EncodeStatus::failure(EncodeCode::BadInput, encoder_.error());
        }
        const Result<QByteArray> mp3 = (*encoder_)->finish();
        if (!mp3) {
            return EncodeStatus::failure(EncodeCode::BadInput, mp3.error());
        }
        return writeFile(output, *mp3);
    }

  private:
    Result<std::unique_ptr<PcmMp3Encoder>> encoder_;
};

} // namespace

std::unique_ptr<Mp3Stream> InProcessEncoder::stream(const QString& bitRate, int sampleRate,
                                                    int channels) {
    return std::make_unique<InProcessStream>(
        PcmMp3Encoder::start(bitRate, sampleRate, channels, QStringLiteral("the group's audio")));
}

EncodeStatus InProcessEncoder::encode(const QString& bitRate, const QString& input,
                                      const QString& output, bool mp3Input) {
    // The input is encoded before the old output is removed. Any coding failure is reported as
    // BadInput, while a write failure comes back from writeFile as BadOutput.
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
    // scratchMp3 is ignored because the MP3 stays in memory between the two halves. afterEncode
    // runs only after a successful encode.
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

Result<QByteArray> InProcessEncoder::roundtripData(const QString& bitRate, const QByteArray& file,
                                                   const QString& input, const QString& output,
                                                   bool mp3Input,
                                                   const std::function<void()>& afterEncode) {
    // Failures come back as plain Failure messages, so the EncodeCode kind is lost here.
    const Result<QByteArray> mp3 = encodeFileData(bitRate, file, input, mp3Input);
    if (!mp3) {
        return Failure{mp3.error()};
    }
    if (afterEncode) {
        afterEncode();
    }
    Result<QByteArray> wav = decodeMp3(*mp3, input);
    if (const EncodeStatus checked = checkDecoded(wav, output); !checked) {
        return Failure{checked.error()};
    }
    return wav;
}

} // namespace encoder
