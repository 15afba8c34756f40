/*
 * Lesson filter window: two list boxes show LessonSplit's searched and skipped lessons. The arrow
 * buttons move the selected lesson across through split_, and both lists are then refilled from
 * split_. openLessonFilter keeps at most one window open through a static QPointer and brings it
 * to the front when called again.
 */
#include "lexiphon/app/ui/form4.h"

#include "lexiphon/app/ui/controls.h"
#include "platform/widgets/textfit.h"

#include <QGroupBox>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>

namespace {

QListWidget* lessonList(QWidget* parent, const char* name, int x) {
    auto* list = controls::place(new QListWidget(parent), x, 46, 200, 222);
    list->setObjectName(name);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    return list;
}

void fillList(QListWidget* list, const QList<LessonLine>& lines, int select) {
    list->clear();
    for (const LessonLine& line : lines) {
        list->addItem(line.text());
    }
    // A select of -1 or past the end leaves the list with no current row.
    if (select >= 0 && select < list->count()) {
        list->setCurrentRow(select);
    }
}

} // namespace

// The form is 7980 x 4875 twips (15 twips per pixel) with a fixed border and
// neither minimize nor maximize button.
Form4::Form4(SampleDb& db, Prompts& prompts, QWidget* parent)
    : QWidget(parent), split_(db, prompts) {
    controls::closingWindow(this, "Form4", QStringLiteral("例句搜索课文"), 7980, 4875);

    auto* frame =
        controls::place(new QGroupBox(QStringLiteral("例句搜索课文选择"), this), 8, 4, 516, 284);
    frame->setObjectName("Frame1");
    controls::label(frame, QStringLiteral("需要搜索的课文"), 16, 24, 200);
    controls::label(frame, QStringLiteral("不搜索的课文"), 300, 24, 200);
    List1 = lessonList(frame, "List1", 16);
    List2 = lessonList(frame, "List2", 300);
    QPushButton* right =
        controls::button(frame, QStringLiteral("->"), "Command1", 229, 110, 58, 28);
    QPushButton* left = controls::button(frame, QStringLiteral("<-"), "Command2", 229, 154, 58, 28);
    connect(right, &QPushButton::clicked, this, &Form4::moveRight);
    connect(left, &QPushButton::clicked, this, &Form4::moveLeft);

    split_.fill();
    fillList(List1, split_.searched(), -1);
    fillList(List2, split_.skipped(), -1);
    textfit::fitTexts(this);
}

int Form4::selectedRow(const QListWidget* list) {
    const QListWidgetItem* item = list->currentItem();
    // The current item can stay set after its selection is cleared, so the item must also be
    // selected to count.
    return item && item->isSelected() ? list->row(item) : -1;
}

void Form4::moveRight() {
    // The other list's selected row is kept across the refill. The list moved from selects
    // move.select.
    const int keepRight = selectedRow(List2);
    const Move move = split_.moveRight(selectedRow(List1));
    fillList(List1, split_.searched(), move.select);
    fillList(List2, split_.skipped(), keepRight);
}

void Form4::moveLeft() {
    const int keepLeft = selectedRow(List1);
    const Move move = split_.moveLeft(selectedRow(List2));
    // When no line is selected, NoLine leaves both lists as they are.
    if (move.result == MoveResult::NoLine) {
        return;
    }
    fillList(List2, split_.skipped(), move.select);
    fillList(List1, split_.searched(), keepLeft);
}

Form4* openLessonFilter(SampleDb& db, Prompts& prompts) {
    // The static QPointer turns null when a closed window is destroyed, so the next call builds a
    // new one. lessonFilterReady is checked on every call first.
    static QPointer<Form4> open;
    if (!lessonFilterReady(db, prompts)) {
        return nullptr;
    }
    if (!open) {
        open = new Form4(db, prompts);
        // WA_QuitOnClose false: the application's last-window-closed check ignores this window.
        open->setAttribute(Qt::WA_QuitOnClose, false);
    }
    open->show();
    open->raise();
    open->activateWindow();
    return open;
}
