/*
 * Shows the word list: one line per word, each carrying its id in the item data, with marks shown
 * as selection, plus display-mode radios, pop-up options and sort, load, save, search and delete
 * buttons. Rows come from core_.words(), and fill() rebuilds the list; a word's mark shows only
 * when a run does not take all words. An event filter sends key releases and mouse moves to
 * handlers that show a hint label and a yellow pop-up with the meaning (or the word) of a line;
 * three timers hide the hint, fade the pop-up and hide it. Signals tell the window when a line is
 * chosen or left, a deletion is asked for, or examples are wanted.
 */
#include "lexiphon/app/ui/wordlistpanel.h"

#include "lexiphon/app/appcore.h"
#include "lexiphon/app/ui/controls.h"
#include "lexiphon/app/ui/settingboxes.h"

#include <QCheckBox>
#include <QEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QGuiApplication>
#include <QItemSelection>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

using namespace controls;

namespace {
// Each item holds its word's id under this role; idAt(), lineMarks() and updateLine() read it
// back.
constexpr int kIdRole = Qt::UserRole;
} // namespace

WordListPanel::WordListPanel(AppCore& core, QWidget* overlay, QWidget* parent)
    : QWidget(parent), core_(core) {
    setObjectName("WordListPanel");
    buildControls(overlay);
    connectControls();
}

void WordListPanel::buildControls(QWidget* overlay) {
    list_ = place(new QListWidget(this), 8, 8, 230, 318);
    list_->setObjectName("List1");
    // In MultiSelection a click toggles one line's mark and leaves the others; lineMarks() reports
    // the marks as the selected state.
    list_->setSelectionMode(QAbstractItemView::MultiSelection);
    // Every line is one line of the same font: the view lays out thousands of
    // them without asking each for its size.
    list_->setUniformItemSizes(true);
    QFont listFont(QStringLiteral("Times New Roman"));
    listFont.setPointSizeF(10.5);
    listFont.setBold(true);
    list_->setFont(listFont);

    modeFrame_ = place(new QGroupBox(QStringLiteral("显示方式"), this), 8, 330, 230, 62);
    modeFrame_->setObjectName("Frame1");
    wordMode_ = place(new QRadioButton(QStringLiteral("单词"), modeFrame_), 10, 16, 60, 20);
    wordMode_->setObjectName("Option1");
    wordMode_->setChecked(true);
    meanMode_ = place(new QRadioButton(QStringLiteral("词意"), modeFrame_), 80, 16, 60, 20);
    meanMode_->setObjectName("Option2");
    bothMode_ = place(new QRadioButton(QStringLiteral("单词+词意"), modeFrame_), 150, 16, 80, 20);
    bothMode_->setObjectName("Option3");
    // The third mode is hidden and disabled, so it can only be set through setDispMode().
    bothMode_->setEnabled(false);
    bothMode_->hide();
    showMeaning_ = check(modeFrame_, QStringLiteral("显示词意"), "Check9", 10, 38, 90);
    showMeaning_->setChecked(true);
    fadeMeaning_ = check(modeFrame_, QStringLiteral("词意缓出"), "Check10", 110, 38, 90);
    fadeMeaning_->setChecked(true);

    const int y = 404;
    int x = 8;
    // Buttons are laid left to right on one row, each advancing x by its width plus a 2-pixel gap:
    // Load at 8, Save at 50, ↓ at 92.
    auto small = [&](const QString& text, const char* name, int w, const QString& tip = {}) {
        QPushButton* b = button(this, text, name, x, y, w, 28, tip);
        x += w + 2;
        return b;
    };
    load_ = small("Load", "Command6", 40);
    save_ = small("Save", "Command12", 40);
    down_ = small(QStringLiteral("↓"), "Command14", 26,
                  QStringLiteral("升序：按字母排序；Ctrl:按例句匹配度排序；Shift:按语音排序"));
    up_ = small(QStringLiteral("↑"), "Command15", 26,
                QStringLiteral("降序：按字母排序；Ctrl:按例句匹配度排序；Shift:按语音排序"));
    right_ = small(QStringLiteral("→"), "Command16", 26,
                   QStringLiteral("按导入顺序排序；Ctrl:乱序排序；Shift:生成乱序"));
    search_ = small("S", "Command17", 24, QStringLiteral("对无例句单词查找例句"));
    // enableExamples() and setBusy() turn it on only once the example database is ready.
    search_->setEnabled(false);
    delAll_ = small("Del All", "Command9", 48);

    // The hint and the pop-up are children of the overlay rather than the panel, so they can be
    // drawn outside the panel's area.
    tips_ = new QLabel(QStringLiteral("Del：删除\n双击/回车：选择例句"), overlay);
    tips_->setObjectName("Frame3");
    tips_->setAutoFillBackground(true);
    tips_->setStyleSheet("background-color: palette(tooltip-base); color: palette(highlight);");
    tips_->adjustSize();
    tips_->hide();
    popup_ = new QWidget(overlay);
    popup_->setObjectName("Frame8");
    popup_->setAutoFillBackground(true);
    popup_->setStyleSheet("background-color: rgb(255,255,128);");
    popupText_ = new QLabel(popup_);
    popupText_->setObjectName("Label11");
    QFont popupFont(QStringLiteral("Times New Roman"));
    popupFont.setPointSizeF(10.5);
    popupText_->setFont(popupFont);
    popup_->hide();
    tipsTimer_ = new QTimer(this);
    // The hint hides 2 s after it shows. The fade ticks every 20 ms. The hide timer checks every 5
    // s.
    tipsTimer_->setInterval(2000);
    fadeTimer_ = new QTimer(this);
    fadeTimer_->setInterval(20);
    hideTimer_ = new QTimer(this);
    hideTimer_->setInterval(5000);
}

