// The MP3 reader (ID3 tags skipped, frame sync found, frames decoded) and the
// header checks that decide whether a file is taken for an MP3.
#include "fuzz/support.h"
#include "platform/encoder/audioheaders.h"
#include "platform/encoder/audiolength.h"
#include "platform/encoder/mp3reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = fuzz::bytesOf(data, size);
    Result<encoder::Mp3Reader> reader =
        encoder::Mp3Reader::open(bytes, QStringLiteral("fuzz.mp3"), encoder::Mp3Reader::Layer::Any);
    if (reader) {
        const int channels = reader->channels();
        FUZZ_CHECK(channels == 1 || channels == 2, QString::number(channels));
        FUZZ_CHECK(reader->sampleRate() >= 8000 && reader->sampleRate() <= 48000,
                   QString::number(reader->sampleRate()));
        FUZZ_CHECK(reader->id3v2Tag().size() <= bytes.size(), QString());
        short left[encoder::kMaxFrameSamples];
        short right[encoder::kMaxFrameSamples];
        // Every frame holds at least one byte: no more reads than bytes.
        for (qsizetype i = 0; i <= bytes.size(); ++i) {
            const int n = reader->read(left, right);
            FUZZ_CHECK(n <= encoder::kMaxFrameSamples, QString::number(n));
            if (n <= 0) {
                break;
            }
        }
    }

    const QString path = fuzz::scratchPath(QStringLiteral("voice.mp3"));
    fuzz::putFile(path, bytes);
    const bool mp3 = encoder::isMp3(path);
    const Status checked = encoder::checkRecording(path);
    const Result<double> seconds = encoder::recordingSeconds(path);
    if (mp3 && seconds) {
        FUZZ_CHECK(*seconds >= 0, QString::number(*seconds));
    }
    (void)checked;
    return 0;
}
