// The word list: sort buttons, display modes, marks, keys and the pop-up.
#include "lexiphon/app/ui/form1.h"

#include <QCheckBox>
#include <QEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimer>

namespace {
// The number of rows List1 is assumed to show. It sets the scroll edges and the row height used to
// place the pop-up.
constexpr int kVisibleLines = 23;
// Converts twip constants to pixels: 3500 / 15 = 233.
constexpr int kTwips = 15;
} // namespace

void Form1::connectListView() {
    // With mouse tracking on the viewport, MouseMove arrives without a button held, which
    // listMouseMoved needs.
    List1->setMouseTracking(true);
    List1->viewport()->setMouseTracking(true);
    List1->installEventFilter(this);
    List1->viewport()->installEventFilter(this);
    Frame3->installEventFilter(this);
    Frame8->installEventFilter(this);
    Frame1->setMouseTracking(true);
    Frame1->installEventFilter(this);
    setMouseTracking(true);

    // The buttons act on release, with the modifiers held at that moment.
    connect(Command14, &QPushButton::clicked, this,
            [this] { sortDown(QGuiApplication::keyboardModifiers()); });
    connect(Command15, &QPushButton::clicked, this,
            [this] { sortUp(QGuiApplication::keyboardModifiers()); });
    connect(Command16, &QPushButton::clicked, this,
            [this] { sortRight(QGuiApplication::keyboardModifiers()); });
    connect(Option1, &QRadioButton::clicked, this, &Form1::displayModeClicked);
    connect(Option2, &QRadioButton::clicked, this, &Form1::displayModeClicked);
    connect(Timer2, &QTimer::timeout, this, [this] {
        Frame3->hide();
        Timer2->stop();
    });
    connect(Timer3, &QTimer::timeout, this, &Form1::popupFadeTick);
    connect(Timer4, &QTimer::timeout, this, &Form1::popupHideTick);
    // Turning the fade on or off starts the next fade from full brightness.
    connect(Check10, &QCheckBox::toggled, this, [this] { fadelevel = 255; });
}

void Form1::fillList(const QList<WordRecord>& rows) {
    List1->clear();
    const int mode = dispMode();
    for (const WordRecord& r : rows) {
        auto* item = new QListWidgetItem(listline(r, mode), List1);
        // Stored marks are restored only outside the all-words mode, where the selection just
        // follows the current row.
        if (!runsAllWords() && r.selected == 1) {
            item->setSelected(true);
        }
    }
}

void Form1::sortView(const SortAction& action) {
    if (List1->count() == 0) {
        return;
    }
    hidePopup();
    askSaveQuestion();
    // The marks are stored before the refill. A list without a current row still gets saved but is
    // not refilled.
    savecheck();
    const int position = List1->currentRow();
    if (position < 0) {
        return;
    }
    listguard = true;
    listQuery = action.query;
    ListOrderMode = action.orderMode;
    // A renumbering action rebuilds the list through listword; the others read rows in the new
    // order.
    fillList(action.renumber ? core_.words().listword(action.query) : core_.words().rows(action.query));
    listguard = false;
    if (List1->count() > 0) {
        // The old position is kept, clamped to the new size. listClick is called directly because
        // listguard blocked the signals during the refill.
        List1->setCurrentRow(qMin(position, List1->count() - 1), QItemSelectionModel::NoUpdate);
        listClick();
    }
}

void Form1::sortDown(Qt::KeyboardModifiers mods) {
    sortButton('d', mods);
}
void Form1::sortUp(Qt::KeyboardModifiers mods) {
    sortButton('u', mods);
}
void Form1::sortRight(Qt::KeyboardModifiers mods) {
    sortButton('r', mods);
}

void Form1::sortButton(char button, Qt::KeyboardModifiers mods) {
    // Modifiers must match exactly, so Ctrl+Shift counts as neither Ctrl nor Shift.
    const SortAction action =
        sortAction(button, mods == Qt::ControlModifier, mods == Qt::ShiftModifier);
    if (action.shuffle) {
        if (List1->count() == 0) {
            return;
        }
        // The marks are stored before the rows get their new sort keys.
        hidePopup();
        askSaveQuestion();
        savecheck();
        if (List1->currentRow() < 0) {
            return;
        }
        core_.words().shuffle(List1->count());
    }
    sortView(action);
}

void Form1::displayModeClicked() {
    if (listguard) {
        return;
    }
    askSaveQuestion();
    listguard = true;
    savecheck();
    listword();
    listguard = false;
    hidePopup();
}

