#pragma once

#include "lexiphon/settings/settings.h"

#include <QString>
#include <optional>

class MemAidDb;
struct MemAidEntry;

// The parts of the shown word that the "T" buttons of the main window read
// aloud the way a run renders them.
enum class PreviewPart { Word, Meaning, Example, Translation };

// The detail boxes a preview reads, as typed.
struct PreviewBoxes {
    QString word;
    QString mean;
    QString sample;
    QString wordSound;
    QString meanSound;
    QString sampleSound;
    QString startTime;
    QString endTime;
    QString sampleSoundCn;
};

// What one preview does: plays a recording, speaks markup or does nothing,
// after setting the voice's output to the audio format of a language.
struct Preview {
    enum class Action { Nothing, Play, Speak };
    Action action = Action::Nothing;
    // The language whose audio format the voice's output takes first; 0: none.
    int formatLanguage = 0;
    QString recording;
    double start = 0;
    // Where the example recording stops, in whole seconds; none: the watch
    // over the player stays as it is.
    std::optional<int> stopTime;
    // Empty markup only cuts off the speech in progress.
    QString markup;

    bool operator==(const Preview&) const = default;
};

// A voice-file box names a file to play: trimmed, not empty, an existing file.
bool usableVoiceFile(const QString& box);

// What the meaning preview appends for the memory aid: every part introduced
// by "。" and a line break ("" when the word has no mnemonic row).
QString previewMemAid(const Settings& s, const MemAidEntry& found);

// The end box of an example as whole seconds, rounded half to even; none for 0.
std::optional<int> exampleStopTime(const QString& endBox);

// What the button of the part does with the boxes and the settings.
Preview previewOf(PreviewPart part, const PreviewBoxes& boxes, const Settings& s,
                  const MemAidDb& memAids);
