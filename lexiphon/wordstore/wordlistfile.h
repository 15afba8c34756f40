#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// A list holds at most 7,999 words: even with long examples, in UTF-16, that
// is far less than this. A larger file is no word list, and reading it would
// only fill the memory.
inline constexpr qint64 kWordListMaxBytes = 8 * 1024 * 1024;

// Why a file is not read as a word list.
struct WordListFault {
    enum class Kind {
        Missing,    // nothing at the path
        Unreadable, // `reason` says why
        NotRegular, // a folder, a FIFO, a device or a socket (`reason` names which)
        TooLarge,   // more than kWordListMaxBytes (`size`)
        Binary,     // NUL bytes in a text list that is not UTF-16
    };
    Kind kind = Kind::Unreadable;
    QString reason;
    qint64 size = 0;
};

// A word-list file read once, whole, or the fault that kept it from being read.
struct WordListFile {
    QByteArray bytes;
    std::optional<WordListFault> fault;
};

// Only a regular file (a symbolic link to one included) of at most
// kWordListMaxBytes is opened and read; a FIFO or a device is never waited
// on. Text that holds NUL bytes in its first 64 KB is refused as binary
// unless it starts with a UTF-16 byte-order mark; a ".gds" list is records.
WordListFile readWordListFile(const QString& path);
// The same checks without reading: what the file's type and size already say.
std::optional<WordListFault> wordListFileFault(const QString& path);

// The fault in the window's words.
QString wordListFaultText(const QString& path, const WordListFault& fault);
// The fault on the command line.
QString wordListFaultLine(const QString& path, const WordListFault& fault);
