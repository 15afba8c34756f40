/*
 * Encodes WAV audio to MP3. encodeWav takes a whole WAV held in memory, and GroupEncode feeds one
 * group's samples, word by word, to a worker thread. Both use the encoder's memory stream when the
 * header is plain 16-bit PCM and the encoder offers one. Otherwise they write a WAV for the
 * encoder to read and then remove it. The run's thread calls add for each word, close once, then
 * ready or wait; the worker drains a byte-limited queue shared under one mutex and condition
 * variable.
 */
#include "lexiphon/generation/groupencode.h"

#include "lexiphon/generation/workfiles.h"
#include "platform/encoder/encoder.h"
#include "platform/folders/folders.h"

#include <QElapsedTimer>
#include <QFile>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace {

// Samples handed over and not yet encoded, at most: the run waits for the
// encoder beyond it, so a group costs the same memory whatever its size (a
// bit over two minutes of 16 kHz mono).
constexpr qint64 kQueuedBytes = 4 << 20;

// A header libsndfile reads as plain 16-bit PCM, so that a stream of the
// samples encodes to the bytes of the whole file.
bool streamable(const WavHead& h) {
    // Any other header goes through a file; blockAlign must be two bytes per channel, so 2 for
    // mono and 4 for stereo.
    return h.isRiffWave() && h.fmtId == "fmt " && h.fmtSize == 16 && h.formatTag == 1 &&
           h.bitsPerSample == 16 && (h.channels == 1 || h.channels == 2) &&
           h.blockAlign == 2 * h.channels && h.dataId == "data" && h.sampleRate > 0;
}

} // namespace

QByteArray wavSamples(const QByteArray& wav) {
    // A negative data size counts as 0, and missing bytes become zeros: a header promising 1000
    // bytes with 600 present gives those 600 and then 400 zero bytes.
    const qint32 size = std::max(WavHead::fromBytes(wav).dataSize, 0);
    return wav.mid(WavHead::kSize, size).leftJustified(size, '\0');
}

Status encodeWav(encoder::Encoder& encoder, const QString& bitRate, const QByteArray& bytes,
                 const QString& wav, const QString& mp3) {
    const WavHead head = WavHead::fromBytes(bytes);
    if (streamable(head)) {
        if (auto stream = encoder.stream(bitRate, head.sampleRate, head.channels)) {
            if (const Status added = stream->add(wavSamples(bytes)); !added) {
                // A failed add removes mp3, so nothing stays under the output name.
                QFile::remove(mp3);
                return added;
            }
            return stream->finish(mp3);
        }
    }
    // Without a stream, the whole bytes go to wav, and wav is removed whether or not the encode
    // succeeds.
    if (const Status written = writeWorkFile(wav, bytes); !written) {
        return written;
    }
    Status encoded = encoder.encode(bitRate, wav, mp3);
    QFile::remove(wav);
    return encoded;
}

// The encode's thread and what it shares with the run's thread.
class GroupEncode::Work {
  public:
    Work(encoder::Encoder& encoder, const QString& bitRate, const WavHead& format,
         const QString& wav, const QString& mp3)
        : encoder_(encoder), rate_(bitRate), format_(format), wav_(wav), mp3_(mp3), wavFile_(wav) {
        if (streamable(format)) {
            stream_ = encoder.stream(bitRate, format.sampleRate, format.channels);
        }
        // Started last, once stream_ and every member that run() reads are built.
        thread_ = std::thread([this] { run(); });
    }
    ~Work() {
        {
            const std::lock_guard hold(lock_);
            // run() returns at its next check without finishing the MP3, even with samples still
            // queued; join waits for a chunk that is being encoded.
            stopped_ = true;
        }
        changed_.notify_all();
        // A group dropped before it was closed has written no file.
        thread_.join();
    }

    void add(QByteArray samples) {
        {
            std::unique_lock hold(lock_);
            // Blocks while this chunk would take a non-empty queue past kQueuedBytes. An empty
            // queue takes any size, so a word above the limit cannot wait forever: with 3 MiB
            // queued a 2 MiB chunk waits, and with none queued a 6 MiB one goes in.
            changed_.wait(hold,
                          [&] { return queued_ == 0 || queued_ + samples.size() <= kQueuedBytes; });
            queued_ += samples.size();
            queue_.push_back(std::move(samples));
        }
        changed_.notify_all();
    }
    void close() {
        {
            const std::lock_guard hold(lock_);
            closed_ = true;
        }
        changed_.notify_all();
    }
    bool ready() {
        const std::lock_guard hold(lock_);
        return finished_;
    }
    Status wait() {
        std::unique_lock hold(lock_);
        changed_.wait(hold, [this] { return finished_; });
        return outcome_;
    }
    double seconds() {
        const std::lock_guard hold(lock_);
        return seconds_;
    }
    const QString& mp3() const { return mp3_; }

