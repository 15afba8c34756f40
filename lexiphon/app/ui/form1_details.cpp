// The detail boxes: showing the current line, tracking edits, storing,
// deleting, picking voice files and exporting the list.
#include "lexiphon/app/ui/form1.h"

#include "lexiphon/settings/settings.h"
#include "lexiphon/wordstore/listcommands.h"
#include "platform/prompts/prompts.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QTextEdit>

namespace {

// Compares only the end of the name, without case: "song.Mp3" becomes "SONG.MP3" and passes. The
// file itself is not checked, so a missing file still passes here.
bool isVoiceFileName(const QString& path) {
    const QString upper = path.toUpper();
    return upper.endsWith(".WAV") || upper.endsWith(".MP3");
}

// A voice path is kept only for an existing .wav or .mp3 file.
QString keptVoicePath(const QString& path) {
    // Any other path becomes an empty string. Saving therefore clears a voice box that names a
    // missing file or a file with another extension.
    return isVoiceFileName(path) && QFileInfo(path).isFile() ? path : QString();
}

} // namespace

void Form1::connectDetails() {
    // An edit marks the record as modified only while tracking is true. Code that fills the boxes
    // itself turns tracking off first, as listClick and saverecord do, so its own setText calls
    // don't count as user edits.
    for (QLineEdit* box : {Text1, Text4, Text5, Text6, Text9, Text10, Text12}) {
        connect(box, &QLineEdit::textChanged, this, [this] {
            if (tracking) {
                modified = true;
            }
        });
    }
    // The two multi-line boxes need their own loop because QTextEdit::textChanged is a different
    // signal type from QLineEdit::textChanged.
    for (QTextEdit* box : {Text2, Text3}) {
        connect(box, &QTextEdit::textChanged, this, [this] {
            if (tracking) {
                modified = true;
            }
        });
    }
    connect(List1, &QListWidget::currentRowChanged, this, [this] { listClick(); });
    // A click on a new row can fire both currentRowChanged and itemClicked. The second listClick
    // then finds modified already false and just shows the same record again.
    connect(List1, &QListWidget::itemClicked, this, [this] {
        Frame3->hide();
        listClick();
    });
    connect(Command8, &QPushButton::clicked, this, &Form1::modify);
    // With WindowShortcut context, Ctrl+S works anywhere in this window and does the same as the
    // Modify button.
    auto* ctrlS = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), this);
    ctrlS->setContext(Qt::WindowShortcut);
    connect(ctrlS, &QShortcut::activated, this, &Form1::modify);
    connect(Command9, &QPushButton::clicked, this, &Form1::delAll);
    connect(Command12, &QPushButton::clicked, this, &Form1::exportList);
    connect(Check11, &QCheckBox::clicked, this, &Form1::showMemAid);
    connect(Check12, &QCheckBox::clicked, this, &Form1::showMemAid);
    // A double-click on these four voice boxes is caught in eventFilter and opens the voice file
    // picker.
    for (QLineEdit* box : {Text4, Text5, Text12, Text6}) {
        box->installEventFilter(this);
    }
    // The dialogs are held as callables, and the rest of the form calls these instead of
    // QFileDialog. The second ";;" section is preselected: for "Mp3 or WAV Files (*.mp3
    // *.wav);;*.mp3 *.wav" that is "*.mp3 *.wav".
    chooseOpenFile = [this](const QString& filter) {
        QString selected = filter.section(";;", 1, 1);
        return QFileDialog::getOpenFileName(this, QString(), QString(), filter, &selected,
                                            QFileDialog::ReadOnly);
    };
    // With DontConfirmOverwrite, the dialog returns an existing file without asking first.
    chooseSaveFile = [this](const QString& filter) {
        return QFileDialog::getSaveFileName(this, QString(), QString(), filter, nullptr,
                                            QFileDialog::DontConfirmOverwrite);
    };
}

void Form1::showMemAid() {
    Text13->setPlainText(
        core_.memAids().memaidtext(Text1->text(), Check11->isChecked(), Check12->isChecked()));
}

