#include "platform/registry/registry.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace {

// QSettings merges and saves atomically under its own lock file, so two
// programs writing at once both land.
// Values are kept as "<type>:<text>" so that text and 32-bit values stay apart.
const QString kTextPrefix = QStringLiteral("sz:");
const QString kDwordPrefix = QStringLiteral("dword:");
const QString kKeyMarker = QStringLiteral(".key");

QString groupOf(const QString& keyPath) {
    QString g = keyPath.toLower();
    g.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (g.contains(QLatin1String("//"))) {
        g.replace(QLatin1String("//"), QLatin1String("/"));
    }
    if (g.startsWith(QLatin1Char('/'))) {
        g.remove(0, 1);
    }
    if (g.endsWith(QLatin1Char('/'))) {
        g.chop(1);
    }
    return g;
}

// The stored spelling of a value name that matches without regard to case.
QString storedName(QSettings& s, const QString& name) {
    const QStringList keys = s.childKeys();
    for (const QString& k : keys) {
        if (k.compare(name, Qt::CaseInsensitive) == 0) {
            return k;
        }
    }
    return QString();
}

std::optional<QString> readRaw(const QString& path, const QString& keyPath, const QString& name) {
    QSettings s(path, QSettings::IniFormat);
    s.beginGroup(groupOf(keyPath));
    const QString stored = storedName(s, name);
    if (stored.isEmpty()) {
        return std::nullopt;
    }
    return s.value(stored).toString();
}

bool writeRaw(const QString& path, const QString& keyPath, const QString& name,
              const QString& raw) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSettings s(path, QSettings::IniFormat);
    s.beginGroup(groupOf(keyPath));
    QString stored = storedName(s, name);
    if (stored.isEmpty()) {
        stored = name;
    }
    s.setValue(stored, raw);
    s.endGroup();
    s.sync();
    return s.status() == QSettings::NoError;
}

} // namespace

QString Registry::defaultPath() {
    const QString env = qEnvironmentVariable("LEXIPHON_REGISTRY");
    if (!env.isEmpty()) {
        return env;
    }
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/lexiphon/registry.ini");
}

Registry::Registry(QString filePath) : path_(std::move(filePath)) {}

void Registry::createKey(const QString& keyPath) {
    if (keyExists(keyPath)) {
        return;
    }
    writeRaw(path_, keyPath, kKeyMarker, QStringLiteral("1"));
}

bool Registry::keyExists(const QString& keyPath) const {
    QSettings s(path_, QSettings::IniFormat);
    const QString group = groupOf(keyPath);
    const QStringList all = s.allKeys();
    for (const QString& k : all) {
        if (k.startsWith(group + QLatin1Char('/'))) {
            return true;
        }
    }
    return false;
}

std::optional<QString> Registry::readText(const QString& keyPath, const QString& name) const {
    const auto raw = readRaw(path_, keyPath, name);
    if (!raw) {
        return std::nullopt;
    }
    if (raw->startsWith(kTextPrefix)) {
        return raw->mid(kTextPrefix.size());
    }
    if (raw->startsWith(kDwordPrefix)) {
        return raw->mid(kDwordPrefix.size());
    }
    return *raw;
}

bool Registry::writeText(const QString& keyPath, const QString& name, const QString& value) {
    return writeRaw(path_, keyPath, name, kTextPrefix + value);
}

std::optional<quint32> Registry::readDword(const QString& keyPath, const QString& name) const {
    const auto raw = readRaw(path_, keyPath, name);
    if (!raw || !raw->startsWith(kDwordPrefix)) {
        return std::nullopt;
    }
    bool ok = false;
    const quint32 v = raw->mid(kDwordPrefix.size()).toUInt(&ok);
    return ok ? std::optional<quint32>(v) : std::nullopt;
}

bool Registry::writeDword(const QString& keyPath, const QString& name, quint32 value) {
    return writeRaw(path_, keyPath, name, kDwordPrefix + QString::number(value));
}

bool Registry::deleteValue(const QString& keyPath, const QString& name) {
    QSettings s(path_, QSettings::IniFormat);
    s.beginGroup(groupOf(keyPath));
    const QString stored = storedName(s, name);
    if (stored.isEmpty()) {
        return false;
    }
    s.remove(stored);
    s.endGroup();
    s.sync();
    return true;
}

QStringList Registry::valueNames(const QString& keyPath) const {
    QSettings s(path_, QSettings::IniFormat);
    s.beginGroup(groupOf(keyPath));
    QStringList names = s.childKeys();
    names.removeAll(kKeyMarker);
    return names;
}