// The list takes what the panel gains over 252 x 442 pixels; what lies
// below it moves down.
void WordListPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // With a 300 x 500 panel, wider is 48 and taller is 58: the list becomes 278 x 376, the frame
    // moves to y 388 and the buttons move to y 462, each keeping its x. A panel smaller than the
    // base size keeps the base layout.
    const int wider = qMax(width() - 252, 0);
    const int taller = qMax(height() - 442, 0);
    list_->setGeometry(8, 8, 230 + wider, 318 + taller);
    modeFrame_->move(8, 330 + taller);
    for (QPushButton* b : {load_, save_, down_, up_, right_, search_, delAll_}) {
        b->move(b->x(), 404 + taller);
    }
}

void WordListPanel::connectControls() {
    // Tracking is needed on the viewport too, because the viewport is what receives the moves that
    // listMouseMoved() handles when no button is held.
    list_->setMouseTracking(true);
    list_->viewport()->setMouseTracking(true);
    list_->installEventFilter(this);
    list_->viewport()->installEventFilter(this);
    tips_->installEventFilter(this);
    popup_->installEventFilter(this);
    modeFrame_->setMouseTracking(true);
    modeFrame_->installEventFilter(this);

    // The buttons act on release, with the modifiers held at that moment.
    connect(down_, &QPushButton::clicked, this,
            [this] { sortDown(QGuiApplication::keyboardModifiers()); });
    connect(up_, &QPushButton::clicked, this,
            [this] { sortUp(QGuiApplication::keyboardModifiers()); });
    connect(right_, &QPushButton::clicked, this,
            [this] { sortRight(QGuiApplication::keyboardModifiers()); });
    connect(wordMode_, &QRadioButton::clicked, this, &WordListPanel::displayModeClicked);
    connect(meanMode_, &QRadioButton::clicked, this, &WordListPanel::displayModeClicked);
    connect(load_, &QPushButton::clicked, this, &WordListPanel::loadClicked);
    connect(save_, &QPushButton::clicked, this, &WordListPanel::saveClicked);
    connect(delAll_, &QPushButton::clicked, this, &WordListPanel::delAllClicked);
    connect(search_, &QPushButton::clicked, this, &WordListPanel::searchClicked);
    connect(list_, &QListWidget::itemDoubleClicked, this, &WordListPanel::exampleRequested);
    connect(tipsTimer_, &QTimer::timeout, this, [this] {
        tips_->hide();
        tipsTimer_->stop();
    });
    connect(fadeTimer_, &QTimer::timeout, this, &WordListPanel::popupFadeTick);
    connect(hideTimer_, &QTimer::timeout, this, &WordListPanel::popupHideTick);
    // Both boxes write the live settings at once and store their flags under these names.
    mirrorSetting(showMeaning_, core_, &Settings::DispMouse, "DispMouse");
    mirrorSetting(fadeMeaning_, core_, &Settings::DispMouseDelay, "DispMouseDelay");
    // A change of the fade option restarts the next fade from full brightness.
    connect(fadeMeaning_, &QCheckBox::toggled, this, [this] { fadeLevel_ = 255; });
    connect(showMeaning_, &QCheckBox::toggled, this, [this](bool on) {
        // Fading is offered only while meanings are shown, and turning meanings off removes a
        // pop-up that is showing.
        fadeMeaning_->setEnabled(on);
        if (!on) {
            popup_->hide();
        }
    });
    // The row number is dropped; the window reads the current row itself.
    connect(list_, &QListWidget::currentRowChanged, this, &WordListPanel::lineChosen);
    // The pop-up belongs to the line under the pointer: a scroll moves the line away.
    connect(list_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { hidePopup(); });
    // A click emits lineChosen even on the line that is already current, where currentRowChanged
    // stays silent.
    connect(list_, &QListWidget::itemClicked, this, [this] {
        tips_->hide();
        emit lineChosen();
    });
}

