#pragma once

#include "lexiphon/settings/settings.h"
#include "platform/result/result.h"

#include <QString>
#include <optional>

class Registry;

// The key holding every setting, and the speech engine's key above it.
inline const QString kSettingsKey = QStringLiteral("Software\\Sonrel\\Lexiphon");
inline const QString kEngineKey = QStringLiteral("Software\\Sonrel");

// Reads and writes the values of the settings key. Value names compare
// without regard to case. The key comes into being with its first value;
// making a store or loading it writes nothing.
//
// A write reports whether the value reached the registry file; a failed one
// leaves the stored value as it was and gives the reason.
class SettingsStore {
  public:
    explicit SettingsStore(Registry& registry);

    Registry& registry() const { return registry_; }

    // nullopt when the value is missing; a stored empty text is present.
    std::optional<QString> readreg(const QString& name) const;
    // Stores the text under the spelling the settings table gives the name.
    [[nodiscard]] Status writereg(const QString& name, const QString& text);
    [[nodiscard]] Status writeFlag(const QString& name, bool on);
    [[nodiscard]] Status writeNumber(const QString& name, int value);

    // Every value by its read rule, defaults for the missing ones, the
    // engine's word index for an English index that names no file, and the
    // two substitution lists parsed. The voices stay as stored (see voices.h).
    Settings load() const;

  private:
    void applyIdxFallback(Settings& s) const;

    Registry& registry_;
};
