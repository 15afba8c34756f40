/*
 * Tracks which sound file the recorder device holds, and copies that file when the user saves.
 * held_ starts as the working file. reopen and recorded point it back there, and opened points it
 * at a file the user chose. save copies held_ to a path and records that path in lastChosen_ only
 * when the write succeeds.
 */
#include "addvoice/recorderfiles.h"

#include "platform/folders/folders.h"
#include "platform/folders/outputfile.h"
#include "platform/wav/wavhead.h"

#include <QFile>
#include <QFileInfo>

namespace addvoice {

namespace {

// On failure, the message names the path followed by the underlying error in brackets.
Status writeWhole(const QString& path, const QByteArray& bytes,
                  const folders::OutputOptions& options = {}) {
    if (const Status written = folders::writeOutput(path, bytes, options); !written) {
        return Failure{QStringLiteral("不能写入声音文件：") + path + QStringLiteral("（") +
                       written.error() + QStringLiteral("）")};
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
    // An existing working file is left as it is, so an earlier recording survives reopen.
    if (QFileInfo(working_).isFile()) {
        return Status::success();
    }
    // The device records into it and the dialog plays it back: a regular file.
    return writeWhole(working_, WavHead::pcm(16000, 1, 16, 0).toBytes(), {.regularOnly = true});
}

void RecorderFiles::opened(const QString& path) {
    held_ = path;
    lastChosen_ = path;
}

Status RecorderFiles::save(const QString& path) {
    // QFileInfo equality compares the files rather than the strings. Saving onto the held file
    // itself needs no copy.
    if (QFileInfo(path) == QFileInfo(held_)) {
        lastChosen_ = path;
        return Status::success();
    }
    QFile in(held_);
    if (!in.open(QIODevice::ReadOnly)) {
        return Failure{QStringLiteral("不能读取声音文件：") + held_};
    }
    const QByteArray bytes = in.readAll();
    // A read error after a successful open still fails, so a partial read never reaches the
    // destination.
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
