#include "addvoice/recorderfiles.h"

#include "platform/folders/folders.h"
#include "platform/wav/wavhead.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace addvoice {

namespace {

Status writeWhole(const QString& path, const QByteArray& bytes) {
    QSaveFile out(path);
    // Unbuffered: a write cut short shows in what write() returns.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered) ||
        out.write(bytes) != bytes.size() || !out.commit()) {
        return Failure{QStringLiteral("不能写入声音文件：") + path + QStringLiteral("（") +
                       out.errorString() + QStringLiteral("）")};
    }
    return Status::success();
}

} // namespace

QString workingFile(const QString& programFolder) {
    return folders::joinPath(programFolder, QStringLiteral("recorder.wav"));
}

RecorderFiles::RecorderFiles(QString workingFile)
    : working_(std::move(workingFile)), held_(working_) {}

Status RecorderFiles::reopen() {
    held_ = working_;
    if (QFileInfo(working_).isFile()) {
        return Status::success();
    }
    return writeWhole(working_, WavHead::pcm(16000, 1, 16, 0).toBytes());
}

void RecorderFiles::opened(const QString& path) {
    held_ = path;
    lastChosen_ = path;
}

Status RecorderFiles::save(const QString& path) {
    if (QFileInfo(path) == QFileInfo(held_)) {
        lastChosen_ = path;
        return Status::success();
    }
    QFile in(held_);
    if (!in.open(QIODevice::ReadOnly)) {
        return Failure{QStringLiteral("不能读取声音文件：") + held_};
    }
    const QByteArray bytes = in.readAll();
    if (in.error() != QFileDevice::NoError) {
        return Failure{QStringLiteral("不能读取声音文件：") + held_};
    }
    if (Status written = writeWhole(path, bytes); !written) {
        return written;
    }
    lastChosen_ = path;
    return Status::success();
}

} // namespace addvoice
