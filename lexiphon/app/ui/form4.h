#pragma once

#include "lexiphon/examples/lessonsplit.h"

#include <QWidget>

class Prompts;
class QListWidget;
class QPushButton;
class SampleDb;

// The lesson filter window "例句搜索课文": the lessons the example search reads
// (List1) and the ones it skips (List2), with "->" (Command1) and "<-"
// (Command2) between them. There is no OK button: every move is stored at
// once. Closing the window destroys it.
class Form4 : public QWidget {
    Q_OBJECT

  public:
    // Fills the lists from the lesson table.
    Form4(SampleDb& db, Prompts& prompts, QWidget* parent = nullptr);

  public slots:
    // "->": the selected searched lesson is skipped from now on.
    void moveRight();
    // "<-": the selected skipped lesson is searched again.
    void moveLeft();

  private:
    static int selectedRow(const QListWidget* list);

    LessonSplit split_;
    QListWidget* List1 = nullptr;
    QListWidget* List2 = nullptr;
};

// Opens the lesson filter without blocking (the example chooser's "Set", the
// voice settings dialog's "课文选择"); a window already open is brought to the
// front instead. Without the example database the user is told so and nothing
// opens (null). The window belongs to no opener: it stays when the chooser or
// the settings dialog closes, and does not keep the program from ending.
Form4* openLessonFilter(SampleDb& db, Prompts& prompts);