void WordListPanel::setEmptyText(const QString& text) {
    // The label and its layout are made on the first call only; later calls just change the text.
    if (!emptyText_) {
        emptyText_ = new QLabel(list_->viewport());
        emptyText_->setObjectName("EmptyListText");
        emptyText_->setWordWrap(true);
        emptyText_->setAlignment(Qt::AlignCenter);
        emptyText_->setStyleSheet(QStringLiteral("color: gray;"));
        emptyText_->setTextInteractionFlags(Qt::TextSelectableByMouse);
        QFont plain = emptyText_->font();
        plain.setBold(false);
        plain.setPointSizeF(9);
        emptyText_->setFont(plain);
        // The viewport's layout keeps the text over the whole empty list.
        auto* layout = new QVBoxLayout(list_->viewport());
        layout->setContentsMargins(8, 8, 8, 8);
        layout->addWidget(emptyText_);
        // The text shows only while the list has no rows.
        const auto follow = [this] { emptyText_->setVisible(list_->count() == 0); };
        // The text is the context: the list's model outlives it when the list goes.
        connect(list_->model(), &QAbstractItemModel::rowsInserted, emptyText_, follow);
        connect(list_->model(), &QAbstractItemModel::rowsRemoved, emptyText_, follow);
        connect(list_->model(), &QAbstractItemModel::modelReset, emptyText_, follow);
    }
    emptyText_->setText(text);
    // Set here as well, since no model signal may come after this call.
    emptyText_->setVisible(list_->count() == 0);
}

void WordListPanel::startup() {
    // setChecked fires toggled only when the value changes, and the mirror then writes the same
    // value back to settings and store.
    const Settings& s = core_.settings();
    fadeMeaning_->setChecked(s.DispMouseDelay);
    showMeaning_->setChecked(s.DispMouse);
    // The radios are set before listword(), because fill() reads dispMode() to build each line.
    setDispMode(s.displayMode());
    enableExamples();
    listQuery_ = ListQuery::Stored;
    listOrder_ = ListOrder::Stored;
    popupIndex_ = -1;
    fadeLevel_ = 255;
    listword();
}

bool WordListPanel::runsAllWords() const {
    // A run that takes all words ignores the marks, and fill() then shows none.
    return core_.settings().wordFilter() == WordFilter::All;
}

DisplayMode WordListPanel::dispMode() const {
    if (meanMode_->isChecked()) {
        return DisplayMode::Meaning;
    }
    // Word is the fallback when neither other radio is checked.
    return bothMode_->isChecked() ? DisplayMode::WordAndMeaning : DisplayMode::Word;
}

void WordListPanel::setDispMode(DisplayMode mode) {
    wordMode_->setChecked(mode == DisplayMode::Word);
    meanMode_->setChecked(mode == DisplayMode::Meaning);
    bothMode_->setChecked(mode == DisplayMode::WordAndMeaning);
}

