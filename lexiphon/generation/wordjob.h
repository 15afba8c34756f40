#pragma once

#include "lexiphon/wordstore/memaid.h"
#include "lexiphon/wordstore/wordrecord.h"

#include <QString>
#include <span>
#include <vector>

struct Settings;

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
