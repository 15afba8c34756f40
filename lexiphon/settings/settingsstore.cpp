#include "lexiphon/settings/settingsstore.h"

#include "lexiphon/settings/settingvalues.h"
#include "platform/registry/registry.h"

#include <QFileInfo>

SettingsStore::SettingsStore(Registry& registry) : registry_(registry) {}

std::optional<QString> SettingsStore::readreg(const QString& name) const {
    return registry_.readText(kSettingsKey, name);
}

Status SettingsStore::writereg(const QString& name, const QString& text) {
    const ValueDescriptor* v = findSettingValue(name);
    const QString spelling = v ? QString::fromLatin1(v->name) : name;
    // The registry keeps the spelling a value was first written with; an
    // older spelling is replaced in the same write, so that the table's
    // spelling is the one stored.
    return registry_.writeText(kSettingsKey, spelling, text, Registry::Spelling::AsGiven);
}

Status SettingsStore::writeFlag(const QString& name, bool on) {
    return writereg(name, on ? QStringLiteral("1") : QStringLiteral("0"));
}

Status SettingsStore::writeNumber(const QString& name, int value) {
    return writereg(name, QString::number(value));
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
    // The engine's key needs no opening: a missing key reads as no value.
    if (const auto engineIdx = registry_.readText(kEngineKey, QStringLiteral("IDX"))) {
        s.IDX = *engineIdx;
    }
}