// A long list goes in as one insertion and its marks as one selection: line
// by line, every insertion and every mark would be a signal to the view and a
// merge into the selection.
void WordListPanel::fill(const QList<WordRecord>& rows) {
    const DisplayMode mode = dispMode();
    QStringList lines;
    lines.reserve(rows.size());
    for (const WordRecord& r : rows) {
        lines.append(listline(r, mode));
    }
    // Painting stays off until every line and mark is in place, so the list is drawn once.
    list_->setUpdatesEnabled(false);
    list_->clear();
    list_->addItems(lines);
    QItemSelection marked;
    const bool marks = !runsAllWords();
    {
        // Only this panel reads the numbers: the view need not hear of them.
        const QSignalBlocker quiet(list_->model());
        for (int row = 0; row < rows.size(); ++row) {
            list_->item(row)->setData(kIdRole, rows[row].id);
        }
    }
    for (int row = 0; marks && row < rows.size(); ++row) {
        if (rows[row].selected != 1) {
            continue;
        }
        // Neighbouring marks make one range.
        int last = row;
        // Selected flags 1,1,0,1 give two ranges: rows 0 to 1 and row 3 alone.
        while (last + 1 < rows.size() && rows[last + 1].selected == 1) {
            ++last;
        }
        marked.select(list_->model()->index(row, 0), list_->model()->index(last, 0));
        row = last;
    }
    if (!marked.isEmpty()) {
        list_->selectionModel()->select(marked, QItemSelectionModel::Select);
    }
    list_->setUpdatesEnabled(true);
}

// The rows of a renumbering listing; new numbers that were not stored are
// reported, and the rows show the stored ones.
Result<QList<WordRecord>> WordListPanel::listed(ListQuery query) {
    Result<WordDb::Listing> listing = core_.words().listword(query);
    if (!listing) {
        return Failure{listing.error()};
    }
    // A failed renumbering save is only reported; the rows are still returned and shown.
    if (!listing->numbered) {
        core_.reportFailure(QStringLiteral("单词编号未能保存："), listing->numbered);
    }
    return std::move(listing->rows);
}

void WordListPanel::listword() {
    const Result<QList<WordRecord>> rows = listed(ListQuery::Stored);
    if (!rows) {
        core_.reportReadFailure(rows.error());
        return;
    }
    Guard guard(*this);
    fill(*rows);
    listQuery_ = ListQuery::Stored;
}

void WordListPanel::relist(ListQuery query, ListOrder order,
                           const Result<QList<WordRecord>>& rows) {
    if (!rows) {
        core_.reportReadFailure(rows.error());
        return;
    }
    // The current row is read before the refill and clamped at 0. Row 7 of a list refilled with 5
    // rows becomes row 4.
    const int position = qMax(list_->currentRow(), 0);
    {
        Guard guard(*this);
        listQuery_ = query;
        listOrder_ = order;
        fill(*rows);
    }
    if (list_->count() > 0) {
        // NoUpdate moves the current line without touching the marks fill() set.
        list_->setCurrentRow(qMin(position, list_->count() - 1), QItemSelectionModel::NoUpdate);
        emit lineChosen();
    }
}

int WordListPanel::count() const {
    return list_->count();
}
int WordListPanel::currentRow() const {
    return list_->currentRow();
}
void WordListPanel::setCurrentRow(int row) {
    list_->setCurrentRow(row, QItemSelectionModel::NoUpdate);
}

std::optional<int> WordListPanel::idAt(int row) const {
    if (row < 0 || row >= list_->count()) {
        return std::nullopt;
    }
    // Returns nullopt for a row out of range instead of touching a missing item.
    return list_->item(row)->data(kIdRole).toInt();
}

QString WordListPanel::lineText(int row) const {
    return row >= 0 && row < list_->count() ? list_->item(row)->text() : QString();
}

void WordListPanel::appendLine(const WordRecord& r) {
    auto* item = new QListWidgetItem(listline(r, dispMode()), list_);
    item->setData(kIdRole, r.id);
}

void WordListPanel::updateLine(int row, const WordRecord& r) {
    const auto id = idAt(row);
    if (!id) {
        return;
    }
    Guard guard(*this);
    QListWidgetItem* item = list_->item(row);
    // The head is the text up to and including the first space, which is the shown id: "12 apple"
    // gives "12 ". With no space, indexOf gives -1 and the head is empty.
    const QString head = item->text().left(item->text().indexOf(QLatin1Char(' ')) + 1);
    WordRecord shown = r;
    shown.id = *id;
    // The fresh line drops as many leading characters as the id has digits, plus one, and goes
    // behind the old head, so the id shown stays the same.
    item->setText(head + listline(shown, dispMode()).mid(QString::number(*id).size() + 1));
    // An updated line is always marked.
    item->setSelected(true);
}

void WordListPanel::setLineSelected(int row, bool selected) {
    if (row >= 0 && row < list_->count()) {
        Guard guard(*this);
        list_->item(row)->setSelected(selected);
    }
}

