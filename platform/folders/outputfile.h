#pragma once

#include "platform/result/result.h"

#include <QFile>
#include <QString>

// Every output file of the suite is written under a temporary name and then
// takes its own, so a reader sees the old file or the new one, never a part.
// What already stands at the output's name decides where the bytes go:
// - a symbolic link is followed: the file it leads to (also one not made yet)
//   is replaced in its own folder, and the link stays;
// - a FIFO or a character device (a pipe, /dev/null, a terminal) is written
//   as it stands, never replaced; a FIFO that no one reads is refused rather
//   than waited for;
// - a folder, a socket or a block device is refused.
// Failures give the reason only; callers name the output.
namespace folders {

struct OutputOptions {
    // Refuses a FIFO or a device: for files that are read back (settings,
    // indexes), which only a regular file can be.
    bool regularOnly = false;
    // Flushes the file and its folder to the disk before reporting success.
    bool durable = false;
};

struct OutputTarget {
    QString file;         // the file written: the name given, or where its links lead
    bool inPlace = false; // a FIFO or a character device, written as it stands
};

// Where the output named `path` goes, or why it cannot be written there.
[[nodiscard]] Result<OutputTarget> outputTarget(const QString& path,
                                                const OutputOptions& options = {});

// An output written in pieces: file() is a new file (beside the file it
// replaces, or a scratch file for a FIFO or device) that may be read and
// sought; commit() gives it the output's name. Without commit() the output is
// left as it was and nothing of this object stays behind.
class OutputFile {
  public:
    explicit OutputFile(QString path, OutputOptions options = {});
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    [[nodiscard]] Status open();
    QFile& file() { return file_; }
    // The output as it will be written (valid after open()).
    const OutputTarget& target() const { return target_; }
    [[nodiscard]] Status commit();

  private:
    QString path_;
    OutputOptions options_;
    OutputTarget target_;
    QString temporary_; // empty once committed or removed
    QFile file_;
    int device_ = -1; // the FIFO or device, opened by open()
};

// The whole output in one step.
[[nodiscard]] Status writeOutput(const QString& path, const QByteArray& bytes,
                                 const OutputOptions& options = {});

// Gives a finished file the output's name: renamed over the file the name
// leads to (copied beside it first when it lies on another file system), or
// copied into a FIFO or device. `temporary` is gone after a success and stays
// after a failure.
[[nodiscard]] Status placeOutput(const QString& temporary, const QString& path,
                                 const OutputOptions& options = {});

} // namespace folders
