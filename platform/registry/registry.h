#pragma once

#include "platform/result/result.h"

#include <QString>
#include <QStringList>
#include <optional>

// Per-user key/value store standing in for the registry hive the programs
// share. Key paths look like "Software\Sonrel\Lexiphon"; key paths and value
// names compare without regard to case. Every call reads or writes the backing
// file at once, so a value written by one program is seen by another.
//
// Several programs write the one file at the same time. A write holds an
// inter-process lock (flock on FILE.flock) while it reads the file, changes it,
// writes the whole new text to a temporary file beside it, flushes it to disk
// and renames it over FILE (over the file a link FILE leads to). So no write
// is lost to another one, a reader (who takes no lock) sees either the old
// file or the new one, and a write that reports success is on disk. A failed
// write leaves the file as it was and says why; a FILE that is no regular
// file (a FIFO, a device) is refused.
//
// The file is the INI text QSettings writes (section per first key part,
// "\"-separated keys, %-escaped key characters, quoted values where needed),
// so files written by earlier versions read on.
class Registry {
  public:
    // Backing file: $LEXIPHON_REGISTRY, else $XDG_CONFIG_HOME/lexiphon/registry.ini.
    static QString defaultPath();

    explicit Registry(QString filePath = defaultPath());

    const QString& filePath() const { return path_; }

    // Create-or-open: afterwards the key exists (as an empty key).
    [[nodiscard]] Status createKey(const QString& keyPath);
    bool keyExists(const QString& keyPath) const;

    // How a write spells a value name that is already stored in another case.
    enum class Spelling {
        KeepStored, // as the registry does: the stored spelling stays
        AsGiven,    // the name given replaces the stored spelling
    };

    // A missing value reads as nullopt; a stored empty text reads as "".
    std::optional<QString> readText(const QString& keyPath, const QString& name) const;
    [[nodiscard]] Status writeText(const QString& keyPath, const QString& name,
                                   const QString& value, Spelling spelling = Spelling::KeepStored);

    std::optional<quint32> readDword(const QString& keyPath, const QString& name) const;
    [[nodiscard]] Status writeDword(const QString& keyPath, const QString& name, quint32 value);

    // Afterwards the key holds no value of that name; a value that was not
    // there is no failure.
    [[nodiscard]] Status deleteValue(const QString& keyPath, const QString& name);
    // The value names of the key itself (not of keys below it), in stored order.
    QStringList valueNames(const QString& keyPath) const;

  private:
    QString path_;
};
