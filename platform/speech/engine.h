#pragma once

#include "platform/result/result.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <functional>

// The speech engines behind the installed voices: espeak-ng, flite, festival
// and command voices (any program that writes a WAV). Each engine renders one
// text at a time on its own lock, so two engines can speak at once.
namespace speech {

// Takes the samples (mono, 16-bit) as the engine renders them, a run at a
// time; false stops the engine.
using SampleSink = std::function<bool(const qint16* samples, size_t count)>;

// A voice as its engine offers it.
struct EngineVoice {
    QString name;      // readable and unique: "Flite rms (English, US male)"
    QString tokenName; // the last part of its token id: "Flite-rms"
    QString language;  // "409" US English, "809" British English, "804" Mandarin
    QString key;       // the engine's own name of the voice
};

class Engine {
  public:
    virtual ~Engine() = default;

    // The voices this engine can speak with now; empty when it cannot start.
    // Listed once by the voice table (voices.h), which keeps them.
    virtual QList<EngineVoice> voices() = 0;
    // The folders its voice files are looked for in, before voices().
    virtual void setVoiceFolders(const QStringList& folders) { Q_UNUSED(folders); }
    // Loads the voice so that its first text is spoken without delay.
    virtual void warmUp(const QString& key) { sampleRate(key); }
    // The voice's output rate in Hz; 0 when it cannot speak.
    virtual int sampleRate(const QString& key) = 0;
    // Speaks plain text with the voice at a rate of -10..10 (each step of 10 a
    // factor of 3 in speed; 0 is the voice's own speed) into the sink. Safe
    // to call from several threads: an engine that can speak one text at a
    // time makes the others wait, never the callers of another engine.
    virtual Status synthesize(const QString& key, int rate, const QString& text,
                              const SampleSink& sink) = 0;
};

// The speed factor of a rate -10..10: 3 to the power rate / 10.
double speedOfRate(int rate);

// The engines of the process, in the order their voices are listed. Made on
// first use and kept for the life of the process.
const QList<Engine*>& engines();

// The folders looked in for command voices and .flitevox files: voices/ of the
// program folder, of the user's data folder and of the installation.
QStringList voiceFolders();
// The program folder whose voices/ comes first, given by the program at its
// start (the command line's --home); unset, it is $LEXIPHON_HOME. A change
// makes the voice table list the voices again.
void setProgramFolder(const QString& folder);
// Counts the changes of the program folder.
int voiceFoldersVersion();

// The text cut into pieces of at most maxChars characters, for an engine that
// slows down or fails on long texts: after sentence ends and line breaks
// (short sentences stay together), a sentence too long at its last space or
// comma, a word too long anywhere. A text within the length is one piece.
QStringList textPieces(const QString& text, qsizetype maxChars);

} // namespace speech
