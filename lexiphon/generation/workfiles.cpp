/*
 * Routes each work file either to an in-memory hash, for paths under the builder's folder, or to
 * disk, and shares unchanging disk files between builders through a mutex-guarded cache. Every
 * WorkFiles method first asks inMemory(path), which is the under() test. It then either touches
 * files_ or calls the disk helpers readFile, appendToFile and writeWorkFile. SharedReads keeps
 * whole files, and WorkFiles::read cuts the cached bytes to the length asked for. spill and adopt
 * move a file between the two stores, so a program that reads only disk files can see it.
 */
#include "lexiphon/generation/workfiles.h"

#include "platform/folders/folders.h"

#include <QFile>

namespace {

// The next character must be a separator, unless the folder already ends in one: for folder
// "/w/a", "/w/a/x" is under it but "/w/ab/x" is not. The folder itself fails the size check, and
// an empty folder matches nothing, so a default WorkFiles keeps every file on disk.
bool under(const QString& folder, const QString& path) {
    if (folder.isEmpty() || !path.startsWith(folder) || path.size() <= folder.size()) {
        return false;
    }
    return folder.endsWith(QLatin1Char('/')) || path.at(folder.size()) == QLatin1Char('/');
}

// With most < 0 the whole file is read, otherwise at most most bytes, or fewer for a shorter file.
// An open or read error gives nullopt rather than partial bytes.
std::optional<QByteArray> readFile(const QString& path, qint64 most) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    QByteArray bytes = most < 0 ? file.readAll() : file.read(most);
    if (file.error() != QFileDevice::NoError) {
        return std::nullopt;
    }
    return bytes;
}

// On disk: the data at the physical end, the header patched once it is
// there, a failed write cut off again.
Status appendToFile(const QString& path, const WavHead& header, const QByteArray& data) {
    QFile file(path);
    const QString seek = QStringLiteral("Seek to End");
    if (!file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly | QIODevice::Unbuffered)) {
        return Failure{seek};
    }
    const qint64 oldSize = file.size();
    // A file shorter than the header gets its data placed from byte WavHead::kSize onward, the
    // same offset the in-memory branch of append pads to.
    if (!file.seek(qMax<qint64>(oldSize, WavHead::kSize))) {
        return Failure{seek};
    }
    QString stage = QStringLiteral("Append No2 WAV file to No1 WAV file");
    bool ok = file.write(data) == data.size();
    // The header is written only after all of the data is in, so it never describes data that
    // failed to arrive.
    if (ok) {
        stage = QStringLiteral("Write Merge Head of WAV file");
        ok = file.seek(0) && file.write(header.toBytes()) == WavHead::kSize;
    }
    if (!ok) {
        // Cuts the file back to its size before the call, dropping whatever part of the data was
        // appended.
        file.resize(oldSize);
        return Failure{stage};
    }
    return Status::success();
}

} // namespace

Status writeWorkFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // Truncate replaces any existing content. When the file cannot be opened, the system's
    // errorString becomes the reason.
    Status done = file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)
                      ? folders::writeAll(file, bytes)
                      : Status(Failure{file.errorString()});
    // On any failure the file is closed and deleted, so no partly written file is left behind.
    if (!done) {
        file.close();
        QFile::remove(path);
        return Failure{QStringLiteral("Cannot write ") + path + QStringLiteral(": ") +
                       done.error()};
    }
    return Status::success();
}

bool SharedReads::holds(const QString& path) const {
    return under(folder_, path);
}

std::optional<QByteArray> SharedReads::read(const QString& path) {
    // The lock covers both the lookup and the disk read, so two builders asking for the same file
    // at once read it from disk only once.
    const std::lock_guard hold(lock_);
    if (const auto found = files_.constFind(path); found != files_.constEnd()) {
        return *found;
    }
    std::optional<QByteArray> bytes = readFile(path, -1);
    if (bytes) {
        files_.insert(path, *bytes);
    }
    return bytes;
}

WorkFiles::WorkFiles(const QString& folder, std::shared_ptr<SharedReads> shared)
    : folder_(folder), shared_(std::move(shared)) {}

