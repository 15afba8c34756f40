/*
 * Reads a word-list file whole with POSIX calls after checking its type and size, and turns any
 * fault into a message for the window or for the command line. readWordListFile checks the path
 * before opening, so a FIFO or a device is never opened. It opens without blocking, checks the
 * opened descriptor again, reads at most one byte past kWordListMaxBytes, and then refuses text
 * that holds NUL bytes. Every fault leaves the bytes empty, so a result carries either bytes or a
 * fault. wordListFaultText and wordListFaultLine render the same fault kinds in two forms.
 */
#include "lexiphon/wordstore/wordlistfile.h"

#include "lexiphon/wordstore/importlist.h"
#include "platform/textcodec/textcodec.h"

#include <QFile>
#include <QLocale>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Only the start is looked at: a text list holds no NUL there.
constexpr qsizetype kBinaryProbe = 64 * 1024;

// ENOENT and ENOTDIR both mean nothing can be at the path (ENOTDIR comes when a path component is
// a file), so both become Missing with no reason. Every other errno becomes Unreadable and carries
// the system's text.
WordListFault systemFault(int error) {
    if (error == ENOENT || error == ENOTDIR) {
        return {WordListFault::Kind::Missing, {}, 0};
    }
    return {WordListFault::Kind::Unreadable, QString::fromLocal8Bit(std::strerror(error)), 0};
}

// Called only for a mode that is not a regular file, so the last text covers any kind the tests
// above do not name.
QString typeName(mode_t mode) {
    if (S_ISDIR(mode)) {
        return QStringLiteral("a folder");
    }
    if (S_ISFIFO(mode)) {
        return QStringLiteral("a FIFO");
    }
    if (S_ISCHR(mode)) {
        return QStringLiteral("a character device");
    }
    if (S_ISBLK(mode)) {
        return QStringLiteral("a block device");
    }
    if (S_ISSOCK(mode)) {
        return QStringLiteral("a socket");
    }
    return QStringLiteral("not a file");
}

// What the type and size of a file already say against reading it.
std::optional<WordListFault> statFault(const struct stat& st) {
    if (!S_ISREG(st.st_mode)) {
        return WordListFault{WordListFault::Kind::NotRegular, typeName(st.st_mode), 0};
    }
    // The limit itself is allowed: a file of exactly kWordListMaxBytes passes.
    if (st.st_size > kWordListMaxBytes) {
        return WordListFault{WordListFault::Kind::TooLarge, {}, st.st_size};
    }
    return std::nullopt;
}

bool looksBinary(const QString& path, const QByteArray& bytes) {
    // UTF-16 text of ASCII words has a zero in every other byte, and a .gds list holds records, so
    // neither is ever called binary.
    if (isGdsPath(path) || textcodec::startsWithUtf16Bom(bytes)) {
        return false;
    }
    // min keeps the probe inside short data: for a 10-byte file only those 10 bytes are searched.
    return bytes.first(std::min(bytes.size(), kBinaryProbe)).contains('\0');
}

// Reads to the end, but never more than one byte over the limit (a file that
// grows while it is read).
std::optional<WordListFault> readAll(int fd, QByteArray& bytes) {
    // One byte more than the limit tells the two cases apart. A file of exactly the limit stops on
    // a zero read with done == limit, while a larger one fills the buffer and ends with done ==
    // limit + 1.
    bytes.resize(kWordListMaxBytes + 1);
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t got =
            ::read(fd, bytes.data() + done, static_cast<size_t>(bytes.size() - done));
        // A read interrupted by a signal has read nothing and is simply retried.
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return systemFault(errno);
        }
        if (got == 0) {
            break;
        }
        done += got;
    }
    // done is at most limit + 1 here, so the size reported for a growing or oversized file is that
    // count, not the file's real size.
    if (done > kWordListMaxBytes) {
        return WordListFault{WordListFault::Kind::TooLarge, {}, done};
    }
    bytes.truncate(done);
    return std::nullopt;
}

