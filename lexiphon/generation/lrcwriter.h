#pragma once

#include "lexiphon/generation/wordjob.h"
#include "platform/result/result.h"

#include <QString>
#include <span>

struct Settings;

// Put by the audio assembly between the two language parts of an example; the
// lyric writer turns it into a line break and a time tag of its own.
inline constexpr char kSampleCnMarker[] = "<samplecntime=QuorinTalbek>";

// "[MM:SS.CC]" for a time of at least 0 seconds; each part truncated, two
// digits at least.
QString lrctimetag(double seconds);

// Gives the second-language part of the example line that carries the marker
// its own line, samplecntime seconds after the tag of the marker's line.
QString makelrc(const QString& text, double samplecntime);

// The lyric text of one output group: three lines per word, then the end tag,
// each line ended by CR LF. byteRate (bytes per second) must be above 0.
QString composelrc(std::span<const WordJob> jobs, const Settings& settings, qint32 byteRate);

// Replaces the file at path with the group's lyrics (GBK, CR LF).
Status writelrc(const QString& path, std::span<const WordJob> jobs, const Settings& settings,
                qint32 byteRate);