  private:
    void run() {
        QElapsedTimer clock;
        Status outcome;
        for (;;) {
            QByteArray samples;
            bool last = false;
            {
                std::unique_lock hold(lock_);
                // Queued samples are served before closed_ ends the loop, so every word added
                // before close() is encoded.
                changed_.wait(hold, [this] { return stopped_ || closed_ || !queue_.empty(); });
                if (stopped_) {
                    return;
                }
                if (!queue_.empty()) {
                    samples = std::move(queue_.front());
                    queue_.pop_front();
                    queued_ -= samples.size();
                    changed_.notify_all();
                } else {
                    last = true;
                }
            }
            // The encoder works outside the lock so that add() can queue meanwhile; the clock
            // counts only this work, not the waiting.
            clock.start();
            if (last) {
                // After a failure, chunks are still taken off the queue so add() never stalls, but
                // nothing more is encoded or finished: the first failure is the outcome.
                outcome = outcome ? finishCaught() : outcome;
            } else if (outcome) {
                outcome = takeCaught(samples);
            }
            const double spent = static_cast<double>(clock.nsecsElapsed()) / 1e9;
            const std::lock_guard hold(lock_);
            seconds_ += spent;
            if (last) {
                outcome_ = outcome;
                finished_ = true;
                changed_.notify_all();
                return;
            }
        }
    }

    // The encoder's work, with memory running out as a failure of the group.
    Status takeCaught(const QByteArray& samples) {
        try {
            return take(samples);
        } catch (const std::bad_alloc&) {
            return Failure{QStringLiteral("Not enough memory to encode ") + mp3_};
        }
    }
    Status finishCaught() {
        try {
            return finish();
        } catch (const std::bad_alloc&) {
            return Failure{QStringLiteral("Not enough memory to encode ") + mp3_};
        }
    }

    Status take(const QByteArray& samples) {
        if (stream_) {
            return stream_->add(samples);
        }
        // The lame program reads a file: the group's WAV grows on disk.
        if (!wavFile_.isOpen()) {
            // Opened on the first chunk and unbuffered, so a full disk shows in the write; format_
            // serves as the header until finish() rewrites it.
            if (!wavFile_.open(QIODevice::WriteOnly | QIODevice::Truncate |
                               QIODevice::Unbuffered)) {
                return wavFailure(wavFile_.errorString());
            }
            if (const Status written = folders::writeAll(wavFile_, format_.toBytes()); !written) {
                return wavFailure(written.error());
            }
        }
        // Words of 32000 and 48000 bytes give a data size of 80000.
        written_ += samples.size();
        if (const Status written = folders::writeAll(wavFile_, samples); !written) {
            return wavFailure(written.error());
        }
        return Status::success();
    }

    Status finish() {
        if (stream_) {
            return stream_->finish(mp3_);
        }
        // take({}) opens the file and writes the header even for a group that got no samples.
        if (const Status opened = take({}); !opened) {
            return opened;
        }
        WavHead head = format_;
        head.setDataSize(static_cast<qint32>(written_));
        if (!wavFile_.seek(0)) {
            return wavFailure(wavFile_.errorString());
        }
        if (const Status written = folders::writeAll(wavFile_, head.toBytes()); !written) {
            return wavFailure(written.error());
        }
        wavFile_.close();
        Status encoded = encoder_.encode(rate_, wav_, mp3_);
        QFile::remove(wav_);
        return encoded;
    }

    // No half-written WAV stays under wav's name.
    Status wavFailure(const QString& why) {
        wavFile_.close();
        QFile::remove(wav_);
        return Failure{QStringLiteral("Cannot write ") + wav_ + QStringLiteral(": ") + why};
    }

    encoder::Encoder& encoder_;
    const QString rate_;
    const WavHead format_;
    const QString wav_;
    const QString mp3_;
    std::unique_ptr<encoder::Mp3Stream> stream_;
    QFile wavFile_;      // without a stream: the group's WAV, written as it comes
    qint64 written_ = 0; // sample bytes in it

    std::mutex lock_;
    std::condition_variable changed_;
    std::deque<QByteArray> queue_;
    qint64 queued_ = 0; // bytes in queue_
    // closed_ means close() was called; stopped_ means the destructor asks run() to quit;
    // finished_ means outcome_ is final.
    bool closed_ = false;
    bool stopped_ = false;
    bool finished_ = false;
    Status outcome_;
    double seconds_ = 0;
    std::thread thread_;
};

GroupEncode::GroupEncode(encoder::Encoder& encoder, const QString& bitRate, const WavHead& format,
                         const QString& wav, const QString& mp3)
    : work_(std::make_shared<Work>(encoder, bitRate, format, wav, mp3)) {}

GroupEncode::~GroupEncode() = default;

void GroupEncode::add(QByteArray samples) {
    work_->add(std::move(samples));
}

void GroupEncode::close() {
    work_->close();
}

bool GroupEncode::ready() const {
    return work_->ready();
}

Status GroupEncode::wait() {
    return work_->wait();
}

double GroupEncode::seconds() const {
    return work_->seconds();
}

const QString& GroupEncode::mp3() const {
    return work_->mp3();
}