void WordListPanel::removeLine(int row) {
    Guard guard(*this);
    // takeItem hands the item over, and deleting it removes it. The current line then moves to the
    // same row, or to the new last row.
    delete list_->takeItem(row);
    if (list_->count() > 0) {
        list_->setCurrentRow(qMin(row, list_->count() - 1), QItemSelectionModel::NoUpdate);
    }
}

void WordListPanel::clear() {
    {
        Guard guard(*this);
        list_->clear();
    }
    // Called after the guarded block, so the pop-up goes only once the list is empty.
    hidePopup();
}

QList<QPair<int, bool>> WordListPanel::lineMarks() const {
    QList<QPair<int, bool>> marks;
    marks.reserve(list_->count());
    for (int i = 0; i < list_->count(); ++i) {
        const QListWidgetItem* item = list_->item(i);
        // One pair per line in list order: the word's id and whether the line is marked.
        marks.append({item->data(kIdRole).toInt(), item->isSelected()});
    }
    return marks;
}

void WordListPanel::enableExamples() {
    search_->setEnabled(core_.sampleDbReady());
}

void WordListPanel::setBusy(Busy task, bool busy) {
    // A save locks only load, delete-all and the list. Any other task also locks the sort and save
    // buttons and search, and an import also locks the display modes. Search comes back only when
    // the example database is ready.
    enableAll({load_, delAll_, list_}, !busy);
    if (task == Busy::Save) {
        return;
    }
    enableAll({save_, down_, up_, right_}, !busy);
    search_->setEnabled(!busy && core_.sampleDbReady());
    if (task == Busy::Import) {
        modeFrame_->setEnabled(!busy);
    }
}

void WordListPanel::hideTips() {
    // Setting tipsShown_ stops listMouseMoved() from showing the hint again until
    // windowMouseMoved() clears the flag.
    keyboardPopup_ = false;
    tipsShown_ = true;
    tips_->hide();
}

bool WordListPanel::settleBeforeRelist() {
    // An empty list has nothing to relist, and callers stop on false.
    if (list_->count() == 0) {
        return false;
    }
    hidePopup();
    // leaving lets the window finish with the shown word before the rows change. The result says
    // whether a line is current.
    emit leaving();
    return list_->currentRow() >= 0;
}

void WordListPanel::sortView(const SortAction& action) {
    if (!settleBeforeRelist()) {
        return;
    }
    relist(action.query, action.order,
           action.renumber ? listed(action.query) : core_.words().rows(action.query));
}

void WordListPanel::sortDown(Qt::KeyboardModifiers mods) {
    sortButton('d', mods);
}
void WordListPanel::sortUp(Qt::KeyboardModifiers mods) {
    sortButton('u', mods);
}
void WordListPanel::sortRight(Qt::KeyboardModifiers mods) {
    sortButton('r', mods);
}

void WordListPanel::sortButton(char button, Qt::KeyboardModifiers mods) {
    // Only exactly Ctrl or exactly Shift counts, so Ctrl+Shift picks the plain sort.
    const SortAction action =
        sortAction(button, mods == Qt::ControlModifier, mods == Qt::ShiftModifier);
    if (action.shuffle) {
        // The marks are stored before the rows get their new sort keys.
        if (!settleBeforeRelist()) {
            return;
        }
        if (const Status shuffled = core_.words().shuffle(list_->count()); !shuffled) {
            core_.reportFailure("无法打乱单词顺序：", shuffled);
            return;
        }
    }
    sortView(action);
}

void WordListPanel::displayModeClicked() {
    // While guard_ is set the click is ignored, so a radio changed during a listing does not
    // relist.
    if (guard_) {
        return;
    }
    emit leaving();
    listword();
    hidePopup();
}

void WordListPanel::listKeyReleased(int key) {
    // Delete asks for deletion first; lineChosen then follows if lines remain.
    if (key == Qt::Key_Delete) {
        emit deleteRequested();
    }
    if (list_->count() > 0) {
        emit lineChosen();
    }
    hidePopup();
    // Resetting the index lets the next mouse move over the same line show its pop-up again.
    popupIndex_ = -1;
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && list_->currentRow() >= 0) {
        emit exampleRequested();
    }
    if (key == Qt::Key_Left || key == Qt::Key_Up || key == Qt::Key_Right || key == Qt::Key_Down) {
        keyboardPopup(key);
    }
}

