/*
 * Plays raw samples on the default sound device through a QAudioSink that reads from an in-memory
 * buffer, and reports when no output device exists.
 */
#include "platform/media/deviceoutput.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>

namespace media {

QString missingOutputDevice() {
    if (!QMediaDevices::defaultAudioOutput().isNull()) {
        return {};
    }
    return QStringLiteral("没有找到放音设备（声卡或音频输出），听不到声音。\n"
                          "请接上耳机或音箱，或在系统的声音设置中选择输出设备。");
}

DeviceSoundOutput::DeviceSoundOutput() = default;

DeviceSoundOutput::~DeviceSoundOutput() {
    // sink_ is declared before buffer_, so buffer_ would be destroyed first; stopping here ends
    // the sink while its buffer still stands.
    stop();
}

void DeviceSoundOutput::play(const QByteArray& samples, const speech::WaveFormat& format) {
    stop();
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) {
        return;
    }
    QAudioFormat qformat;
    qformat.setSampleRate(format.sampleRate);
    qformat.setChannelCount(format.channels);
    // Every size other than 8 bits is played as signed 16-bit.
    qformat.setSampleFormat(format.bitsPerSample == 8 ? QAudioFormat::UInt8 : QAudioFormat::Int16);
    buffer_.setData(samples);
    buffer_.open(QIODevice::ReadOnly);
    sink_ = std::make_unique<QAudioSink>(device, qformat);
    sink_->start(&buffer_);
}

void DeviceSoundOutput::stop() {
    if (sink_) {
        sink_->stop();
        sink_.reset();
    }
    buffer_.close();
}

} // namespace media
