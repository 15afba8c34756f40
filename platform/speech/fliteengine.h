#pragma once

#include "platform/speech/engine.h"

namespace speech {

// flite in process: its built-in English voices (rms, kal16, awb, slt, kal)
// and the .flitevox files of the voice folders. A flite voice speaks one text
// at a time, so each caller speaking at the same time gets a copy of its own,
// loaded once and kept.
Engine& fliteEngine();

} // namespace speech
