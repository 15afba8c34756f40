#pragma once

#include "platform/speech/engine.h"

namespace speech {

// festival as one long-lived process per program (its library cannot share a
// process with flite's: both export symbols of the same names), fed one text
// at a time from a thread of its own. Its voices are the festvox voices
// installed in festival's library folder.
Engine& festivalEngine();

// Readable parts of a festvox voice's folder name: the speaker and the kind
// of voice ("cmu_us_slt_arctic_hts" gives "slt HTS", "kal_diphone" gives
// "kal diphone"), and its description ("English, US female").
QString festivalVoiceLabel(const QString& key);
QString festivalVoiceDescription(const QString& key, const QString& languageFolder);

} // namespace speech
