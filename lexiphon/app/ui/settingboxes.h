#pragma once

#include "lexiphon/settings/settings.h"

class AppCore;
class QCheckBox;

// Mirrors a box into the live settings the moment it changes, so a run sees a
// change made while it works. storedName, when given, is the registry value
// the box is also stored under at once.
void mirrorSetting(QCheckBox* box, AppCore& core, bool Settings::*field,
                   const char* storedName = nullptr);
