#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

// What the harnesses share: scratch files for parsers that read from a path,
// and a check that stops the run with the input saved.
namespace fuzz {

// The input as bytes.
QByteArray bytesOf(const uint8_t* data, size_t size);

// A path in this process's scratch folder (on /dev/shm when it exists, so
// that writes and syncs stay in memory). The folder is removed at exit.
QString scratchPath(const QString& name);

// Replaces the file with the bytes; stops the run when that fails.
void putFile(const QString& path, const QByteArray& bytes);
QByteArray fileBytes(const QString& path);

// Prints what does not hold and aborts, which libFuzzer reports as a crash
// and saves the input.
[[noreturn]] void fail(const char* what, const QString& detail = {});

} // namespace fuzz

#define FUZZ_CHECK(condition, detail)                                                              \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            ::fuzz::fail(#condition, detail);                                                      \
        }                                                                                          \
    } while (false)
