// The WAV header reader: a header read, written and read again is the same
// header, and the recording checks read any file without harm.
#include "fuzz/support.h"
#include "platform/encoder/audioheaders.h"
#include "platform/encoder/audiolength.h"
#include "platform/wav/wavhead.h"

// Reads a header from the input, then checks that its bytes round-trip, that setDataSize keeps
// riffSize consistent, that reading the same bytes from a file gives the same header, and that the
// recording checks run on any input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = fuzz::bytesOf(data, size);
    const WavHead head = WavHead::fromBytes(bytes);
    const QByteArray written = head.toBytes();
    FUZZ_CHECK(written.size() == WavHead::kSize, QString::number(written.size()));
    // The expected bytes are the input's first kSize bytes padded with zeros, e.g. a 10-byte input
    // must write back as those 10 bytes followed by kSize - 10 zeros.
    QByteArray expected = bytes.left(WavHead::kSize);
    expected.append(WavHead::kSize - expected.size(), '\0');
    FUZZ_CHECK(written == expected, QString::fromLatin1(written.toHex()));
    FUZZ_CHECK(WavHead::fromBytes(written).toBytes() == written, QString());

    WavHead resized = head;
    // A negative data size is clamped to 0 before resizing.
    resized.setDataSize(head.dataSize < 0 ? 0 : head.dataSize);
    // riffSize must equal the data size plus the header less the 8 bytes of the RIFF id and size
    // fields, unless the data size lies beyond kMaxDataSize.
    FUZZ_CHECK(resized.riffSize == qint64(resized.dataSize) + WavHead::kSize - 8 ||
                   resized.dataSize > WavHead::kMaxDataSize,
               QString::number(resized.riffSize));

    const QString path = fuzz::scratchPath(QStringLiteral("voice.wav"));
    fuzz::putFile(path, bytes);
    const std::optional<WavHead> read = readHead(path);
    FUZZ_CHECK(read && read->toBytes() == written, path);
    const Status checked = encoder::checkRecording(path);
    const Result<double> seconds = encoder::recordingSeconds(path);
    // The length is only required to be non-negative when both checks succeed and the header is
    // RIFF/WAVE.
    if (checked && seconds && head.isRiffWave()) {
        FUZZ_CHECK(*seconds >= 0, QString::number(*seconds));
    }
    return 0;
}
