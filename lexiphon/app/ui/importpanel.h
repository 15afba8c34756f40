#pragma once

#include "lexiphon/wordstore/importlist.h"

#include <QGroupBox>

class QLabel;
class QProgressBar;

// The file dialog's filter for word lists.
inline const QString kImportFileFilter = QStringLiteral("TXT or GDS Files (*.txt *.gds)");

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
