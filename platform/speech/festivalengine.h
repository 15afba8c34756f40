#pragma once

#include "platform/speech/engine.h"

namespace speech {

// festival as long-lived processes (its library cannot share a process with
// flite's: both export symbols of the same names), one for each caller
// speaking at the same time, kept between texts. Long texts are given to it
// in pieces. Its voices are the festvox voices installed in festival's
// library folder.
Engine& festivalEngine();
// The longest festival may take over one piece of text before it is ended
// and the text fails (60 s unless set).
void setFestivalTimeout(int seconds);

// Readable parts of a festvox voice's folder name: the speaker and the kind
// of voice ("cmu_us_slt_arctic_hts" gives "slt HTS", "kal_diphone" gives
// "kal diphone"), and its description ("English, US female").
QString festivalVoiceLabel(const QString& key);
QString festivalVoiceDescription(const QString& key, const QString& languageFolder);

} // namespace speech