bool WorkFiles::inMemory(const QString& path) const {
    return under(folder_, path);
}

bool WorkFiles::exists(const QString& path) const {
    // A name in the folder exists only if it is held in files_; the disk is never consulted for
    // it.
    return inMemory(path) ? files_.contains(path) : QFile::exists(path);
}

std::optional<WavHead> WorkFiles::head(const QString& path) const {
    // Asks for at most WavHead::kSize bytes, so a long recording is not loaded just for its
    // header.
    const std::optional<QByteArray> bytes = read(path, WavHead::kSize);
    if (!bytes) {
        return std::nullopt;
    }
    return WavHead::fromBytes(*bytes);
}

std::optional<QByteArray> WorkFiles::read(const QString& path, qint64 most) const {
    if (inMemory(path)) {
        const auto found = files_.constFind(path);
        if (found == files_.constEnd()) {
            return std::nullopt;
        }
        return most < 0 ? *found : found->left(most);
    }
    // The shared cache holds whole files, so a length limit is applied here instead: most = 44 on
    // a 10000-byte letter returns its first 44 cached bytes.
    if (shared_ && shared_->holds(path)) {
        std::optional<QByteArray> bytes = shared_->read(path);
        return bytes && most >= 0 ? bytes->left(most) : bytes;
    }
    return readFile(path, most);
}

Status WorkFiles::write(const QString& path, const QByteArray& bytes) {
    if (inMemory(path)) {
        files_.insert(path, bytes);
        return Status::success();
    }
    return writeWorkFile(path, bytes);
}

Status WorkFiles::append(const QString& path, const WavHead& header, const QByteArray& data) {
    if (!inMemory(path)) {
        return appendToFile(path, header, data);
    }
    const auto found = files_.find(path);
    // A missing in-memory file fails with the same stage text that appendToFile gives when the
    // disk file cannot be opened.
    if (found == files_.end()) {
        return Failure{QStringLiteral("Seek to End")};
    }
    QByteArray& bytes = *found;
    // Mirrors the disk branch. A 10-byte file is zero-padded to 44 bytes, the data goes after byte
    // 44, and then bytes 0 to 43 are overwritten by the header.
    if (bytes.size() < WavHead::kSize) {
        bytes.resize(WavHead::kSize, '\0');
    }
    bytes.append(data);
    bytes.replace(0, WavHead::kSize, header.toBytes());
    return Status::success();
}

void WorkFiles::remove(const QString& path) {
    if (inMemory(path)) {
        files_.remove(path);
    } else {
        QFile::remove(path);
    }
}

bool WorkFiles::rename(const QString& from, const QString& to) {
    // A rename between memory and disk is refused; neither store is changed.
    if (inMemory(from) != inMemory(to)) {
        return false;
    }
    if (!inMemory(from)) {
        return QFile::rename(from, to);
    }
    const auto found = files_.find(from);
    // In memory an existing target is never overwritten.
    if (found == files_.end() || files_.contains(to)) {
        return false;
    }
    // The bytes are moved out before erase, because erasing invalidates the iterator they are
    // reached through.
    QByteArray bytes = std::move(*found);
    files_.erase(found);
    files_.insert(to, std::move(bytes));
    return true;
}

std::optional<QByteArray> WorkFiles::take(const QString& path) {
    // Reads first, so the bytes are returned even though the file is then deleted from memory or
    // from disk.
    std::optional<QByteArray> bytes = read(path);
    remove(path);
    return bytes;
}

Status WorkFiles::spill(const QString& path) const {
    // A disk name, or an in-memory name that is not held, succeeds without writing anything.
    if (!inMemory(path) || !files_.contains(path)) {
        return Status::success();
    }
    return writeWorkFile(path, files_.value(path));
}

void WorkFiles::adopt(const QString& path) {
    if (!inMemory(path)) {
        return;
    }
    // The in-memory copy is dropped first. The disk copy is removed whether or not it could be
    // read, and only successfully read bytes are kept.
    files_.remove(path);
    std::optional<QByteArray> bytes = readFile(path, -1);
    QFile::remove(path);
    if (bytes) {
        files_.insert(path, *bytes);
    }
}
