/*
 * Records the default audio input into a WAV file in a temporary folder, then reads it back and
 * writes the target as 16 kHz mono. start() builds a fresh capture session; stop() waits in a
 * local event loop for the backend, converts the capture and drops the folder. recording() follows
 * target_, which start() sets only on success and finishCapture() clears first.
 */
#include "platform/media/devicerecorder.h"

#include "platform/media/deviceclipplayer.h"
#include "platform/speech/audioformat.h"

#include <QAudioDevice>
#include <QAudioInput>
#include <QEventLoop>
#include <QFile>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QMediaFormat>
#include <QMediaRecorder>
#include <QScopeGuard>
#include <QTimer>
#include <QUrl>
#include <QtEndian>

namespace media {

namespace {

// How long stop() waits for the backend to finish its file.
constexpr int kStopMilliseconds = 10000;

struct Capture {
    int sampleRate = 0;
    int channels = 0;
    QByteArray data; // 16-bit little-endian frames
};

// The fmt and data chunks of a RIFF/WAVE file holding 16-bit PCM.
Result<Capture> readCapture(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return Failure{QStringLiteral("录音文件不能读取：") + path};
    }
    const QByteArray bytes = file.readAll();
    // A RIFF header is 12 bytes: the tag, a size, then WAVE; chunks begin at offset 12.
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE") {
        return Failure{QStringLiteral("录音文件不是WAV文件：") + path};
    }
    Capture capture;
    int bits = -1;
    qsizetype at = 12;
    while (at + 8 <= bytes.size()) {
        const QByteArray id = bytes.mid(at, 4);
        const quint32 size = qFromLittleEndian<quint32>(bytes.constData() + at + 4);
        const qsizetype body = at + 8;
        const qsizetype available = bytes.size() - body;
        if (id == "fmt " && available >= 16) {
            const auto* fmt = bytes.constData() + body;
            const quint16 tag = qFromLittleEndian<quint16>(fmt);
            capture.channels = qFromLittleEndian<quint16>(fmt + 2);
            capture.sampleRate = static_cast<int>(qFromLittleEndian<quint32>(fmt + 4));
            bits = qFromLittleEndian<quint16>(fmt + 14);
            // Only the PCM and extensible tags are taken as samples; any other tag sets bits to 0,
            // so the file fails the 16-bit check below rather than the nothing-recorded one.
            if (tag != 1 && tag != 0xFFFE) {
                bits = 0;
            }
        } else if (id == "data") {
            // A file whose header was never completed runs to its end.
            const qsizetype length = size == 0 || size > quint32(available) ? available : size;
            // For example, a size of 0 with 3200 bytes after the chunk header takes all 3200
            // bytes.
            capture.data = bytes.mid(body, length);
            break;
        }
        // An odd-sized body is padded by one byte: a 9-byte chunk at 12 puts the next at 12 + 8 +
        // 9 + 1 = 30.
        at = body + qsizetype(size) + (size & 1);
    }
    // bits is still -1 when no fmt chunk came before the data chunk, since the loop stops at data.
    if (bits < 0 || capture.data.isEmpty()) {
        // The input sent nothing before the recording was stopped.
        return Failure{QStringLiteral("没有录到声音：录音设备没有送来声音")};
    }
    if (bits != 16 || capture.channels < 1 || capture.sampleRate <= 0) {
        return Failure{QStringLiteral("录音文件不是16位PCM格式：") + path};
    }
    return capture;
}

} // namespace

Status convertToSixteenKMono(const QString& from, const QString& to) {
    const Result<Capture> capture = readCapture(from);
    if (!capture) {
        return Failure{capture.error()};
    }
    const int channels = capture->channels;
    // A frame is 2 bytes per channel; in stereo, 1002 bytes give 250 frames and the trailing
    // partial frame is dropped.
    const qsizetype frames = capture->data.size() / (2 * channels);
    const auto* samples = reinterpret_cast<const uchar*>(capture->data.constData());
    speech::Pcm mono;
    mono.sampleRate = capture->sampleRate;
    mono.samples.reserve(static_cast<size_t>(frames));
    for (qsizetype f = 0; f < frames; ++f) {
        // Summing in int keeps 16-bit samples from wrapping before the division: 30000 and 20000
        // average to 25000.
        int sum = 0;
        for (int c = 0; c < channels; ++c) {
            sum += qFromLittleEndian<qint16>(samples + 2 * (f * channels + c));
        }
        mono.samples.push_back(static_cast<qint16>(sum / channels));
    }
    const speech::WaveFormat format{16000, 16, 1};
    // convertPcm takes the averaged samples from the capture's rate to the 16 kHz mono format that
    // writeWav writes.
    return speech::writeWav(to, format, speech::convertPcm(mono, format));
}

