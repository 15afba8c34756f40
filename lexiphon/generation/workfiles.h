#pragma once

#include "platform/result/result.h"
#include "platform/wav/wavhead.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <memory>
#include <mutex>
#include <optional>

// Creates or replaces a file on disk whole; a failure leaves no file and
// says why ("Cannot write PATH: reason").
[[nodiscard]] Status writeWorkFile(const QString& path, const QByteArray& bytes);

// Files that never change while a run reads them (the letters), each read
// from disk once and then shared by the run's builders.
class SharedReads {
  public:
    explicit SharedReads(QString folder) : folder_(std::move(folder)) {}
    bool holds(const QString& path) const;
    // The file's bytes; nullopt when it cannot be read (not kept: it is
    // tried again next time).
    std::optional<QByteArray> read(const QString& path);

  private:
    const QString folder_;
    std::mutex lock_;
    QHash<QString, QByteArray> files_;
};

// The work files of a word builder. Those named in its own folder stay in
// memory and are never written to disk; any other name (a recording, a
// letter, a decoded lesson) is a file on disk. Made without a folder, every
// file is on disk. Letters come through the run's SharedReads when given.
// One thread uses it at a time.
class WorkFiles {
  public:
    WorkFiles() = default;
    explicit WorkFiles(const QString& folder, std::shared_ptr<SharedReads> shared = nullptr);

    // Kept in memory: named in the folder.
    bool inMemory(const QString& path) const;
    bool exists(const QString& path) const;
    // The first 44 bytes, zeros where the file has none; nullopt when the file
    // is missing or cannot be read.
    std::optional<WavHead> head(const QString& path) const;
    // Up to most bytes from the start (all with most < 0); nullopt when the
    // file is missing or cannot be read.
    std::optional<QByteArray> read(const QString& path, qint64 most = -1) const;
    // Creates or replaces the file whole; fails with the system's reason.
    Status write(const QString& path, const QByteArray& bytes);
    // The data goes to the end of the file, then the header is put over its
    // first 44 bytes; a failure leaves the file as it was and names the step
    // that failed (the merger's stage names).
    Status append(const QString& path, const WavHead& header, const QByteArray& data);
    void remove(const QString& path);
    // Fails when from is missing or to cannot be made.
    bool rename(const QString& from, const QString& to);
    // The file's bytes, no longer here.
    std::optional<QByteArray> take(const QString& path);

    // For a program that reads only files: the file in memory written to its
    // name on disk, and a file on disk taken into memory (and deleted there).
    Status spill(const QString& path) const;
    void adopt(const QString& path);

  private:
    QString folder_; // empty: nothing in memory
    QHash<QString, QByteArray> files_;
    std::shared_ptr<SharedReads> shared_;
};
