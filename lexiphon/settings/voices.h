#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One installed TTS voice: its "Name" and "Language" attributes.
struct VoiceInfo {
    QString name;
    QString language;
};

// The two voice lists of the settings dialog and the entries chosen in them.
struct VoiceChoice {
    QStringList english;   // every voice, in the order installed
    QStringList chinese;   // voices whose language contains "804", then kNoChineseVoice
    int englishIndex = -1; // -1 only when no voice is installed
    int chineseIndex = 0;
    QString VOICE1; // the chosen names, trimmed
    QString VOICEC;
};

// Voice names in the order they are taken when nothing is stored, after the
// preferred "VW" voices: the clearest English voices first.
struct VoiceRanking {
    QStringList english;
    QStringList chinese;
};
// The ranking of the installed voices.
VoiceRanking installedVoiceRanking();

// Fills both lists from the installed voices and picks the stored voices
// (an empty text counts as not stored: then the preferred voices are taken,
// else the first ranked voice that is installed, else the first voice).
VoiceChoice resolveVoices(const QList<VoiceInfo>& installed, const QString& VOICE1,
                          const QString& VOICEC, const VoiceRanking& ranking = {});

struct Settings;

// The settings with VOICE1 and VOICEC resolved against the installed voices
// (stored names kept when installed), as a run without the settings dialog needs them.
Settings withInstalledVoices(Settings settings);
// A warning for each stored voice that is not used because others can change
// its command-voice file, naming the voice used instead (the settings as
// withInstalledVoices made them); empty when none is refused.
QStringList refusedVoiceWarnings(const Settings& stored, const Settings& used);
