#pragma once

#include "platform/result/result.h"
#include "platform/speech/engine.h"

#include <QString>
#include <QStringList>

// Command voices: a small text file in a voices/ folder turns any speech
// program that writes a WAV into an installed voice. The file holds lines of
// NAME=VALUE (blank lines and lines starting with # are skipped):
//   Name=Piper Amy (English, US female)
//   Language=409
//   SampleRate=22050
//   Command=piper --model amy.onnx --output_file {wav} --length_scale {stretch}
//   Timeout=60
// The command is split into its program and arguments like a shell line, but
// no shell runs it: {wav} is the WAV to write, {text} a UTF-8 file holding the
// text (without {text} the text comes on standard input), {speed} the speed
// factor (1 normal, 3 at rate 10) and {stretch} its inverse. The text never
// becomes part of the command. A relative program path is taken from the
// voice file's folder; a bare name is looked up on PATH. Timeout is in
// seconds (default 60).
namespace speech {

inline constexpr char kCommandVoiceSuffix[] = ".voice";

struct CommandVoice {
    QString file; // the voice file it was read from
    QString name;
    QString language;
    int sampleRate = 0;
    QStringList command; // program and arguments, placeholders unreplaced
    int timeoutSeconds = 60;
};

// Reads a voice file's text; the error names the line or the missing value.
Result<CommandVoice> parseCommandVoice(const QString& text, const QString& file);

// Runs the voice's command on the text and returns its WAV's samples at the
// voice's sample rate (mono). A missing program, a non-zero exit, a timeout,
// no WAV or a WAV that cannot be read fails with a message naming the voice.
Result<std::vector<qint16>> runCommandVoice(const CommandVoice& voice, int rate,
                                            const QString& text);

// The command voices of the voice files in the folders (the first folder's
// file wins for a name), and a message for each file that could not be read.
struct CommandVoices {
    QList<CommandVoice> voices;
    QStringList problems;
};
CommandVoices readCommandVoices(const QStringList& folders);

// The engine of the command voices found in the folders, read again whenever
// they change.
Engine& commandEngine(const QStringList& voiceFolders);

} // namespace speech
