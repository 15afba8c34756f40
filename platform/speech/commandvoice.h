#pragma once

#include "platform/result/result.h"
#include "platform/speech/engine.h"

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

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
// seconds (default 60, at most kMaxCommandTimeout).
// A voice file runs a program, so it is used only when no other user can
// change it: neither the file nor its folder may be writable by group or
// others, and both must belong to the user or to root.
namespace speech {

inline constexpr char kCommandVoiceSuffix[] = ".voice";
// A longer Timeout is taken as this (its milliseconds still fit an int).
inline constexpr int kMaxCommandTimeout = 2147483;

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
// voice's sample rate (mono). The command runs in a process group of its own
// with the standard descriptors only (the text file as input, no output, the
// error output shared); the group is ended when the command ends or times
// out, so nothing it started is left running. A missing program, a non-zero
// exit, a timeout, no WAV, a WAV that cannot be read or one longer than
// kMaxCommandSeconds (told by its header, before it is read) fails with a
// message naming the voice.
inline constexpr int kMaxCommandSeconds = 10 * 60;
Result<std::vector<qint16>> runCommandVoice(const CommandVoice& voice, int rate,
                                            const QString& text);

// Why a file or folder others could change is not trusted; empty when it
// may be used.
QString untrusted(const QString& path);

// The command voices of the voice files in the folders (the first folder's
// file wins for a name), a message for each file that is not used (it could
// not be read, others can change it, or its name is taken), and the names of
// the voices refused because others can change them, with the reason.
struct CommandVoices {
    QList<CommandVoice> voices;
    QStringList problems;
    QList<std::pair<QString, QString>> refused; // name, reason
};
CommandVoices readCommandVoices(const QStringList& folders);

// The engine of the command voices of the voice folders, read once when the
// voices are listed.
Engine& commandEngine();
// Why the command voice of that name is not used (others can change its
// file); empty when no refused voice has the name.
QString refusedCommandVoice(const QString& name);

} // namespace speech
