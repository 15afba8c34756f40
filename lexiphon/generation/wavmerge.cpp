#include "lexiphon/generation/wavmerge.h"

#include "platform/prompts/prompts.h"

#include <QFile>
#include <QtEndian>
#include <limits>

namespace {

// Offsets of the header fields.
enum : int {
    kRiffId = 0,
    kRiffSize = 4,
    kWaveId = 8,
    kFmtId = 12,
    kFmtSize = 16,
    kFormatTag = 20,
    kChannels = 22,
    kSampleRate = 24,
    kByteRate = 28,
    kBlockAlign = 32,
    kBitsPerSample = 34,
    kDataId = 36,
    kDataSize = 40,
};

template <typename T> T field(const QByteArray& bytes, int offset) {
    return qFromLittleEndian<T>(bytes.constData() + offset);
}

template <typename T> void setField(QByteArray& bytes, int offset, T value) {
    qToLittleEndian(value, bytes.data() + offset);
}

void setId(QByteArray& bytes, int offset, const QByteArray& id) {
    bytes.replace(offset, 4, id.leftJustified(4, '\0', true));
}

} // namespace

WavHead WavHead::fromBytes(const QByteArray& raw) {
    const QByteArray b = raw.left(kSize).leftJustified(kSize, '\0');
    WavHead h;
    h.riffId = b.mid(kRiffId, 4);
    h.riffSize = field<qint32>(b, kRiffSize);
    h.waveId = b.mid(kWaveId, 4);
    h.fmtId = b.mid(kFmtId, 4);
    h.fmtSize = field<qint32>(b, kFmtSize);
    h.formatTag = field<qint16>(b, kFormatTag);
    h.channels = field<qint16>(b, kChannels);
    h.sampleRate = field<qint32>(b, kSampleRate);
    h.byteRate = field<qint32>(b, kByteRate);
    h.blockAlign = field<qint16>(b, kBlockAlign);
    h.bitsPerSample = field<qint16>(b, kBitsPerSample);
    h.dataId = b.mid(kDataId, 4);
    h.dataSize = field<qint32>(b, kDataSize);
    return h;
}

QByteArray WavHead::toBytes() const {
    QByteArray b(kSize, '\0');
    setId(b, kRiffId, riffId);
    setField(b, kRiffSize, riffSize);
    setId(b, kWaveId, waveId);
    setId(b, kFmtId, fmtId);
    setField(b, kFmtSize, fmtSize);
    setField(b, kFormatTag, formatTag);
    setField(b, kChannels, channels);
    setField(b, kSampleRate, sampleRate);
    setField(b, kByteRate, byteRate);
    setField(b, kBlockAlign, blockAlign);
    setField(b, kBitsPerSample, bitsPerSample);
    setId(b, kDataId, dataId);
    setField(b, kDataSize, dataSize);
    return b;
}

WavHead readwavhead(const QString& path, Prompts& prompts) {
    QFile file(path);
    if (!file.exists()) {
        return {};
    }
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly)) {
        bytes = file.read(WavHead::kSize);
    }
    if (!file.isOpen() || file.error() != QFileDevice::NoError) {
        prompts.message(QStringLiteral("Read WAV head Error! ") + path, QString(),
                        Prompts::Icon::Critical);
        return {};
    }
    return WavHead::fromBytes(bytes);
}

bool WavMerger::LinkWav(const QString& target, const QString& source) {
    const WavHead h1 = readwavhead(target);
    if (mergeByteRate_ == 0) {
        mergeByteRate_ = h1.byteRate;
    }
    const bool fromFile = !source.isEmpty();
    const WavHead h2 = fromFile ? readwavhead(source) : WavHead{};
    const qint64 count =
        fromFile ? qint64{h2.dataSize} : qint64{mergeByteRate_} * qint64{pauseSeconds_};
    if (processEvents_) {
        processEvents_();
    }
    // A source with nothing to append fails below; a format warning would only mislead.
    const bool formatsDiffer =
        h1.sampleRate != h2.sampleRate || h1.bitsPerSample != h2.bitsPerSample;
    if (fromFile && count > 0 && formatsDiffer) {
        prompts_.message(target + QStringLiteral(" 和 ") + source +
                             QStringLiteral("的文件格式不一样，生成后可能导致速度异常"),
                         QStringLiteral("麻烦了，请反馈此信息"), Prompts::Icon::Warning);
    }
    QString stage;
    // The size fields are signed 32-bit: a merge that cannot be described fails.
    const qint64 newDataSize = qint64{h1.dataSize} + count;
    if (count <= 0 || newDataSize + 36 > std::numeric_limits<qint32>::max()) {
        return fail(stage);
    }
    QByteArray data(count, '\0');
    if (fromFile) {
        stage = QStringLiteral("Reading No2 WAV file");
        QFile file(source);
        // Bytes beyond the end of the source stay zero.
        if (!file.open(QIODevice::ReadOnly) || !file.seek(WavHead::kSize) ||
            file.read(data.data(), count) < 0) {
            return fail(stage);
        }
    }
    WavHead head = h1;
    head.riffSize = static_cast<qint32>(newDataSize + 36);
    head.dataSize = static_cast<qint32>(newDataSize);
    return appendData(target, head, data, &stage) || fail(stage);
}

// The data goes to the physical end of the target first; the header is
// patched only once it is there, and a failed write is cut off again, so the
// target is never left describing data it does not hold.
bool WavMerger::appendData(const QString& target, const WavHead& head, const QByteArray& data,
                           QString* stage) const {
    QFile file(target);
    *stage = QStringLiteral("Seek to End");
    if (!file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly | QIODevice::Unbuffered)) {
        return false;
    }
    const qint64 oldSize = file.size();
    if (!file.seek(qMax<qint64>(oldSize, WavHead::kSize))) {
        return false;
    }
    *stage = QStringLiteral("Append No2 WAV file to No1 WAV file");
    bool ok = file.write(data) == data.size();
    if (ok) {
        *stage = QStringLiteral("Write Merge Head of WAV file");
        ok = file.seek(0) && file.write(head.toBytes()) == WavHead::kSize;
    }
    if (!ok) {
        file.resize(oldSize);
    }
    return ok;
}

bool WavMerger::fail(const QString& stage) const {
    prompts_.message(QStringLiteral("合并WAV文件时出错"), stage, Prompts::Icon::Critical);
    return false;
}
