/*
 * Grows a target WAV by the sample data of a source WAV or by zero-filled silence, rewriting the
 * data size in the target's header to match. LinkWav reads both headers through readwavhead, loads
 * the source's data, asks dataToAppend for the bytes, then hands the new header and the bytes to
 * the work files' append. dataToAppend fixes the shared byte rate on the first merge, warns when
 * the sample formats differ and refuses any merge whose size the header cannot hold. Every failure
 * goes through fail, which shows a critical prompt and returns the "Cannot merge" error.
 */
#include "lexiphon/generation/wavmerge.h"

#include "lexiphon/generation/workfiles.h"
#include "platform/prompts/prompts.h"

WavHead readwavhead(const QString& path, Prompts& prompts, const WorkFiles& files) {
    if (!files.exists(path)) {
        return {};
    }
    const std::optional<WavHead> head = files.head(path);
    if (!head) {
        prompts.message(QStringLiteral("Read WAV head Error! ") + path, QString(),
                        Prompts::Icon::Critical);
        return {};
    }
    return *head;
}

WavHead readwavhead(const QString& path, Prompts& prompts) {
    return readwavhead(path, prompts, WorkFiles());
}

// With no work files given, the merger owns on-disk ones; onDisk_ is declared before files_, so it
// already exists when files_ binds to it.
WavMerger::WavMerger(Prompts& prompts, WorkFiles* files)
    : prompts_(prompts), onDisk_(files ? nullptr : std::make_unique<WorkFiles>()),
      files_(files ? *files : *onDisk_) {}

WavMerger::~WavMerger() = default;

WavHead WavMerger::readwavhead(const QString& path) const {
    return ::readwavhead(path, prompts_, files_);
}

Status WavMerger::LinkWav(const QString& target, const QString& source) {
    const WavHead h1 = readwavhead(target);
    QByteArray sourceFile;
    if (!source.isEmpty()) {
        const WavHead h2 = readwavhead(source);
        sourceFile = h2.toBytes();
        // Only a source whose header names some data is read; otherwise sourceFile holds the
        // header alone and dataToAppend fails on a count of zero.
        if (h2.dataSize > 0) {
            // Bytes beyond the end of the source read as zeros.
            const std::optional<QByteArray> read =
                files_.read(source, WavHead::kSize + qint64{h2.dataSize});
            if (!read) {
                return fail(QStringLiteral("Reading No2 WAV file"), target, source);
            }
            sourceFile = *read;
        }
    }
    const Result<QByteArray> data = dataToAppend(target, h1, source, sourceFile);
    if (!data) {
        return Failure{data.error()};
    }
    WavHead head = h1;
    // dataToAppend has already checked that this sum is at most kMaxDataSize, so narrowing it to
    // 32 bits keeps its value.
    head.setDataSize(static_cast<qint32>(qint64{h1.dataSize} + data->size()));
    if (const Status appended = files_.append(target, head, *data); !appended) {
        return fail(appended.error(), target, source);
    }
    return Status::success();
}

Result<QByteArray> WavMerger::dataToAppend(const QString& target, const WavHead& h1,
                                           const QString& source, const QByteArray& sourceFile) {
    qint32 unset = 0;
    // The first merge on any merger sharing this counter stores its target's byte rate; later
    // merges leave it as it is, so silence lengths stay tied to that first target.
    mergeByteRate_->compare_exchange_strong(unset, h1.byteRate);
    const qint32 mergeByteRate = mergeByteRate_->load();
    const bool fromFile = !source.isEmpty();
    const WavHead h2 = fromFile ? WavHead::fromBytes(sourceFile.left(WavHead::kSize)) : WavHead{};
    // Silence is byte rate times whole seconds: 32000 bytes/s and a 1-second pause give 32000 zero
    // bytes; a byte rate that is still 0 gives a count of 0 and a failure.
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
        return Failure{fail(QString(), target, source).error()};
    }
    if (!fromFile) {
        return QByteArray(count, '\0');
    }
    // Takes count bytes after the header and pads with zeros when the given file is shorter than
    // its header claims.
    return sourceFile.mid(WavHead::kSize, count).leftJustified(count, '\0');
}

Status WavMerger::fail(const QString& stage, const QString& target, const QString& source) const {
    prompts_.message(QStringLiteral("合并WAV文件时出错"), stage, Prompts::Icon::Critical);
    return Failure{QStringLiteral("Cannot merge ") + source + QStringLiteral(" into ") + target};
}
