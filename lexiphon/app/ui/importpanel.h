#pragma once

#include "lexiphon/wordstore/importlist.h"

#include <QGroupBox>

class QLabel;
class QProgressBar;

// The file dialog's filters for word lists: every format first, then each.
inline const QString kImportFileFilter =
    QStringLiteral("单词表：TXT、GDS、CSV、TSV、Anki 文本 (*.txt *.gds *.csv *.tsv);;"
                   "TXT 或 GDS 文件 (*.txt *.gds);;"
                   "CSV 或 TSV 文件：单词、词意、例句 (*.csv *.tsv);;"
                   "Anki 笔记纯文本 (*.txt)");

// The panel that covers the word list and the details while an import runs:
// a status line, the word being stored in large type, and a progress bar that
// only the example search after the import uses.
class WordImportPanel : public QGroupBox {
    Q_OBJECT

  public:
    explicit WordImportPanel(QWidget* parent = nullptr);

    // The panel's share of an import: shown at the start with the progress bar
    // hidden, texts updated, repainted between entries, hidden at the end.
    // The window adds its own steps (the controls) around these.
    ImportObserver observer();

    QLabel* Label16 = nullptr;
    QLabel* Label18 = nullptr;
    QProgressBar* ProgressBar3 = nullptr;
};
