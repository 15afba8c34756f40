#pragma once

#include "lexiphon/examples/sampledb.h"

#include <QList>
#include <QString>

class Prompts;

// One line of the lesson filter's lists: the lesson number, one space, the name.
struct LessonLine {
    int id = 0;
    QString name;
    QString text() const { return QString::number(id) + QLatin1Char(' ') + name; }
    bool operator==(const LessonLine&) const = default;
};

// What a move of the lesson filter did.
enum class MoveResult {
    Moved,      // the line changed lists and the split is stored
    NoLine,     // no line selected: nothing moved ("->" stores the split again)
    LastLesson, // "->" on the only lesson searched: kept, the split stored again
    NotStored,  // the split could not be stored; the message has been shown
};

struct Move {
    MoveResult result = MoveResult::NoLine;
    // The line to select in the list the move took from; -1 for none.
    int select = -1;
};

// The lesson filter: the lessons whose extended sentences the example search
// reads (List1) and the ones it skips (List2). Every move stores the split in
// NoSearch of the lesson table and sets the database's BookFilter to the
// searched lessons in list order, so the next search uses it at once.
class LessonSplit {
  public:
    LessonSplit(SampleDb& db, Prompts& prompts);

    // Filling: every lesson in table order, those with NoSearch 1 skipped.
    void fill();
    const QList<LessonLine>& searched() const { return searched_; }
    const QList<LessonLine>& skipped() const { return skipped_; }

    // "->": the searched line at row (-1 for none) goes to the end of the
    // skipped list, unless it is the last one searched; the split is stored.
    Move moveRight(int row);
    // "<-": the skipped line at row goes to the end of the searched list and
    // the split is stored; without a line (-1) nothing happens.
    Move moveLeft(int row);
    // Storing the split: refused with a reminder while no lesson is searched.
    // A lesson no longer in the table is passed over and left out of the
    // filter. A failed write is reported and the lists are read back as the
    // table holds them. The failure carries the message shown.
    Status storeSplit();

  private:
    enum class Write { Done, Missing, Failed };
    Write storeSwitch(const LessonLine& line, bool noSearch);
    Status storeFailed(const LessonLine& line);

    SampleDb& db_;
    Prompts& prompts_;
    QList<LessonLine> searched_;
    QList<LessonLine> skipped_;
};

// The row of the lesson in a list, -1 when the list does not hold it.
int lessonRow(const QList<LessonLine>& lines, int id);

// The lesson filter needs the example database; without it the user is told so.
bool lessonFilterReady(const SampleDb& db, Prompts& prompts);
