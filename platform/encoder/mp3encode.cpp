/*
 * Encodes WAV or MP3 input with libmp3lame into mono, constant-bit-rate MP3 at 16 kHz, all in
 * memory. Each input becomes a Source: its format, plus a read callback that yields 32-bit
 * full-scale samples. configure sets up an encoder for that format, and encode feeds it until the
 * source ends, flushes, and then overwrites the empty Info/LAME frame. PcmMp3Encoder uses the same
 * configure and tag step for raw 16-bit PCM arriving in pieces: start, then add any number of
 * times, then finish once.
 */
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
    // Stays kUnknownLength when the frame count cannot be given to the encoder as an unsigned
    // long.
    unsigned long length = kUnknownLength;
    QByteArray leadingTag; // written before the audio
    // Fills up to frameSize samples per channel and returns how many it gave; 0 means the end.
    std::function<int(int left[], int right[], int frameSize)> read;
};

Result<Source> wavSource(const QByteArray& bytes, const QString& name) {
    Result<PcmInput> opened = PcmInput::open(bytes, name);
    if (!opened) {
        return Failure{opened.error()};
    }
    // It is held by shared_ptr because std::function must be copyable, and the lambda keeps the
    // reader alive as long as the Source.
    auto input = std::make_shared<PcmInput>(std::move(*opened));
    Source s;
    s.channels = input->channels();
    s.sampleRate = input->sampleRate();
    const sf_count_t frames = input->frames();
    // A negative frame count (unknown) or one too large for an unsigned long becomes
    // kUnknownLength.
    s.length = frames >= 0 && frames < static_cast<sf_count_t>(kUnknownLength)
                   ? static_cast<unsigned long>(frames)
                   : kUnknownLength;
    s.read = [input](int left[], int right[], int frameSize) {
        return input->read(left, right, frameSize);
    };
    return s;
}

Result<Source> mp3Source(const QByteArray& bytes, const QString& name) {
    // Only layer III MP3 is accepted as encoder input.
    Result<Mp3Reader> opened = Mp3Reader::open(bytes, name, Mp3Reader::Layer::Layer3);
    if (!opened) {
        return Failure{opened.error()};
    }
    auto reader = std::make_shared<Mp3Reader>(std::move(*opened));
    Source s;
    s.channels = reader->channels();
    s.sampleRate = reader->sampleRate();
    s.length = reader->length();
    // Any ID3v2 tag of the input is kept and written ahead of the new audio.
    s.leadingTag = reader->id3v2Tag();
    // frameSize is ignored: each call gives one decoded MP3 frame, at most kMaxFrameSamples, which
    // fits the caller's arrays.
    s.read = [reader](int left[], int right[], int /*frameSize*/) {
        std::array<std::array<short, kMaxFrameSamples>, 2> frame{};
        const int count = reader->read(frame[0].data(), frame[1].data());
        const bool stereo = reader->channels() == 2;
        for (int i = 0; i < count; ++i) {
            // The shift by 16 puts each 16-bit sample at full 32-bit scale. For mono input the
            // right channel is zeros.
            left[i] = frame[0][i] << 16;
            right[i] = stereo ? frame[1][i] << 16 : 0;
        }
        return count;
    };
    return s;
}

// The libmp3lame setters return 0 on success, so a list of their results is all zero only when
// every one succeeded.
bool allZero(std::initializer_list<int> results) {
    return std::all_of(results.begin(), results.end(), [](int r) { return r == 0; });
}

// The settings of `lame -a --cbr -b bitRate --resample 16`, with ReplayGain
// analysis on as the program has it by default, and the input's format.
Status configure(lame_t lame, const QString& bitRate, const Source& source, const QString& name) {
    // atoi reads the leading digits: "64" gives 64, and text that is not a number gives 0.
    const int kbps = std::atoi(bitRate.toLocal8Bit().constData());
    const bool set =
        allZero({lame_set_mode(lame, MONO), lame_set_VBR(lame, vbr_off), lame_set_brate(lame, kbps),
                 lame_set_VBR_min_bitrate_kbps(lame, lame_get_brate(lame)),
                 lame_set_out_samplerate(lame, 16000), lame_set_findReplayGain(lame, 1)});
    // The channel count is checked on its own line so that an unsupported count reports the format
    // message.
    if (!set || lame_set_num_channels(lame, source.channels) != 0) {
        return Failure{QStringLiteral("The encoder does not take the format of ") + name};
    }
    const bool format = allZero({lame_set_in_samplerate(lame, source.sampleRate),
                                 lame_set_num_samples(lame, source.length)});
    // The library's own ID3 writing is turned off, so the only tag is the leadingTag copied from
    // the source.
    lame_set_write_id3tag_automatic(lame, 0);
    // initParams runs under the library lock; a negative return means the settings could not be
    // applied.
    if (!format || lamelib::initParams(lame) < 0) {
        return Failure{QStringLiteral("The encoder cannot be set up for ") + name};
    }
    return Status::success();
}

