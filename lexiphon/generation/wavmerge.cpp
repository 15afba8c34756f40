#include "lexiphon/generation/wavmerge.h"

#include "platform/prompts/prompts.h"

#include <QFile>

WavHead readwavhead(const QString& path, Prompts& prompts) {
    if (!QFile::exists(path)) {
        return {};
    }
    const std::optional<WavHead> head = readHead(path);
    if (!head) {
        prompts.message(QStringLiteral("Read WAV head Error! ") + path, QString(),
                        Prompts::Icon::Critical);
        return {};
    }
    return *head;
}

namespace {

// The data goes to the physical end of the target first; the header is
// patched only once it is there, and a failed write is cut off again, so the
// target is never left describing data it does not hold. Fails with the name
// of the step that failed.
Status appendData(const QString& target, const WavHead& head, const QByteArray& data) {
    QFile file(target);
    const QString seek = QStringLiteral("Seek to End");
    if (!file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly | QIODevice::Unbuffered)) {
        return Failure{seek};
    }
    const qint64 oldSize = file.size();
    if (!file.seek(qMax<qint64>(oldSize, WavHead::kSize))) {
        return Failure{seek};
    }
    QString stage = QStringLiteral("Append No2 WAV file to No1 WAV file");
    bool ok = file.write(data) == data.size();
    if (ok) {
        stage = QStringLiteral("Write Merge Head of WAV file");
        ok = file.seek(0) && file.write(head.toBytes()) == WavHead::kSize;
    }
    if (!ok) {
        file.resize(oldSize);
        return Failure{stage};
    }
    return Status::success();
}

} // namespace

Status WavMerger::LinkWav(const QString& target, const QString& source) {
    const WavHead h1 = readwavhead(target);
    qint32 unset = 0;
    mergeByteRate_->compare_exchange_strong(unset, h1.byteRate);
    const qint32 mergeByteRate = mergeByteRate_->load();
    const bool fromFile = !source.isEmpty();
    const WavHead h2 = fromFile ? readwavhead(source) : WavHead{};
    const qint64 count =
        fromFile ? qint64{h2.dataSize} : qint64{mergeByteRate} * qint64{pauseSeconds_};
    // A source with nothing to append fails below; a format warning would only mislead.
    const bool formatsDiffer =
        h1.sampleRate != h2.sampleRate || h1.bitsPerSample != h2.bitsPerSample;
    if (fromFile && count > 0 && formatsDiffer) {
        prompts_.message(target + QStringLiteral(" 和 ") + source +
                             QStringLiteral("的文件格式不一样，生成后可能导致速度异常"),
                         QStringLiteral("麻烦了，请反馈此信息"), Prompts::Icon::Warning);
    }
    // The size fields are signed 32-bit: a merge that cannot be described fails.
    const qint64 newDataSize = qint64{h1.dataSize} + count;
    if (count <= 0 || newDataSize > WavHead::kMaxDataSize) {
        return fail(QString(), target, source);
    }
    QByteArray data(count, '\0');
    if (fromFile) {
        QFile file(source);
        // Bytes beyond the end of the source stay zero.
        if (!file.open(QIODevice::ReadOnly) || !file.seek(WavHead::kSize) ||
            file.read(data.data(), count) < 0) {
            return fail(QStringLiteral("Reading No2 WAV file"), target, source);
        }
    }
    WavHead head = h1;
    head.setDataSize(static_cast<qint32>(newDataSize));
    if (const Status appended = appendData(target, head, data); !appended) {
        return fail(appended.error(), target, source);
    }
    return Status::success();
}

Status WavMerger::fail(const QString& stage, const QString& target, const QString& source) const {
    prompts_.message(QStringLiteral("合并WAV文件时出错"), stage, Prompts::Icon::Critical);
    return Failure{QStringLiteral("Cannot merge ") + source + QStringLiteral(" into ") + target};
}
