/*
 * Writes output files so that no reader meets a half-written file. outputTarget resolves the
 * requested path: a regular file to its real path, a missing name to the end of any chain of
 * links, and a FIFO or character device to an in-place target unless options.regularOnly is set.
 * OutputFile::open makes a temporary with a unique name, the caller writes through file(), and
 * commit renames it over the target or, for a device, copies its bytes in; the destructor unlinks
 * any temporary still left and closes the device. writeOutput runs that sequence for a byte array,
 * and placeOutput moves a finished temporary into place, copying when the rename cannot cross file
 * systems.
 */
#include "platform/folders/outputfile.h"

#include <QDir>
#include <QRandomGenerator>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace folders {

namespace {

// linkEnd gives up with ELOOP after kMostLinks + 1 hops.
constexpr int kMostLinks = 40; // as many as the kernel follows
// copyInto moves data in pieces of 1 MiB.
constexpr qint64 kPieceBytes = 1 << 20;

QString systemError(int code) {
    return QString::fromLocal8Bit(std::strerror(code));
}

QByteArray native(const QString& path) {
    return QFile::encodeName(path);
}

// The folder part of a path as the system reads it (no "/../" is folded).
QString parentOf(const QString& path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    // "song.mp3" gives ".", "/song.mp3" gives "/" and "a/b/c.mp3" gives "a/b".
    return slash < 0 ? QStringLiteral(".") : slash == 0 ? QStringLiteral("/") : path.left(slash);
}

Result<QString> realPath(const QString& path) {
    // With a null buffer realpath allocates the result, which is freed once decoded.
    char* real = ::realpath(native(path).constData(), nullptr);
    if (!real) {
        return Failure{systemError(errno)};
    }
    const QString resolved = QFile::decodeName(real);
    std::free(real);
    return resolved;
}

// The name that a chain of links ends in when the file there is missing: a
// file made through the links is made there.
Result<QString> linkEnd(QString path) {
    // Each hop stops when the name is missing or is no link. A relative target is read from the
    // link's folder, so /out/x.mp3 pointing to ../y.mp3 becomes realpath("/out") + "/../y.mp3".
    for (int hops = 0; hops <= kMostLinks; ++hops) {
        struct stat st {};
        if (::lstat(native(path).constData(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            return path;
        }
        QByteArray to(4096, '\0');
        // readlink writes no terminating zero; only the n bytes it reports are used.
        const ssize_t n = ::readlink(native(path).constData(), to.data(), size_t(to.size()));
        if (n < 0) {
            return Failure{systemError(errno)};
        }
        const QString next = QFile::decodeName(to.left(n));
        if (QDir::isAbsolutePath(next)) {
            path = next;
            continue;
        }
        const Result<QString> folder = realPath(parentOf(path));
        if (!folder) {
            return folder;
        }
        path = *folder + QLatin1Char('/') + next;
    }
    return Failure{systemError(ELOOP)};
}

QString kindOf(mode_t mode) {
    if (S_ISFIFO(mode)) {
        return QStringLiteral("a FIFO");
    }
    if (S_ISCHR(mode)) {
        return QStringLiteral("a character device");
    }
    if (S_ISBLK(mode)) {
        return QStringLiteral("a block device");
    }
    return QStringLiteral("a socket");
}

// Opens a FIFO or device for writing; a FIFO without a reader is refused at
// once instead of blocking.
Result<int> openInPlace(const QString& file) {
    // O_NONBLOCK turns the wait for a FIFO reader into an immediate ENXIO, and O_NOCTTY keeps a
    // terminal from becoming the controlling terminal.
    const int fd = ::open(native(file).constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int code = errno;
        struct stat st {};
        if (code == ENXIO && ::stat(native(file).constData(), &st) == 0 && S_ISFIFO(st.st_mode)) {
            return Failure{QStringLiteral("it is a FIFO that no one reads")};
        }
        return Failure{systemError(code)};
    }
    const int flags = ::fcntl(fd, F_GETFL);
    // The flag is dropped once open, so later writes block instead of failing with EAGAIN.
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        const int code = errno;
        ::close(fd);
        return Failure{systemError(code)};
    }
    return fd;
}

Status writeFd(int fd, const char* data, qint64 size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // A write that returns 0 bytes is reported as EIO so the loop cannot spin.
        if (n <= 0) {
            return Failure{systemError(n < 0 ? errno : EIO)};
        }
        data += n;
        size -= n;
    }
    return Status::success();
}

// Every byte of `from`, whatever its position, onto `to`.
Status copyInto(int from, int to) {
    QByteArray piece(kPieceBytes, Qt::Uninitialized);
    for (off_t at = 0;;) {
        // pread keeps its own offset, so the copy starts at byte 0 and leaves the descriptor's
        // position untouched.
        const ssize_t n = ::pread(from, piece.data(), size_t(piece.size()), at);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return Failure{
                QStringLiteral("cannot read the new file back (%1)").arg(systemError(errno))};
        }
        if (n == 0) {
            return Status::success();
        }
        if (const Status written = writeFd(to, piece.constData(), n); !written) {
            return written;
        }
        at += n;
    }
}