// Puts the final Info/LAME tag frame over the empty one the encoder wrote
// first, at offset at (after a leading tag).
void placeTagFrame(lame_t lame, QByteArray& out, qsizetype at) {
    // lame_get_lametag_frame reports a size larger than the buffer when the frame does not fit.
    // The bound check then skips writing rather than copying past the buffer.
    std::vector<unsigned char> buffer(LAME_MAXMP3BUFFER);
    const size_t tag = lame_get_lametag_frame(lame, buffer.data(), buffer.size());
    if (tag > 0 && tag <= buffer.size()) {
        const auto size = static_cast<qsizetype>(tag);
        // If out is shorter than the frame, it grows first so that replace covers the whole frame.
        out.resize(std::max(out.size(), at + size));
        out.replace(at, size, reinterpret_cast<const char*>(buffer.data()), size);
    }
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
    // The frame size is checked against kMaxFrameSamples because the pcm arrays below hold exactly
    // that many samples per channel.
    if (frameSize < 1 || frameSize > kMaxFrameSamples) {
        return failed;
    }
    std::array<std::array<int, kMaxFrameSamples>, 2> pcm{};
    int count = 0;
    do {
        // A final call that returns 0 is still passed to the encoder, which makes no bytes for it.
        // A negative count is never fed and ends the loop.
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
    // The flush emits the audio still held inside the encoder; without it the end of the input
    // would be missing.
    const int flushed = lame_encode_flush(lame, buffer.data(), size);
    if (flushed < 0) {
        return failed;
    }
    out += bytes(flushed);
    // The tag frame sits right after the leading tag, because the encoder's first output was
    // written there.
    placeTagFrame(lame, out, source.leadingTag.size());
    return out;
}

Result<QByteArray> encodeSource(const QString& bitRate, const Result<Source>& source,
                                const QString& name) {
    if (!source) {
        return Failure{source.error()};
    }
    // Each call gets its own encoder, closed by LameClose when this returns.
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

struct PcmMp3Encoder::State {
    lamelib::Lame lame;
    int channels = 1;
    QString name;
    QByteArray out;
    // Holds the leading bytes of one frame (all channels) that a piece split. In stereo this is up
    // to 3 of the 4 bytes.
    QByteArray carry; // the start of a sample that the next piece ends
    std::vector<unsigned char> buffer = std::vector<unsigned char>(LAME_MAXMP3BUFFER);
    // Refilled for each step of encode; in mono, pcm[1] stays all zeros.
    std::array<std::vector<int>, 2> pcm;

    Failure failed() const { return Failure{QStringLiteral("The encoder failed on ") + name}; }
    // Encodes whole samples of both channels as libsndfile reads 16-bit PCM:
    // each value shifted to full scale. A few frames per call, so that what
    // they make always fits the buffer, converted as they are encoded: a long
    // piece costs no more memory than a short one.
    Status encode(const char* bytes, qsizetype count) {
        // Only whole frames are encoded: with 2 channels, 10 bytes give 2 frames, and any
        // remainder is ignored. add passes whole frames only.
        const qsizetype frames = count / (2 * channels);
        // Each step feeds at most 9216 frames (8 × 1152), so memory for pcm stays bounded however
        // long the piece is.
        constexpr qsizetype kStep = 8 * 1152;
        const auto* p = reinterpret_cast<const unsigned char*>(bytes);
        for (qsizetype at = 0; at < frames; at += kStep) {
            const auto step = static_cast<int>(std::min(kStep, frames - at));
            for (auto& channel : pcm) {
                channel.assign(static_cast<std::size_t>(step), 0);
            }
            for (int f = 0; f < step; ++f) {
                for (int c = 0; c < channels; ++c) {
                    // Two bytes are assembled little-endian into a signed 16-bit value, then
                    // shifted to full scale through unsigned int.
                    const auto value = static_cast<qint16>(p[0] | (p[1] << 8));
                    pcm[static_cast<std::size_t>(c)][static_cast<std::size_t>(f)] =
                        static_cast<int>(static_cast<unsigned int>(value) << 16);
                    p += 2;
                }
            }
            const int made = lame_encode_buffer_int(lame.get(), pcm[0].data(), pcm[1].data(), step,
                                                    buffer.data(), static_cast<int>(buffer.size()));
            if (made < 0) {
                return failed();
            }
            out.append(reinterpret_cast<const char*>(buffer.data()), made);
        }
        return Status::success();
    }
};

PcmMp3Encoder::PcmMp3Encoder(std::unique_ptr<State> state) : state_(std::move(state)) {}
PcmMp3Encoder::~PcmMp3Encoder() = default;

Result<std::unique_ptr<PcmMp3Encoder>> PcmMp3Encoder::start(const QString& bitRate, int sampleRate,
                                                            int channels, const QString& name) {
    // Only 1 or 2 channels are taken; the loops in State::encode index pcm by channel.
    if (channels < 1 || channels > 2) {
        return Failure{QStringLiteral("The encoder does not take the format of ") + name};
    }
    auto state = std::make_unique<State>();
    state->lame = lamelib::newLame();
    state->channels = channels;
    state->name = name;
    if (!state->lame) {
        return Failure{QStringLiteral("The encoder cannot be started for ") + name};
    }
    // Only the format fields are set: length stays kUnknownLength, and read is unused because
    // configure reads nothing else.
    Source format;
    format.channels = channels;
    format.sampleRate = sampleRate;
    if (const Status set = configure(state->lame.get(), bitRate, format, name); !set) {
        return Failure{set.error()};
    }
    return std::unique_ptr<PcmMp3Encoder>(new PcmMp3Encoder(std::move(state)));
}

Status PcmMp3Encoder::add(const QByteArray& samples) {
    State& s = *state_;
    const qsizetype sample = 2 * s.channels;
    // Example in stereo (4-byte frames): a 10-byte piece encodes 8 bytes and carries 2. A
    // following 7-byte piece takes 2 more to finish that frame, encodes it, and passes the other 5
    // bytes to a fresh add, which encodes 4 and carries 1.
    if (!s.carry.isEmpty()) {
        // Complete the sample that the last piece began.
        const qsizetype need = sample - s.carry.size();
        s.carry += samples.left(need);
        // A piece too short to finish the frame only grows carry and returns.
        if (s.carry.size() < sample) {
            return Status::success();
        }
        if (const Status done = s.encode(s.carry.constData(), sample); !done) {
            return done;
        }
        s.carry.clear();
        const QByteArray rest = samples.mid(need);
        // carry is empty when the recursion runs, so it goes at most one level deep.
        return rest.isEmpty() ? Status::success() : add(rest);
    }
    // Bytes past the last whole frame become the new carry.
    const qsizetype whole = samples.size() / sample * sample;
    s.carry = samples.mid(whole);
    return s.encode(samples.constData(), whole);
}

// Bytes still in carry (an incomplete frame) are never encoded. The tag frame is placed at 0
// because this output has no leading tag.
Result<QByteArray> PcmMp3Encoder::finish() {
    State& s = *state_;
    const int flushed =
        lame_encode_flush(s.lame.get(), s.buffer.data(), static_cast<int>(s.buffer.size()));
    if (flushed < 0) {
        return s.failed();
    }
    s.out.append(reinterpret_cast<const char*>(s.buffer.data()), flushed);
    placeTagFrame(s.lame.get(), s.out, 0);
    return std::move(s.out);
}

Result<QByteArray> encodeMp3(const QString& bitRate, const QString& input, bool mp3Input) {
    // The header is checked on the file before the whole file is read into memory.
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

Result<QByteArray> encodeFileData(const QString& bitRate, const QByteArray& file,
                                  const QString& name, bool mp3Input) {
    // The same checks as encodeMp3, applied to bytes already in memory.
    if (mp3Input ? !isMp3Data(file) : !WavHead::fromBytes(file).isRiffWave()) {
        return Failure{
            (mp3Input ? QStringLiteral("Not an MP3 file: ") : QStringLiteral("Not a WAV file: ")) +
            name};
    }
    return encodeSource(bitRate, mp3Input ? mp3Source(file, name) : wavSource(file, name), name);
}

Result<QByteArray> encodeWavMp3(const QString& bitRate, const QByteArray& wav,
                                const QString& name) {
    if (!WavHead::fromBytes(wav).isRiffWave()) {
        return Failure{QStringLiteral("Not a WAV file: ") + name};
    }
    return encodeSource(bitRate, wavSource(wav, name), name);
}

} // namespace encoder