// modified is cleared before the question, so a later call won't ask again, and answering no drops
// the edits. The record number comes from the row that was shown. The new position comes from the
// current row, which may already be a newly clicked row.
void Form1::askSaveQuestion() {
    if (!modified) {
        return;
    }
    modified = false;
    // shownindex can be -1 or past the end after a delete or a refill, so it is checked against
    // the list first.
    const QString line = shownindex >= 0 && shownindex < List1->count()
                             ? List1->item(shownindex)->text()
                             : QString();
    if (core_.prompts().askYesNo("单词：" + line + " 已修改，是否保存修改？", "确认")) {
        saverecord(lineNumber(line), List1->currentRow());
    }
}

void Form1::showRecord(const WordRecord& r) {
    Text1->setText(r.word);
    Text2->setPlainText(r.mean);
    Text13->clear();
    // The memory aid box stays empty unless one of its checkboxes is on and the memory aids report
    // ready.
    if ((Check11->isChecked() || Check12->isChecked()) && core_.memAids().memaidready()) {
        showMemAid();
    }
    Text3->setPlainText(r.sample);
    Text4->setText(r.wordsound);
    Text5->setText(r.meansound);
    Text6->setText(r.samplesound);
    Text12->setText(r.samplesoundcn);
    // The match class is only displayed here. recordFromBoxes never reads it back, and saverecord
    // sets it itself.
    Label17->setText(QString::number(r.matchclass));
    Text9->setText(QString::number(r.starttime));
    Text10->setText(QString::number(r.endtime));
}

// List1 uses MultiSelection, so selecting a row does not deselect the previous one. This unmarks
// the row shown before. listguard is saved and restored, so a caller that already holds the guard
// keeps it.
void Form1::selectOnly(int row) {
    const bool guard = listguard;
    listguard = true;
    if (shownindex >= 0 && shownindex < List1->count() && shownindex != row) {
        List1->item(shownindex)->setSelected(false);
    }
    if (row >= 0 && row < List1->count()) {
        List1->item(row)->setSelected(true);
    }
    listguard = guard;
}

void Form1::listClick() {
    if (listguard) {
        return;
    }
    keyboardpopup = false;
    tipsshown = true;
    Frame3->hide();
    // Unsaved edits of the previously shown row are offered for saving before the boxes are
    // overwritten.
    askSaveQuestion();
    modified = false;
    tracking = false;
    const int current = List1->currentRow();
    if (current >= 0) {
        if (const auto row = core_.words().record(lineNumber(List1->item(current)->text()))) {
            showRecord(*row);
        }
        // In the all-words mode the selection just follows the current row. Otherwise the stored
        // marks set by fillList are left alone.
        if (runsAllWords()) {
            selectOnly(current);
        }
        // shownindex moves to the current row even when the record lookup finds nothing.
        shownindex = current;
    }
    modified = false;
    tracking = true;
}

// id, matchclass and selected keep their defaults here; saverecord fills what it needs.
WordRecord Form1::recordFromBoxes() const {
    WordRecord r;
    r.word = Text1->text();
    r.mean = Text2->toPlainText();
    r.sample = Text3->toPlainText();
    r.wordsound = Text4->text();
    r.meansound = Text5->text();
    r.samplesound = Text6->text();
    r.samplesoundcn = Text12->text();
    r.starttime = leadingNumber(Text9->text());
    r.endtime = leadingNumber(Text10->text());
    return r;
}

