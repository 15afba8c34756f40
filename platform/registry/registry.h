#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// Per-user key/value store standing in for the registry hive the programs
// share. Key paths look like "Software\Sonrel\Lexiphon"; key paths and value
// names compare without regard to case. Every call reads or writes the backing
// file at once, so a value written by one program is seen by another.
class Registry {
  public:
    // Backing file: $LEXIPHON_REGISTRY, else $XDG_CONFIG_HOME/lexiphon/registry.ini.
    static QString defaultPath();

    explicit Registry(QString filePath = defaultPath());

    const QString& filePath() const { return path_; }

    // Create-or-open: afterwards the key exists (as an empty group).
    void createKey(const QString& keyPath);
    bool keyExists(const QString& keyPath) const;

    // A missing value reads as nullopt; a stored empty text reads as "".
    std::optional<QString> readText(const QString& keyPath, const QString& name) const;
    bool writeText(const QString& keyPath, const QString& name, const QString& value);

    std::optional<quint32> readDword(const QString& keyPath, const QString& name) const;
    bool writeDword(const QString& keyPath, const QString& name, quint32 value);

    bool deleteValue(const QString& keyPath, const QString& name);
    QStringList valueNames(const QString& keyPath) const;

  private:
    QString path_;
};