Status copyToDevice(int from, const QString& file) {
    const Result<int> device = openInPlace(file);
    if (!device) {
        return Failure{device.error()};
    }
    Status copied = copyInto(from, *device);
    // A close error is reported only when the copy succeeded, so the first failure wins.
    if (::close(*device) != 0 && copied) {
        copied = Failure{systemError(errno)};
    }
    return copied;
}

struct Made {
    int fd = -1;
    QString path;
};

// A new file of a name of its own in the folder.
Result<Made> makeTemporary(const QString& folder, mode_t mode) {
    // A name is the pid and six hex digits of 24 random bits, such as ".~lexiphon-4321-00a3f9".
    // O_EXCL never opens an existing file; EEXIST tries a new name, and any other error ends the
    // search.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name =
            QStringLiteral("%1/.~lexiphon-%2-%3")
                .arg(folder)
                .arg(::getpid())
                .arg(QRandomGenerator::global()->bounded(1 << 24), 6, 16, QLatin1Char('0'));
        const int fd =
            ::open(native(name).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0) {
            return Made{fd, name};
        }
        if (errno != EEXIST) {
            return Failure{systemError(errno)};
        }
    }
    return Failure{systemError(EEXIST)};
}

// The permissions of a file that is replaced, which the new one takes.
std::optional<mode_t> modeOf(const QString& replaced) {
    struct stat old {};
    if (::stat(native(replaced).constData(), &old) != 0) {
        return std::nullopt;
    }
    // Keeps the permission, setuid, setgid and sticky bits and drops the file type.
    return old.st_mode & 07777;
}

