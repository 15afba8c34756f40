// "Load": the word-list import behind the import panel.
#include "lexiphon/app/ui/form1.h"

#include "lexiphon/wordstore/importlist.h"
#include "lexiphon/app/ui/importpanel.h"

#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

// This is a wider set than runControls: it also covers Command10, Command2, Command1 and the
// display frame Frame1.
QList<QWidget*> Form1::busyControls() const {
    return {Command6,  Command7,  Command8,  Command9, Command10, Command17, Command14,
            Command15, Command16, Command12, Command2, Command1,  Frame1,    List1};
}

void Form1::loadClicked() {
    // loadopen stays true while the dialog is open, so listMouseMoved ignores mouse moves over the
    // list.
    loadopen = true;
    const QString path = chooseOpenFile(kImportFileFilter);
    if (!path.isEmpty()) {
        Frame3->hide();
        hidePopup();
        importFile(path);
    }
    loadopen = false;
}

void Form1::importFile(const QString& path) {
    // The panel's own started and finished callbacks are wrapped. The window disables its controls
    // before the panel starts, and enables them only after the panel has finished.
    ImportObserver observer = ImportPanel->observer();
    const auto panelStarted = observer.started;
    observer.started = [this, panelStarted] {
        tracking = false;
        modified = false;
        for (QWidget* w : busyControls()) {
            w->setEnabled(false);
        }
        panelStarted();
    };
    const auto panelFinished = observer.finished;
    observer.finished = [this, panelFinished] {
        panelFinished();
        for (QWidget* w : busyControls()) {
            w->setEnabled(true);
        }
        // The example buttons work only with the example database open.
        Command10->setEnabled(core_.sampleDbReady());
        Command17->setEnabled(core_.sampleDbReady());
    };
    const ImportResult result = importlist(path, core_.words(), core_.settings(), core_.prompts(), observer);
    if (result.relist) {
        // The row is taken before fillList clears the list, then clamped: current row 10 with a
        // new list of 4 rows becomes row 3. A list with no current row counts as row 0.
        const int position = qMax(List1->currentRow(), 0);
        listguard = true;
        ListOrderMode = result.listOrderMode;
        // listguard keeps the refill from running listClick; it is called once at the end instead.
        fillList(core_.words().rows(result.relistQuery));
        listguard = false;
        if (List1->count() > 0) {
            List1->setCurrentRow(qMin(position, List1->count() - 1), QItemSelectionModel::NoUpdate);
            listClick();
        }
    }
    // Tracking is turned back on whether or not the list was refilled.
    tracking = true;
}