void WordListPanel::keyboardPopup(int key) {
    const int current = list_->currentRow();
    const int last = list_->count() - 1;
    // The key release arrives after the list has moved. If the current line is now the topmost one
    // shown and is not row 0, the view scrolls up one line so the line above comes into view.
    const int top = list_->indexAt(QPoint(2, 2)).row();
    if (current > 0 && current == top) {
        list_->verticalScrollBar()->setValue(list_->verticalScrollBar()->value() - 1);
    }
    if (!showMeaning_->isChecked()) {
        return;
    }
    // The last line wholly in view: how many fit depends on the font.
    const QRect view = list_->viewport()->rect();
    // The row at the viewport's bottom edge counts only if it is wholly in view; otherwise the row
    // above it is the last one in view.
    const QModelIndex bottom = list_->indexAt(QPoint(2, view.bottom()));
    const int lastInView = (bottom.isValid() && list_->visualRect(bottom).bottom() > view.bottom())
                               ? bottom.row() - 1
                               : bottom.row();
    if (current < last && current == lastInView) {
        list_->verticalScrollBar()->setValue(list_->verticalScrollBar()->value() + 1);
    }
    keyboardPopup_ = true;
    int target = current;
    // Left and Up show the line below the current one, and Right and Down the line above it. At
    // row 0 the first Up still shows row 1; a second Up, with topPressed_ set, shows row 0. The
    // bottom edge works the same way.
    if (key == Qt::Key_Left || key == Qt::Key_Up) {
        bottomPressed_ = false;
        target = current < last ? current + 1 : current;
        if (current == 0) {
            if (topPressed_) {
                target = 0;
            } else {
                topPressed_ = true;
            }
        }
    } else {
        topPressed_ = false;
        target = current > 0 ? current - 1 : current;
        if (current == last) {
            if (bottomPressed_) {
                target = last;
            } else {
                bottomPressed_ = true;
            }
        }
    }
    // With ArrowKey off the pop-up always belongs to the current line.
    if (!core_.settings().ArrowKey) {
        target = current;
    }
    showPopup(target, fadeMeaning_->isChecked());
}

void WordListPanel::listMouseMoved(const QPoint& pos) {
    // While loadOpen_ is set, pointer moves over the list do nothing.
    if (loadOpen_) {
        return;
    }
    if (!tipsShown_) {
        const QPoint at = list_->mapTo(tips_->parentWidget(), QPoint(0, 0));
        // The hint is placed right of the list's top-left corner and a little above it, then
        // hidden by tipsTimer_.
        tips_->move(at.x() + placement::px(3500), at.y() - placement::px(100));
        tips_->show();
        tips_->raise();
        tipsTimer_->start();
        tipsShown_ = true;
    }
    if (!showMeaning_->isChecked() || list_->count() == 0 ||
        QGuiApplication::mouseButtons() != Qt::NoButton) {
        return;
    }
    const QModelIndex index = list_->indexAt(pos);
    const int line = index.isValid() ? index.row() : -1;
    hoverIndex_ = line;
    if (line < 0) {
        return;
    }
    const QString text = list_->item(line)->text();
    const QFontMetrics metrics(list_->font());
    // When the line is wider than the view, the tooltip shows the text after its first double
    // space: "3 apple  n. fruit" gives "n. fruit". With no double space, indexOf gives -1 and
    // mid(1) drops only the first character.
    const int wide = metrics.horizontalAdvance(text) > list_->viewport()->width();
    list_->setToolTip(wide ? text.mid(text.indexOf(QLatin1String("  ")) + 2) : QString());
    // A new pop-up appears only when the pointer reaches another line and no keyboard pop-up is
    // active.
    if (line != popupIndex_ && !keyboardPopup_) {
        hidePopup();
        showPopup(line, true);
        popupIndex_ = line;
    }
}