// The rename lasts once the folder is on the disk too; not every file system
// can flush a folder, and the file itself is flushed already.
void syncFolder(const QString& folder) {
    const int fd = ::open(native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

Result<OutputTarget> outputTarget(const QString& path, const OutputOptions& options) {
    if (path.isEmpty()) {
        return Failure{systemError(ENOENT)};
    }
    struct stat st {};
    // stat follows links, so a link to a missing file also gives ENOENT and reaches linkEnd.
    if (::stat(native(path).constData(), &st) != 0) {
        if (errno != ENOENT) {
            return Failure{systemError(errno)};
        }
        const Result<QString> end = linkEnd(path);
        if (!end) {
            return Failure{end.error()};
        }
        return OutputTarget{*end, false};
    }
    // The real path makes the later rename replace the file a link points to, not the link.
    if (S_ISREG(st.st_mode)) {
        const Result<QString> real = realPath(path);
        if (!real) {
            return Failure{real.error()};
        }
        return OutputTarget{*real, false};
    }
    if (S_ISDIR(st.st_mode)) {
        return Failure{QStringLiteral("it is a folder")};
    }
    // Block devices, sockets and, with regularOnly, FIFOs and character devices all end in the
    // refusal below.
    if ((S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode)) && !options.regularOnly) {
        return OutputTarget{path, true};
    }
    return Failure{QStringLiteral("it is %1, not a file").arg(kindOf(st.st_mode))};
}

OutputFile::OutputFile(QString path, OutputOptions options)
    : path_(std::move(path)), options_(options) {}

OutputFile::~OutputFile() {
    file_.close();
    if (!temporary_.isEmpty()) {
        ::unlink(native(temporary_).constData());
    }
    if (device_ >= 0) {
        ::close(device_);
    }
}

Status OutputFile::open() {
    Result<OutputTarget> target = outputTarget(path_, options_);
    if (!target) {
        return Failure{target.error()};
    }
    target_ = *target;
    QString folder = parentOf(target_.file);
    // The umask still narrows this mode when the file is created.
    mode_t mode = 0666;
    if (target_.inPlace) {
        const Result<int> device = openInPlace(target_.file);
        if (!device) {
            return Failure{device.error()};
        }
        device_ = *device;
        // Sought in while written, so not written into the device directly.
        folder = QDir::tempPath();
        mode = 0600;
    }
    const Result<Made> made = makeTemporary(folder, mode);
    if (!made) {
        return Failure{made.error()};
    }
    temporary_ = made->path;
    // A file that is replaced passes its permissions on; a new target keeps 0666 less the umask.
    if (const std::optional<mode_t> kept = modeOf(target_.file); kept && !target_.inPlace) {
        ::fchmod(made->fd, *kept);
    }
    // Unbuffered lets writers use the descriptor directly, as writeOutput does; AutoCloseHandle
    // makes file_ close it, so only a failed open closes it by hand.
    if (!file_.open(made->fd, QIODevice::ReadWrite | QIODevice::Unbuffered,
                    QFileDevice::AutoCloseHandle)) {
        ::close(made->fd);
        return Failure{file_.errorString()};
    }
    return Status::success();
}

Status OutputFile::commit() {
    if (temporary_.isEmpty() || !file_.isOpen()) {
        return Failure{QStringLiteral("the new file is not open")};
    }
    if (target_.inPlace) {
        // temporary_ stays set here, so the destructor removes the temporary after the device
        // copy.
        Status copied = copyInto(file_.handle(), device_);
        if (::close(device_) != 0 && copied) {
            copied = Failure{systemError(errno)};
        }
        // Marks the device closed so the destructor does not close it again.
        device_ = -1;
        return copied;
    }
    if (options_.durable && ::fsync(file_.handle()) != 0) {
        return Failure{QStringLiteral("cannot flush it to the disk (%1)").arg(systemError(errno))};
    }
    // Closing before the rename surfaces any error the close reports.
    file_.close();
    if (file_.error() != QFileDevice::NoError) {
        return Failure{file_.errorString()};
    }
    if (::rename(native(temporary_).constData(), native(target_.file).constData()) != 0) {
        return Failure{systemError(errno)};
    }
    // Cleared so the destructor does not unlink the file that now bears the target's name.
    temporary_.clear();
    if (options_.durable) {
        syncFolder(parentOf(target_.file));
    }
    return Status::success();
}

Status writeOutput(const QString& path, const QByteArray& bytes, const OutputOptions& options) {
    OutputFile out(path, options);
    if (const Status opened = out.open(); !opened) {
        return opened;
    }
    // Bypasses QFile and writes straight to the temporary's descriptor.
    if (const Status written = writeFd(out.file().handle(), bytes.constData(), bytes.size());
        !written) {
        return written;
    }
    return out.commit();
}

Status placeOutput(const QString& temporary, const QString& path, const OutputOptions& options) {
    const Result<OutputTarget> target = outputTarget(path, options);
    if (!target) {
        return Failure{target.error()};
    }
    if (!target->inPlace) {
        if (const std::optional<mode_t> kept = modeOf(target->file)) {
            ::chmod(native(temporary).constData(), *kept);
        }
        // The rename works only within one file system; EXDEV falls through to the copy.
        if (::rename(native(temporary).constData(), native(target->file).constData()) == 0) {
            if (options.durable) {
                syncFolder(parentOf(target->file));
            }
            return Status::success();
        }
        if (errno != EXDEV) {
            return Failure{systemError(errno)};
        }
    }
    // A FIFO or device, or a file on another file system: the bytes are copied.
    const int from = ::open(native(temporary).constData(), O_RDONLY | O_CLOEXEC);
    if (from < 0) {
        return Failure{systemError(errno)};
    }
    Status copied = Status::success();
    if (target->inPlace) {
        copied = copyToDevice(from, target->file);
    } else {
        // Copying through a second OutputFile gives the other file system the same
        // temporary-then-rename step.
        OutputFile beside(target->file, options);
        copied = beside.open();
        if (copied) {
            copied = copyInto(from, beside.file().handle());
        }
        if (copied) {
            copied = beside.commit();
        }
    }
    ::close(from);
    // The temporary is removed only after success, so a failure leaves it for the caller.
    if (copied) {
        ::unlink(native(temporary).constData());
    }
    return copied;
}

} // namespace folders
