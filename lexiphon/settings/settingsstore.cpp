#include "lexiphon/settings/settingsstore.h"

#include "lexiphon/settings/settingvalues.h"
#include "platform/registry/registry.h"

#include <QFileInfo>

SettingsStore::SettingsStore(Registry& registry) : registry_(registry) {
    registry_.createKey(kSettingsKey);
}

std::optional<QString> SettingsStore::readreg(const QString& name) const {
    return registry_.readText(kSettingsKey, name);
}

void SettingsStore::writereg(const QString& name, const QString& text) {
    const ValueDescriptor* v = findSettingValue(name);
    const QString spelling = v ? QString::fromLatin1(v->name) : name;
    // The store keeps the spelling a value was first written with; an older
    // spelling is dropped so that the table's spelling is the one stored.
    const QStringList stored = registry_.valueNames(kSettingsKey);
    for (const QString& s : stored) {
        if (s.compare(spelling, Qt::CaseInsensitive) == 0 && s != spelling) {
            registry_.deleteValue(kSettingsKey, s);
        }
    }
    registry_.writeText(kSettingsKey, spelling, text);
}

void SettingsStore::writeFlag(const QString& name, bool on) {
    writereg(name, on ? QStringLiteral("1") : QStringLiteral("0"));
}

void SettingsStore::writeNumber(const QString& name, int value) {
    writereg(name, QString::number(value));
}

Settings SettingsStore::load() const {
    Settings s = defaultSettings();
    for (const ValueDescriptor& v : settingValues()) {
        if (const auto text = readreg(QString::fromLatin1(v.name))) {
            applyStoredText(v, *text, s);
        }
    }
    applyIdxFallback(s);
    s.SLCtable = parselist(s.SLCtext, ListKind::SLC);
    s.WLCtable = parselist(s.WLCtext, ListKind::WLC);
    return s;
}

void SettingsStore::applyIdxFallback(Settings& s) const {
    if (QFileInfo(s.IDX).isFile()) {
        return;
    }
    registry_.createKey(kEngineKey);
    if (const auto engineIdx = registry_.readText(kEngineKey, QStringLiteral("IDX"))) {
        s.IDX = *engineIdx;
    }
}