void WordListPanel::showPopup(int line, bool fade) {
    const auto id = idAt(line);
    if (!id) {
        return;
    }
    const QString lineText = list_->item(line)->text();
    // A hover shows no box: a word that cannot be read shows an empty pop-up.
    const Result<std::optional<WordRecord>> row = core_.words().record(*id);
    // Word mode shows the meaning; the other modes show the word. A failed read or a missing
    // record leaves the text empty.
    const QString text = row && row->has_value()
                             ? (dispMode() == DisplayMode::Word ? (*row)->mean : (*row)->word)
                             : QString();
    fadeLevel_ = 255;
    const QFontMetrics metrics(font());
    const int textWidth = metrics.horizontalAdvance(text);
    popupText_->setText(text);
    // Both widths grow with the text: 1.3 times its pixel width plus a fixed margin, the box's
    // margin being the larger.
    popupText_->setGeometry(0, 0, static_cast<int>(1.3 * textWidth) + placement::px(100), 20);
    const QPoint origin = list_->mapTo(popup_->parentWidget(), QPoint(0, 0));
    // Level with the line wherever it is in view.
    const QRect lineRect = list_->visualItemRect(list_->item(line));
    const int y = list_->viewport()->mapTo(popup_->parentWidget(), lineRect.topLeft()).y() +
                  placement::px(25);
    // x is 1.4 times the list's left edge plus the line's pixel width, capped at a fixed limit.
    const int x =
        qMin(static_cast<int>(
                 1.4 * (origin.x() + QFontMetrics(list_->font()).horizontalAdvance(lineText))),
             placement::px(3720));
    popup_->setGeometry(x, y, static_cast<int>(1.3 * textWidth) + placement::px(120), 20);
    if (fade) {
        fadeTicks_ = 0;
        // A fading pop-up starts in bright yellow; without fade it is black at once.
        popupText_->setStyleSheet("color: rgb(255,255,0);");
        fadeTimer_->start();
    } else {
        popupText_->setStyleSheet("color: black;");
    }
    popup_->show();
    popup_->raise();
}

void WordListPanel::hidePopup() {
    popup_->hide();
    fadeTimer_->stop();
}

void WordListPanel::popupFadeTick() {
    if (!fadeMeaning_->isChecked()) {
        fadeTimer_->stop();
        popupText_->setStyleSheet("color: black;");
        return;
    }
    // The fade waits 50 ticks of 20 ms per unit of Delaytime, so 1 waits about a second. Then each
    // tick writes the current level into red and green and lowers it by 5: 51 tick writes go from
    // 255 down to 5, and the level is then reset to 255 for the next pop-up.
    if (fadeTicks_ < 50 * core_.settings().Delaytime) {
        ++fadeTicks_;
        return;
    }
    popupText_->setStyleSheet(QString("color: rgb(%1,%1,0);").arg(qMax(fadeLevel_, 0)));
    fadeLevel_ -= 5;
    if (fadeLevel_ <= 0) {
        fadeTimer_->stop();
        fadeLevel_ = 255;
    }
}

void WordListPanel::popupHideTick() {
    // The hide waits for a running fade. The timer keeps firing every 5 s until the fade has
    // stopped.
    if (fadeTimer_->isActive()) {
        return;
    }
    hideTimer_->stop();
    hidePopup();
    popupIndex_ = -1;
}

void WordListPanel::windowMouseMoved() {
    // Any window mouse move starts the hide countdown once a pop-up shows, ends keyboard mode and
    // lets the hint show again.
    if (popup_->isVisible() && !hideTimer_->isActive()) {
        hideTimer_->start();
    }
    keyboardPopup_ = false;
    tipsShown_ = false;
    tips_->hide();
}

bool WordListPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_ && event->type() == QEvent::KeyRelease) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Auto-repeat releases are skipped, so a held key acts once, when it is let go.
        if (!key->isAutoRepeat()) {
            listKeyReleased(key->key());
        }
    } else if (watched == list_->viewport() && event->type() == QEvent::MouseMove) {
        // The position is in viewport coordinates, which is what indexAt() expects.
        listMouseMoved(static_cast<QMouseEvent*>(event)->position().toPoint());
    } else if (watched == tips_ && event->type() == QEvent::Enter) {
        tips_->hide();
    } else if (watched == modeFrame_ && event->type() == QEvent::MouseMove) {
        keyboardPopup_ = false;
    } else if (watched == popup_ && event->type() == QEvent::MouseButtonRelease) {
        if (hoverIndex_ >= 0 && hoverIndex_ < list_->count()) {
            // Clicking the pop-up makes the hovered line current and adds its mark, then gives the
            // list focus.
            list_->setCurrentRow(hoverIndex_, QItemSelectionModel::Select);
            list_->setFocus();
        }
    }
    // No event is consumed; every one goes on to its target.
    return QWidget::eventFilter(watched, event);
}