void Form1::listKeyReleased(int key) {
    // Delete stores the marks and then removes the current row. After any key, the current row is
    // shown again and the pop-up is reset.
    if (key == Qt::Key_Delete) {
        savecheck();
        delrecord();
    }
    if (List1->count() > 0) {
        listClick();
    }
    hidePopup();
    popupindex = -1;
    if (key == Qt::Key_Left || key == Qt::Key_Up || key == Qt::Key_Right || key == Qt::Key_Down) {
        keyboardPopup(key);
    }
}

// After the key release the current row has already moved, so the pop-up shows the neighbouring
// row. For Up/Left that is the row below. At row 0 the first press still shows row 1 and sets
// toppressed, and the second press shows row 0 itself. Down/Right works the same way at the last
// row.
void Form1::keyboardPopup(int key) {
    const int current = List1->currentRow();
    const int last = List1->count() - 1;
    const int top = List1->indexAt(QPoint(2, 2)).row();
    // When the current row is the top visible row, the list scrolls up by one. This happens even
    // when the pop-up is off.
    if (current > 0 && current == top) {
        List1->verticalScrollBar()->setValue(List1->verticalScrollBar()->value() - 1);
    }
    if (!Check9->isChecked()) {
        return;
    }
    // When the current row is the last visible row, the list scrolls down by one.
    if (current < last && current == top + kVisibleLines - 1) {
        List1->verticalScrollBar()->setValue(List1->verticalScrollBar()->value() + 1);
    }
    keyboardpopup = true;
    int target = current;
    if (key == Qt::Key_Left || key == Qt::Key_Up) {
        bottompressed = false;
        target = current < last ? current + 1 : current;
        if (current == 0) {
            if (toppressed) {
                target = 0;
            } else {
                toppressed = true;
            }
        }
    } else {
        toppressed = false;
        target = current > 0 ? current - 1 : current;
        if (current == last) {
            if (bottompressed) {
                target = last;
            } else {
                bottompressed = true;
            }
        }
    }
    // With the ArrowKey setting off, the pop-up shows the current row itself.
    if (!core_.settings().ArrowKey) {
        target = current;
    }
    showPopup(target, Check10->isChecked());
}

void Form1::listMouseMoved(const QPoint& pos) {
    if (loadopen) {
        return;
    }
    // The hint appears once per pass: listClick sets tipsshown, and a mouse move over the form
    // clears it. It is placed 233 pixels right of and 6 pixels above the list.
    if (!tipsshown) {
        Frame3->move(List1->x() + 3500 / kTwips, List1->y() - 100 / kTwips);
        Frame3->show();
        Frame3->raise();
        Timer2->start();
        tipsshown = true;
    }
    // There is no pop-up while a mouse button is held, with pop-ups off, or with an empty list.
    if (!Check9->isChecked() || List1->count() == 0 ||
        QGuiApplication::mouseButtons() != Qt::NoButton) {
        return;
    }
    const QModelIndex index = List1->indexAt(pos);
    const int line = index.isValid() ? index.row() : -1;
    hoverindex = line;
    if (line < 0) {
        return;
    }
    const QString text = List1->item(line)->text();
    const QFontMetrics metrics(List1->font());
    // The tooltip is set only when the row's text is wider than the viewport. It shows the text
    // after the first double space.
    const int wide = metrics.horizontalAdvance(text) > List1->viewport()->width();
    List1->setToolTip(wide ? text.mid(text.indexOf(QLatin1String("  ")) + 2) : QString());
    // After a keyboard pop-up, mouse pop-ups wait until the mouse moves over the form or Frame1,
    // or a row is clicked.
    if (line != popupindex && !keyboardpopup) {
        hidePopup();
        showPopup(line, true);
        popupindex = line;
    }
}

