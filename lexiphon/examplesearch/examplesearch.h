#pragma once

#include "lexiphon/examples/matchscore.h"
#include "lexiphon/examples/sampledb.h"
#include "platform/result/result.h"

#include <QString>
#include <functional>
#include <optional>

class WordDb;
struct Settings;

namespace examples {

// The match options of the settings.
MatchOptions matchOptions(const Settings& s, bool importExact = false, bool chooserShown = false);

// An example for a word. file is the complete audio path, "" when the
// sentence comes without audio. The times come with the file whenever it may
// be used: with checkFile off also for a row that names no file (file ""
// with its times); a missing file with checkFile on leaves them 0.
struct FoundExample {
    QString sentence;
    QString file;
    double starttime = 0;
    double endtime = 0;
    int degree = 0;
};

// The first extended sentence (nce rows the lesson filter lets through,
// table order) that search() accepts for the word; the file/start/end only
// when checkFile is off or the file exists. nullopt when the database is not
// ready or nothing fits. hadRows, when given, tells whether the lesson filter
// let any row through: the window then empties its example sentence and
// audio boxes before it shows what was found.
std::optional<FoundExample> addnce(SampleDb& db, const QString& word, const MatchOptions& options,
                                   bool checkFile, bool* hadRows = nullptr);

// The Longman example of a headword as Add New and searchsamplea take it:
// the first sentence of the headword, and SampleRoot + soundfile when
// checkFile is off or that file exists; degree 1000.
std::optional<FoundExample> longmanExample(SampleDb& db, const QString& word, bool checkFile);

// What the fill-in of missing examples reads from the settings.
struct FillOptions {
    MatchOptions match;
    bool useExtSample = true;
    bool useLongmanSample = true;
    bool checkFile = false;
};
// importExact: an import with LoadAccurate on runs the fill-in.
FillOptions fillOptions(const Settings& s, bool importExact = false);

// What a fill-in did: the rows it looked at (those without an example), how
// many got a sentence, and their degrees. A failed write ends the walk; the
// rows stored before it stay stored and status says why.
struct FillSummary {
    int looked = 0;
    int withExample = 0;
    int exact = 0;
    int fuzzy = 0;
    Status status;
};

// Told the share done (0..100) before each row it looks at, and 100 at the
// end; the window lets pending events run there.
using FillProgress = std::function<void(int percent)>;

// Fills the examples of the word rows after the first `skip` rows (stored
// order) whose sample is empty: the first extended sentence that fits, then
// the Longman example when the row still has no audio. Writes sample,
// samplesound, starttime, endtime and matchclass. A skip of the row count
// or more looks at no row.
FillSummary searchsamplea(WordDb& words, SampleDb& samples, const FillOptions& options, int skip,
                          const FillProgress& progress = {});

} // namespace examples
