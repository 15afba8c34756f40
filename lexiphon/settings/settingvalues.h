#pragma once

#include "lexiphon/settings/settings.h"
#include "platform/result/result.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <span>
#include <variant>

class SettingsStore;

// How the stored text of a value becomes its field.
enum class ValueKind {
    Flag,             // "1" / "0", read by its FlagRule
    Integer,          // lenient whole number kept in [min, max] by its OutOfRange rule
    Seconds,          // lenient decimal number of seconds
    Text,             // kept as stored (index file paths)
    VoiceName,        // kept as stored; trimmed when stored
    SubstitutionList, // ended by ";"; an empty list is stored as the default list
    ListPosition,     // 0-based position in a fixed list; outside [min, max] the default
    OneOf,            // one of the words of `words`; anything else reads as the default
};

enum class FlagRule {
    OnUnless0,  // default on; "0" turns it off
    OffUnless1, // default off; "1" turns it on
    OneOnly,    // on while missing; once stored, only "1" is on
};

enum class OutOfRange { Clamp, UseDefault };

using SettingField =
    std::variant<bool Settings::*, int Settings::*, double Settings::*, QString Settings::*>;

struct ValueDescriptor {
    const char* name; // the spelling written to the store
    ValueKind kind;
    SettingField field;
    const char* defaultText;
    FlagRule rule = FlagRule::OnUnless0;
    int min = 0;
    int max = 0;
    OutOfRange outOfRange = OutOfRange::UseDefault;
    // Longest text the editing box takes; 0 for sliders, lists and option buttons.
    int maxChars = 0;
    // Seconds only: a value of 0 or less is stored as the default.
    bool positive = false;
    // OneOf only: the words it takes, "A|B".
    const char* words = "";
};

// Every value of the settings key, in the order of the settings table.
std::span<const ValueDescriptor> settingValues();
// The value of that name, compared without regard to case; nullptr when unknown.
const ValueDescriptor* findSettingValue(const QString& name);

// Turns a stored text into its field by the value's read rule.
void applyStoredText(const ValueDescriptor& value, const QString& stored, Settings& s);

// The value as the program uses it: "1"/"0" for flags, decimal text for
// numbers, the text itself otherwise. nullopt for an unknown name.
std::optional<QString> effectiveText(const Settings& s, const QString& name);

struct StoreResult {
    bool ok = false;
    QString stored; // the text written, when ok
    QString error;  // why nothing was written (refused text or a failed write), when not ok
};

// Checks and normalises the text the way the value's own control does, then
// stores it: flags take "0" or "1"; boxes take at most their length and a
// count below its minimum becomes the minimum; sliders, lists and option
// buttons take a whole number in their range; substitution lists are ended
// by ";" and refilled with the default when empty. Not ok when the text is
// refused or the registry cannot be written; the stored value stays then.
[[nodiscard]] StoreResult storeAsControl(SettingsStore& store, const QString& name,
                                         const QString& text);

// What the command line refuses beyond the controls' own rules: a number
// that is not one, a number outside the value's range, a voice that is not
// installed (the Chinese voice may also be kNoChineseVoice). nullopt: taken.
std::optional<QString> strictRefusal(const ValueDescriptor& value, const QString& text,
                                     const QStringList& voiceNames);

// Stores the eight main-window choices kept at exit, in their fixed order.
// Every one is tried; a failure names the first that could not be stored.
[[nodiscard]] Status storeExitValues(SettingsStore& store, const Settings& s);