QString sizeText(qint64 bytes) {
    // Uses the C locale so the text does not follow the user's locale. Base 1024 with one decimal,
    // so kWordListMaxBytes reads "8.0 MB".
    return QLocale::c().formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

} // namespace

// stat follows symbolic links, so a link to a regular file is judged by the file it points at.
std::optional<WordListFault> wordListFileFault(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        return systemFault(errno);
    }
    return statFault(st);
}

WordListFile readWordListFile(const QString& path) {
    // Looked at before opening: opening a FIFO waits for a writer, and a
    // device may act on being opened.
    if (std::optional<WordListFault> fault = wordListFileFault(path)) {
        return {{}, fault};
    }
    // O_NONBLOCK keeps a FIFO swapped in after the check from blocking the open. O_NOCTTY keeps a
    // terminal from becoming the controlling one, and O_CLOEXEC keeps the descriptor out of child
    // processes.
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return {{}, systemFault(errno)};
    }
    WordListFile file;
    // Looked at again on what was opened: the path may name another file now.
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        file.fault = systemFault(errno);
    } else {
        file.fault = statFault(st);
    }
    // Reads only when the checks on the opened file found nothing.
    if (!file.fault) {
        file.fault = readAll(fd, file.bytes);
    }
    ::close(fd);
    // The binary test runs after the descriptor is closed, on the bytes already read.
    if (!file.fault && looksBinary(path, file.bytes)) {
        file.fault = WordListFault{WordListFault::Kind::Binary, {}, 0};
    }
    // Clears any partial read, so a caller never sees bytes next to a fault.
    if (file.fault) {
        file.bytes.clear();
    }
    return file;
}

// TooLarge names the file's size, the word limit kImportLimit and the byte limit, each size
// formatted by sizeText.
QString wordListFaultText(const QString& path, const WordListFault& fault) {
    switch (fault.kind) {
    case WordListFault::Kind::Missing:
        return QStringLiteral("找不到单词文件：") + path;
    case WordListFault::Kind::Unreadable:
        return QStringLiteral("无法读取单词文件：") + path + QLatin1Char('\n') + fault.reason;
    case WordListFault::Kind::NotRegular:
        return QStringLiteral("不是普通文件，不能作为单词文件导入：") + path;
    case WordListFault::Kind::TooLarge:
        return QStringLiteral("单词文件太大（%1），不能导入：%2\n"
                              "一个单词表最多 %3 个单词，单词文件不能超过 %4。")
            .arg(sizeText(fault.size), path)
            .arg(kImportLimit)
            .arg(sizeText(kWordListMaxBytes));
    case WordListFault::Kind::Binary:
        return QStringLiteral("不是单词文件（二进制数据）：") + path;
    }
    // Reached only for a kind value outside the enum; the bare path is returned.
    return path;
}

// The word limit is formatted in the C locale, so the line does not vary with the user's settings.
QString wordListFaultLine(const QString& path, const WordListFault& fault) {
    switch (fault.kind) {
    case WordListFault::Kind::Missing:
        return QStringLiteral("cannot read %1: no such file").arg(path);
    case WordListFault::Kind::Unreadable:
        return QStringLiteral("cannot read %1: %2").arg(path, fault.reason);
    case WordListFault::Kind::NotRegular:
        return QStringLiteral("%1 is not a regular file (%2)").arg(path, fault.reason);
    case WordListFault::Kind::TooLarge:
        return QStringLiteral("%1 is too large for a word list (%2; a list holds at most %3 "
                              "words, a file at most %4)")
            .arg(path, sizeText(fault.size), QLocale::c().toString(kImportLimit),
                 sizeText(kWordListMaxBytes));
    case WordListFault::Kind::Binary:
        return path + QStringLiteral(" is not a word list (binary data)");
    }
    return path;
}
