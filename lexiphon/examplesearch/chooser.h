#pragma once

#include "lexiphon/examples/matchscore.h"
#include "lexiphon/examplesearch/examplesearch.h"

#include <QList>
#include <QString>

class SampleDb;

namespace examples {

// The two ways the example chooser lists sentences: every Longman example of
// a headword, or the extended sentences that fit a search text.
enum class ChooserMode { Longman, Extended };

// The lines of one listing; hadRows tells whether the queried table gave any
// row at all (without rows the chooser says so and is not shown). A line's
// file is the complete path its table names, whether that file exists or not;
// Longman lines have no times and no degree.
struct ChooserLines {
    bool hadRows = false;
    QList<FoundExample> lines;
};

// Every Longman sentence of the headword, in table order, its soundfile
// taken in SampleRoot.
ChooserLines longmanLines(SampleDb& db, const QString& word);

// The extended sentences of the lessons the filter lets through, in table
// order, that search() accepts for the text, with their degrees.
ChooserLines extendedLines(SampleDb& db, const QString& text, const MatchOptions& options);

// The audio file of a line when it exists, "" otherwise.
QString lineAudioPath(const FoundExample& line);

// What "选择" puts into the word's example, example-audio, start and end boxes.
struct ChosenExample {
    QString sentence;
    QString audio;
    QString start;
    QString end;
    bool operator==(const ChosenExample&) const = default;
};

// line: the selected line, null for none (then every box is emptied).
// audioPath: the audio path box. The times come along only for an extended
// line with audio.
ChosenExample chosenExample(ChooserMode mode, const FoundExample* line, const QString& audioPath);

} // namespace examples
