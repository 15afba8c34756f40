/*
 * Builds the lines the example chooser lists and what choosing one of them fills in. longmanLines
 * and extendedLines each query one table of the sample database, turn its rows into FoundExample
 * lines and record whether the table gave any row at all. lineAudioPath keeps a line's file only
 * when it names an existing file, and chosenExample turns the selected line and that audio path
 * into the four box texts.
 */
#include "lexiphon/examplesearch/chooser.h"

#include "lexiphon/examples/sampledb.h"

#include <QFileInfo>
#include <QLocale>

namespace examples {

namespace {

// As the detail boxes show a time: every digit, no exponent.
QString timeText(double seconds) {
    // Fixed notation with the shortest digits that read back as the same double, e.g. 1.5 gives
    // "1.5" and 2 gives "2".
    return QString::number(seconds, 'f', QLocale::FloatingPointShortest);
}

} // namespace

ChooserLines longmanLines(SampleDb& db, const QString& word) {
    ChooserLines out;
    for (const LongmanSentence& row : db.longman(word)) {
        out.lines.append({row.sentence, db.soundPath(row.soundfile)});
    }
    out.hadRows = !out.lines.isEmpty();
    return out;
}

ChooserLines extendedLines(SampleDb& db, const QString& text, const MatchOptions& options) {
    ChooserLines out;
    const QList<NceSentence> rows = db.nce();
    // Counted before matching, so a table with rows but no accepted sentence gives hadRows true
    // and no lines.
    out.hadRows = !rows.isEmpty();
    const SearchText searched = searchText(text);
    for (const NceSentence& row : rows) {
        const Match m = searchUpper(row.sentence.toUpper(), searched, options);
        if (m.accepted) {
            out.lines.append({row.sentence, row.file, row.starttime, row.endtime, m.degree});
        }
    }
    return out;
}

QString lineAudioPath(const FoundExample& line) {
    return !line.file.isEmpty() && QFileInfo(line.file).isFile() ? line.file : QString();
}

ChosenExample chosenExample(ChooserMode mode, const FoundExample* line, const QString& audioPath) {
    ChosenExample chosen;
    if (!line) {
        return chosen;
    }
    chosen.sentence = line->sentence;
    chosen.audio = audioPath;
    // Longman lines, and any line whose audio box is empty, leave start and end empty.
    if (mode == ChooserMode::Extended && !audioPath.isEmpty()) {
        chosen.start = timeText(line->starttime);
        chosen.end = timeText(line->endtime);
    }
    return chosen;
}

} // namespace examples
