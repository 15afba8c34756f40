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
// The same for the named values, in their order.
Status storeDialogValues(SettingsStore& store, Settings& s, std::span<const char* const> names,
                         const std::function<QString(const QString& name)>& textOf);

// The values the output dialog's "确 定" stores, in that order (the output
// folder is kept as a run keeps it).
std::span<const char* const> outputStoredValues();
// The Subtitles text of the two check boxes: "none", "srt", "vtt" or "srt,vtt".
QString subtitlesText(bool srt, bool vtt);

// The markup a format test speaks: the text with the named voice.
QString formatTestMarkup(const QString& voiceName, const QString& text);

// The recordings the voice settings dialog opens the add-voice dialog for, by
// RecordTarget: 0 a word's Chinese meaning, 1 its English pronunciation, 2
// its example sentence.
struct RecordTargetRow {
    const char* indexValue; // the value of the index box checked and written: IDXCN, IDX, IDXSample
    const char* section;    // the index section written
    const char* caption;    // the add-voice dialog's caption (UTF-8)
    const char* missing;    // the message when the index file is missing (UTF-8)
    bool chinese;           // "T" speaks with the Chinese voice and rate, else the English ones
};
// Rows for RecordTarget 0, 1 and 2.
std::span<const RecordTargetRow> recordTargetRows();

// What the add-voice dialog's "T" speaks for the text: the voice and rate of
// RecordTarget's language before the text; a blank for the meaning when no
// Chinese voice is chosen.
QString recordMarkup(const Settings& s, int RecordTarget, const QString& text);
