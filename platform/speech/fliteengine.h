#pragma once

#include "platform/speech/engine.h"

#include <QStringList>

namespace speech {

// flite in process: its built-in English voices (rms, kal16, awb, slt, kal)
// and the .flitevox files of the given folders, each loaded once.
Engine& fliteEngine(const QStringList& voiceFolders);

} // namespace speech