DeviceRecorder::DeviceRecorder() : player_(std::make_unique<DeviceClipPlayer>()) {}

// A capture session of its own for each recording: the backend does not
// always record a second time into a recorder that has finished a file.
void DeviceRecorder::makeSession() {
    recorder_.reset();
    input_.reset();
    session_ = std::make_unique<QMediaCaptureSession>();
    input_ = std::make_unique<QAudioInput>(QMediaDevices::defaultAudioInput());
    recorder_ = std::make_unique<QMediaRecorder>();
    session_->setAudioInput(input_.get());
    session_->setRecorder(recorder_.get());
    QMediaFormat format(QMediaFormat::Wave);
    format.setAudioCodec(QMediaFormat::AudioCodec::Wave);
    recorder_->setMediaFormat(format);
    // Asked for; a backend that records in the input's format is converted after.
    recorder_->setAudioSampleRate(16000);
    recorder_->setAudioChannelCount(1);
}

DeviceRecorder::~DeviceRecorder() {
    // A running recording is stopped without waiting or converting: the target is not written, and
    // the temporary folder goes with capture_.
    if (recorder_ && recording()) {
        recorder_->stop();
    }
}

bool DeviceRecorder::available() const {
    return !QMediaDevices::defaultAudioInput().isNull();
}

Status DeviceRecorder::start(const QString& path) {
    if (finishing_) {
        return Failure{QStringLiteral("录音设备正在写入上一段录音")};
    }
    // Playback or an earlier recording ends first; if finishing the earlier one fails, that
    // failure is returned and nothing starts.
    if (Status stopped = stop(); !stopped) {
        return stopped;
    }
    if (!available()) {
        return Failure{QStringLiteral("没有找到录音设备")};
    }
    capture_ = std::make_unique<QTemporaryDir>();
    if (!capture_->isValid()) {
        return Failure{QStringLiteral("不能建立录音的临时文件夹")};
    }
    makeSession();
    recorder_->setOutputLocation(QUrl::fromLocalFile(capture_->filePath("capture.wav")));
    recorder_->record();
    if (recorder_->error() != QMediaRecorder::NoError) {
        return Failure{QStringLiteral("不能开始录音：") + recorder_->errorString()};
    }
    // Set last, so recording() stays false when any step above fails.
    target_ = path;
    return Status::success();
}

Status DeviceRecorder::stop() {
    player_->stop();
    return recording() ? finishCapture() : Status::success();
}

Status DeviceRecorder::finishCapture() {
    // Cleared before anything can fail, so after a failed finish the recorder counts as idle.
    const QString target = std::exchange(target_, QString());
    // Window events run while the backend finishes: a click that comes then
    // must not start over the file being finished.
    finishing_ = true;
    const auto finished = qScopeGuard([this] { finishing_ = false; });
    if (recorder_->recorderState() != QMediaRecorder::StoppedState) {
        // The handler is connected before stop(), and exec() runs only if the state has not
        // already turned, since a quit() sent before exec() does not end the loop.
        QEventLoop loop;
        QObject::connect(recorder_.get(), &QMediaRecorder::recorderStateChanged, &loop,
                         [&loop](QMediaRecorder::RecorderState state) {
                             if (state == QMediaRecorder::StoppedState) {
                                 loop.quit();
                             }
                         });
        // Bounds the wait at 10 s; if it fires first, the state check below reports the timeout.
        QTimer::singleShot(kStopMilliseconds, &loop, &QEventLoop::quit);
        recorder_->stop();
        if (recorder_->recorderState() != QMediaRecorder::StoppedState) {
            loop.exec();
        }
    }
    if (recorder_->recorderState() != QMediaRecorder::StoppedState) {
        return Failure{QStringLiteral("录音没有按时结束")};
    }
    if (recorder_->error() != QMediaRecorder::NoError) {
        return Failure{QStringLiteral("录音失败：") + recorder_->errorString()};
    }
    const QString captured = recorder_->actualLocation().toLocalFile();
    Status converted = convertToSixteenKMono(captured, target);
    // The temporary folder and its capture are removed whether or not the conversion succeeded.
    capture_.reset();
    return converted;
}

Status DeviceRecorder::play(const QString& path) {
    if (finishing_) {
        return Failure{QStringLiteral("录音设备正在写入上一段录音")};
    }
    if (Status stopped = stop(); !stopped) {
        return stopped;
    }
    if (!QFile::exists(path)) {
        return Failure{QStringLiteral("声音文件不存在：") + path};
    }
    // A start of 0 plays from the beginning without the clip player's seek handling.
    player_->play(path, 0);
    return Status::success();
}

} // namespace media