void Form1::showPopup(int line, bool fade) {
    if (line < 0 || line >= List1->count()) {
        return;
    }
    const QString lineText = List1->item(line)->text();
    const auto row = core_.words().record(lineNumber(lineText));
    // Display mode 1 shows the meaning, and every other mode shows the word. A missing record
    // gives an empty pop-up.
    const QString text = row ? (dispMode() == 1 ? row->mean : row->word) : QString();
    fadelevel = 255;
    const QFontMetrics metrics(font());
    const int textWidth = metrics.horizontalAdvance(text);
    Label11->setText(text);
    // Width is 1.3 × text width plus 6 pixels; the frame below gets plus 8.
    Label11->setGeometry(0, 0, static_cast<int>(1.3 * textWidth) + 100 / kTwips, 20);
    const int top = List1->indexAt(QPoint(2, 2)).row();
    // The row offset from the top visible row is multiplied by the estimated row height. With
    // height 318 and a row 5 below the top: 5 × 315 / 23 = 68, then 8 + 68 + 1 = 77.
    const int y = List1->y() +
                  (line - qMax(top, 0)) * (List1->height() - 50 / kTwips) / kVisibleLines +
                  25 / kTwips;
    // x is 1.4 × (list x + row text width), capped at 3720 / 15 = 248.
    const int x =
        qMin(static_cast<int>(
                 1.4 * (List1->x() + QFontMetrics(List1->font()).horizontalAdvance(lineText))),
             3720 / kTwips);
    Frame8->setGeometry(x, y, static_cast<int>(1.3 * textWidth) + 120 / kTwips, 20);
    if (fade) {
        fadeticks = 0;
        // The fade starts with yellow text on the yellow frame, and popupFadeTick darkens it step
        // by step.
        Label11->setStyleSheet("color: rgb(255,255,0);");
        Timer3->start();
    } else {
        Label11->setStyleSheet("color: black;");
    }
    Frame8->show();
    Frame8->raise();
}

void Form1::hidePopup() {
    Frame8->hide();
    Timer3->stop();
}

void Form1::popupFadeTick() {
    if (!Check10->isChecked()) {
        Timer3->stop();
        Label11->setStyleSheet("color: black;");
        return;
    }
    // Each tick is 20 ms, so 50 × Delaytime ticks wait Delaytime seconds before fading starts.
    if (fadeticks < 50 * core_.settings().Delaytime) {
        ++fadeticks;
        return;
    }
    Label11->setStyleSheet(QString("color: rgb(%1,%1,0);").arg(qMax(fadelevel, 0)));
    // Going from 255 down by 5 takes 51 ticks, about one second, and the last colour shown is
    // rgb(5,5,0). The level is then reset to 255 for the next pop-up.
    fadelevel -= 5;
    if (fadelevel <= 0) {
        Timer3->stop();
        fadelevel = 255;
    }
}

void Form1::popupHideTick() {
    // Hiding is put off while a fade is still running; the next Timer4 tick tries again.
    if (Timer3->isActive()) {
        return;
    }
    Timer4->stop();
    hidePopup();
    popupindex = -1;
}

void Form1::mouseMoveEvent(QMouseEvent* event) {
    // A mouse move over the form starts the 5 s hide timer for a visible pop-up. It also clears
    // the keyboard pop-up lock and the shown-hint flag.
    if (Frame8->isVisible() && !Timer4->isActive()) {
        Timer4->start();
    }
    keyboardpopup = false;
    tipsshown = false;
    Frame3->hide();
    QWidget::mouseMoveEvent(event);
}

bool Form1::eventFilter(QObject* watched, QEvent* event) {
    // A double-click on a voice box is consumed here, so the box never receives it. Every other
    // event is passed on to the watched widget.
    if (event->type() == QEvent::MouseButtonDblClick) {
        for (QLineEdit* box : {Text4, Text5, Text12, Text6}) {
            if (watched == box) {
                pickVoiceFile(box);
                return true;
            }
        }
    }
    if (watched == List1 && event->type() == QEvent::KeyRelease) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Auto-repeat releases are skipped, so holding an arrow key runs the handler only on the
        // final release.
        if (!key->isAutoRepeat()) {
            listKeyReleased(key->key());
        }
    } else if (watched == List1->viewport() && event->type() == QEvent::MouseMove) {
        listMouseMoved(static_cast<QMouseEvent*>(event)->position().toPoint());
    } else if (watched == Frame3 && event->type() == QEvent::Enter) {
        Frame3->hide();
    } else if (watched == Frame1 && event->type() == QEvent::MouseMove) {
        keyboardpopup = false;
    } else if (watched == Frame8 && event->type() == QEvent::MouseButtonRelease) {
        if (hoverindex >= 0 && hoverindex < List1->count()) {
            // Clicking the pop-up makes the hovered row current. Select adds it to the marks
            // rather than replacing them.
            List1->setCurrentRow(hoverindex, QItemSelectionModel::Select);
            List1->setFocus();
        }
    }
    return QWidget::eventFilter(watched, event);
}
