#include "platform/encoder/audioheaders.h"
#include "platform/encoder/codec.h"
#include "platform/encoder/lamelib.h"
#include "platform/encoder/mp3reader.h"
#include "platform/encoder/pcminput.h"
#include "platform/wav/wavhead.h"

#include <QFile>
#include <cstdlib>
#include <functional>
#include <vector>

namespace encoder {

namespace {

// What the encoder is fed: the input's format and its samples as full-scale
// 32-bit integers, read a frame at a time.
struct Source {
    int channels = 0;
    int sampleRate = 0;
    unsigned long length = kUnknownLength;
    QByteArray leadingTag; // written before the audio
    std::function<int(int left[], int right[], int frameSize)> read;
};

Result<Source> wavSource(const QByteArray& bytes, const QString& name) {
    Result<PcmInput> opened = PcmInput::open(bytes, name);
    if (!opened) {
        return Failure{opened.error()};
    }
    auto input = std::make_shared<PcmInput>(std::move(*opened));
    Source s;
    s.channels = input->channels();
    s.sampleRate = input->sampleRate();
    const sf_count_t frames = input->frames();
    s.length = frames >= 0 && frames < static_cast<sf_count_t>(kUnknownLength)
                   ? static_cast<unsigned long>(frames)
                   : kUnknownLength;
    s.read = [input](int left[], int right[], int frameSize) {
        return input->read(left, right, frameSize);
    };
    return s;
}

Result<Source> mp3Source(const QByteArray& bytes, const QString& name) {
    Result<Mp3Reader> opened = Mp3Reader::open(bytes, name, Mp3Reader::Layer::Layer3);
    if (!opened) {
        return Failure{opened.error()};
    }
    auto reader = std::make_shared<Mp3Reader>(std::move(*opened));
    Source s;
    s.channels = reader->channels();
    s.sampleRate = reader->sampleRate();
    s.length = reader->length();
    s.leadingTag = reader->id3v2Tag();
    s.read = [reader](int left[], int right[], int /*frameSize*/) {
        std::array<std::array<short, kMaxFrameSamples>, 2> frame{};
        const int count = reader->read(frame[0].data(), frame[1].data());
        const bool stereo = reader->channels() == 2;
        for (int i = 0; i < count; ++i) {
            left[i] = frame[0][i] << 16;
            right[i] = stereo ? frame[1][i] << 16 : 0;
        }
        return count;
    };
    return s;
}

bool allZero(std::initializer_list<int> results) {
    return std::all_of(results.begin(), results.end(), [](int r) { return r == 0; });
}

// The settings of `lame -a --cbr -b bitRate --resample 16`, with ReplayGain
// analysis on as the program has it by default, and the input's format.
Status configure(lame_t lame, const QString& bitRate, const Source& source, const QString& name) {
    const int kbps = std::atoi(bitRate.toLocal8Bit().constData());
    const bool set =
        allZero({lame_set_mode(lame, MONO), lame_set_VBR(lame, vbr_off), lame_set_brate(lame, kbps),
                 lame_set_VBR_min_bitrate_kbps(lame, lame_get_brate(lame)),
                 lame_set_out_samplerate(lame, 16000), lame_set_findReplayGain(lame, 1)});
    if (!set || lame_set_num_channels(lame, source.channels) != 0) {
        return Failure{QStringLiteral("The encoder does not take the format of ") + name};
    }
    const bool format = allZero({lame_set_in_samplerate(lame, source.sampleRate),
                                 lame_set_num_samples(lame, source.length)});
    lame_set_write_id3tag_automatic(lame, 0);
    if (!format || lamelib::initParams(lame) < 0) {
        return Failure{QStringLiteral("The encoder cannot be set up for ") + name};
    }
    return Status::success();
}

// Encodes until the source ends, flushes, and puts the final Info/LAME tag
// frame over the empty one the encoder wrote first (after a leading tag).
Result<QByteArray> encode(lame_t lame, const Source& source, const QString& name) {
    std::vector<unsigned char> buffer(LAME_MAXMP3BUFFER);
    const int size = static_cast<int>(buffer.size());
    auto bytes = [&buffer](int count) {
        return QByteArray(reinterpret_cast<const char*>(buffer.data()), count);
    };
    const Failure failed{QStringLiteral("The encoder failed on ") + name};
    QByteArray out = source.leadingTag;
    const int frameSize = lame_get_framesize(lame);
    if (frameSize < 1 || frameSize > kMaxFrameSamples) {
        return failed;
    }
    std::array<std::array<int, kMaxFrameSamples>, 2> pcm{};
    int count = 0;
    do {
        count = source.read(pcm[0].data(), pcm[1].data(), frameSize);
        if (count >= 0) {
            const int made = lame_encode_buffer_int(lame, pcm[0].data(), pcm[1].data(), count,
                                                    buffer.data(), size);
            if (made < 0) {
                return failed;
            }
            out += bytes(made);
        }
    } while (count > 0);
    const int flushed = lame_encode_flush(lame, buffer.data(), size);
    if (flushed < 0) {
        return failed;
    }
    out += bytes(flushed);
    const size_t tag = lame_get_lametag_frame(lame, buffer.data(), buffer.size());
    if (tag > 0 && tag <= buffer.size()) {
        const qsizetype at = source.leadingTag.size();
        out.resize(std::max(out.size(), at + static_cast<qsizetype>(tag)));
        out.replace(at, static_cast<qsizetype>(tag), bytes(static_cast<int>(tag)));
    }
    return out;
}

Result<QByteArray> encodeSource(const QString& bitRate, const Result<Source>& source,
                                const QString& name) {
    if (!source) {
        return Failure{source.error()};
    }
    lamelib::Lame lame = lamelib::newLame();
    if (!lame) {
        return Failure{QStringLiteral("The encoder cannot be started for ") + name};
    }
    if (const Status set = configure(lame.get(), bitRate, *source, name); !set) {
        return Failure{set.error()};
    }
    return encode(lame.get(), *source, name);
}

} // namespace

Result<QByteArray> encodeMp3(const QString& bitRate, const QString& input, bool mp3Input) {
    if (mp3Input ? !isMp3(input) : !hasRiffWaveHeader(input)) {
        return Failure{
            (mp3Input ? QStringLiteral("Not an MP3 file: ") : QStringLiteral("Not a WAV file: ")) +
            input};
    }
    QFile file(input);
    if (!file.open(QIODevice::ReadOnly)) {
        return Failure{QStringLiteral("Cannot read ") + input};
    }
    const QByteArray bytes = file.readAll();
    return encodeSource(bitRate, mp3Input ? mp3Source(bytes, input) : wavSource(bytes, input),
                        input);
}

Result<QByteArray> encodeWavMp3(const QString& bitRate, const QByteArray& wav,
                                const QString& name) {
    if (!WavHead::fromBytes(wav).isRiffWave()) {
        return Failure{QStringLiteral("Not a WAV file: ") + name};
    }
    return encodeSource(bitRate, wavSource(wav, name), name);
}

} // namespace encoder
