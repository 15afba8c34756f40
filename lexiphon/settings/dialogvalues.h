#pragma once

#include "lexiphon/settings/settings.h"
#include "platform/result/result.h"

#include <QString>
#include <functional>
#include <span>

class SettingsStore;

// The values the voice settings dialog's "确 定" stores, in the order it
// stores them: voices, index files, formats, counts and pauses, bit rate,
// reading order, word filter, then the word-class and word lists.
std::span<const char* const> okStoredValues();

// What a count box holds after a change: "1" when its number is below 1 (an
// empty box counts as 0), else the text as typed.
QString correctedCount(const QString& text);

// Stores every "确 定" value from textOf(name) as its control would, and puts
// each stored text into s; WLCtable is then rebuilt from the stored list.
// Every value is tried; the first failure is returned.
Status storeDialogValues(SettingsStore& store, Settings& s,
                         const std::function<QString(const QString& name)>& textOf);

// The markup a format test speaks: the text with the named voice.
QString formatTestMarkup(const QString& voiceName, const QString& text);
