#pragma once

#include "lexiphon/settings/settings.h"
#include "lexiphon/wordstore/memaid.h"
#include "lexiphon/wordstore/wordrecord.h"

#include <QString>
#include <optional>
#include <span>
#include <vector>

// One word of a generation run: copied from a row of the word table, then
// completed with the byte positions that the audio assembly measures and the
// lyric writer reads.
struct WordJob {
    QString word;
    QString mean;
    QString sample;
    QString wordsound;
    QString meansound;
    QString samplesound;
    QString samplesoundcn;
    double samplecntime = 0; // seconds to the second-language part of the example
    double datalen = 0;      // sample-data bytes of the word's finished WAV
    double line2pos = 0;     // data offset of the part on the second lyric line
    double line3pos = 0;     // data offset of the part on the third lyric line
    qint32 id = 0;
    double starttime = 0;
    double endtime = 0;
    // The order the word's audio was built in, which the lyric lines follow:
    // set by the audio assembly, and unlike the settings' order when order 5
    // had no meaning audio to read first.
    std::optional<ReadingOrder> builtOrder;
};

// The slots of one output group. Slots are reused group after group and
// never cleared; the group size has at most three digits.
class WordJobTable {
  public:
    static constexpr int kSlots = 1000;

    WordJob& operator[](int k) { return slots_.at(static_cast<std::size_t>(k)); }
    const WordJob& operator[](int k) const { return slots_.at(static_cast<std::size_t>(k)); }
    int size() const { return kSlots; }
    // Slots 0..count-1.
    std::span<const WordJob> first(int count) const {
        return std::span<const WordJob>(slots_).first(static_cast<std::size_t>(count));
    }

  private:
    std::vector<WordJob> slots_ = std::vector<WordJob>(kSlots);
};

// The text that a run appends to a meaning for the memory aid ("" when the
// word has no mnemonic row).
QString memaidsuffix(const Settings& settings, const MemAidEntry& found);

// Fills one slot from a row of the run's word query. memAids is null, or not
// ready, while the memory-aid database is not open.
void fillwordjob(WordJob& slot, const WordRecord& row, const Settings& settings,
                 const MemAidDb* memAids);

// "[" and "]" become "(" and ")", keeping brackets out of file names and lyric lines.
QString replacebrackets(QString text);

// Control characters (CR, LF, tab, ESC ...) and line separators become spaces, keeping them out of
// file names and lyric lines.
QString replacecontrols(QString text);

// The longest file name the file system takes, in UTF-8 bytes.
inline constexpr qsizetype kMaxFileNameBytes = 255;
// Bytes of the extensions that follow a stem: ".wav", ".mp3" and ".lrc".
inline constexpr qsizetype kExtensionBytes = 4;

// A file name stem made from word text, to which an extension of
// kExtensionBytes is appended (so the name is never "." or ".."): the
// characters that cleanword replaces ("/" among them) and control characters
// (NUL among them) become harmless ones, and a stem too long for the file
// system is cut at a character boundary and ends with "~" and a short hash of
// the whole text, so that different long texts keep different names. Equal
// texts give equal stems.
QString filestem(const QString& text);
