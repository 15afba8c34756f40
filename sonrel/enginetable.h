#pragma once

#include "platform/result/result.h"
#include "sonrel/enginevalues.h"

#include <QList>
#include <QString>
#include <optional>

class Prompts;
class Registry;

// Every engine value by name, read as Sonrel shows it and written as its
// control would write it: the command line's view of Sonrel.
namespace sonrel {

struct EngineValue {
    QString name; // as the value is spelled
    QString text; // what Sonrel shows or would store
    bool stored = false;
};

// The values of the engine key, then DefaultTokenId and DefaultTTSRate.
// Absent ones show Sonrel's defaults; the markup values, absent or not, what
// the dialog-voice OK would store now.
QList<EngineValue> engineValues(const Registry& registry, const VoiceList& voices);
// nullopt for a name Sonrel does not know (names compare without regard to case).
std::optional<EngineValue> engineValue(const Registry& registry, const VoiceList& voices,
                                       const QString& name);

// Stores one value with the rules of its control: check boxes take "1" or
// "0", the reading times 1 to 5, Voice an installed voice (with its token id
// as DefaultTokenId), DefaultTTSRate -10 to 10. A value of the dialog-voice
// settings (VOICE1, VOICE2 and VOICEC take voice names) is stored as that
// dialog's OK stores it: the dialog opened on the stored values, this one
// changed, its checks passed, all of its values written. The both-off warning
// goes to the prompts. Returns the stored text of the value.
Result<QString> storeEngineValue(Registry& registry, const VoiceList& voices, const QString& name,
                                 const QString& value, Prompts& prompts);

} // namespace sonrel