void Form1::saverecord(int number, int newPosition) {
    modified = false;
    tracking = false;
    const auto finish = [this] {
        tracking = true;
        modified = false;
    };
    // Nothing is stored when the word is blank or the list is empty. finish still restores
    // tracking.
    if (Text1->text().trimmed().isEmpty() || List1->count() == 0) {
        return finish();
    }
    Text1->setText(cleanword(Text1->text()));
    const auto stored = core_.words().record(number);
    if (!stored) {
        return finish();
    }
    // The voice boxes are rewritten before they are read, so a rejected path is stored as empty
    // and the user sees the box cleared.
    for (QLineEdit* box : {Text4, Text5, Text6, Text12}) {
        box->setText(keptVoicePath(box->text()));
    }
    WordRecord r = recordFromBoxes();
    // An empty sample keeps the stored match class. Any sample text sets 1000: a stored 3 with a
    // typed sample becomes 1000.
    r.matchclass = r.sample.isEmpty() ? stored->matchclass : 1000;
    core_.words().saverecord(number, r);

    if (shownindex >= 0 && shownindex < List1->count()) {
        // listguard keeps the text and selection changes below from starting listClick.
        listguard = true;
        QListWidgetItem* item = List1->item(shownindex);
        // head is the old text up to and including its first space, or empty if there is none. The
        // new listline loses its own number and space: for number 42, mid(3) drops "42 ".
        const QString head = item->text().left(item->text().indexOf(QLatin1Char(' ')) + 1);
        WordRecord shown = r;
        shown.id = number;
        item->setText(head + listline(shown, dispMode()).mid(QString::number(number).size() + 1));
        item->setSelected(true);
        listguard = false;
    }
    // Clamped to the last row. With an empty list, count - 1 is -1 and nothing is selected.
    const int target = qMin(newPosition, List1->count() - 1);
    if (target >= 0) {
        // setCurrentRow on the row that is already current emits no currentRowChanged, so
        // listClick is called directly to refresh. NoUpdate leaves the selection marks untouched.
        const bool same = List1->currentRow() == target;
        List1->setCurrentRow(target, QItemSelectionModel::NoUpdate);
        if (same) {
            listClick();
        }
    }
    finish();
}

void Form1::modify() {
    const int current = List1->currentRow();
    if (current >= 0) {
        saverecord(lineNumber(List1->item(current)->text()), current);
    }
    tracking = true;
    modified = false;
}

// listguard is held the whole time, so removing the row and moving the current row don't run
// listClick and the boxes are not refilled. Example: with 5 rows, deleting row 4 leaves 4 rows,
// and min(4, 3) makes row 3 current.
void Form1::delrecord() {
    listguard = true;
    const int position = List1->currentRow();
    if (position >= 0) {
        core_.words().delrecord(lineNumber(List1->item(position)->text()));
        delete List1->takeItem(position);
        if (List1->count() > 0) {
            List1->setCurrentRow(qMin(position, List1->count() - 1), QItemSelectionModel::NoUpdate);
        }
    }
    // The boxes still hold the deleted word; an edit there belongs to no row now.
    modified = false;
    // Set to -1 when the list is now empty.
    shownindex = List1->currentRow();
    listguard = false;
}

// The list is cleared only after the delete-all question succeeds. The detail boxes keep their
// text.
void Form1::delAll() {
    if (!deleteAllAsked(core_.words(), core_.prompts())) {
        return;
    }
    listguard = true;
    List1->clear();
    listguard = false;
    hidePopup();
}

void Form1::pickVoiceFile(QLineEdit* box) {
    // A cancelled dialog returns an empty path and changes nothing.
    const QString path = chooseOpenFile("Mp3 or WAV Files (*.mp3 *.wav);;*.mp3 *.wav");
    if (path.isEmpty()) {
        return;
    }
    if (isVoiceFileName(path)) {
        box->setText(path);
    }
    // The sample start and end times are reset whenever the sample voice picker returns a path,
    // even one that fails the name check.
    if (box == Text6) {
        Text9->setText("0");
        Text10->setText("0");
    }
}

void Form1::exportList() {
    if (List1->count() == 0) {
        return;
    }
    // Pending edits are offered for saving before the export reads the store.
    askSaveQuestion();
    const QString path = chooseSaveFile("TXT Files (*.txt);;*.txt");
    if (path.isEmpty()) {
        return;
    }
    // These controls are disabled while saveWordList runs, and listQuery makes the export use the
    // same query as the current list view.
    const QList<QWidget*> controls = {Command6, Command7, Command8, Command9, List1};
    for (QWidget* w : controls) {
        w->setEnabled(false);
    }
    saveWordList(core_.words(), listQuery, path, core_.prompts());
    for (QWidget* w : controls) {
        w->setEnabled(true);
    }
}
