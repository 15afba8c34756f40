/*
 * Helpers shared by the harnesses: a per-process scratch folder made once on first use, writing
 * and reading files in it, and a failure path that prints to stderr and aborts. Every helper that
 * cannot do its job calls fail, so a harness never goes on with a missing or partly written file.
 */
#include "fuzz/support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace fuzz {

namespace {

QTemporaryDir& scratchDir() {
    // /dev/shm is chosen when it exists; base and dir are function statics, made on the first call
    // and shared by every later scratchPath.
    static const QString base =
        QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    static QTemporaryDir dir(base + QStringLiteral("/lexiphon-fuzz-XXXXXX"));
    // An invalid folder stops the run, since every path made from it would be unusable.
    if (!dir.isValid()) {
        fail("the scratch folder can be made", dir.errorString());
    }
    return dir;
}

} // namespace

QByteArray bytesOf(const uint8_t* data, size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

QString scratchPath(const QString& name) {
    return scratchDir().filePath(name);
}

void putFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    // A short write counts as a failure, so a parser is never handed a truncated copy of the
    // input.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) {
        fail("the scratch file can be written", path + QStringLiteral(": ") + f.errorString());
    }
}

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        fail("the file can be read", path + QStringLiteral(": ") + f.errorString());
    }
    return f.readAll();
}

void fail(const char* what, const QString& detail) {
    std::fprintf(stderr, "\n*** does not hold: %s\n", what);
    if (!detail.isEmpty()) {
        std::fprintf(stderr, "*** %s\n", qUtf8Printable(detail));
    }
    // Flushed before abort, which skips the normal exit, so the message is not lost.
    std::fflush(stderr);
    std::abort();
}

} // namespace fuzz
