#include "platform/widgets/textfit.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QStylePainter>
#include <QTextDocument>
#include <QTextEdit>
#include <functional>

namespace textfit {

namespace {

const char* const kOwnTip = "textfit.ownTip";

// Sets the control's font smaller, half a point at a time, until fits()
// holds or the font reaches the smallest size. False when it still does not fit.
bool shrinkUntil(QWidget* w, const std::function<bool()>& fits) {
    if (fits()) {
        return true;
    }
    QFont font = w->font();
    if (font.pointSizeF() <= 0) {
        return false;
    }
    for (double size = font.pointSizeF() - 0.5; size >= kSmallestPoints; size -= 0.5) {
        font.setPointSizeF(size);
        w->setFont(font);
        if (fits()) {
            return true;
        }
    }
    return false;
}

// A layout gives its controls the room their texts ask for.
bool placedByLayout(const QWidget* w) {
    const QWidget* parent = w->parentWidget();
    return parent && parent->layout();
}

// The tooltip the control had before a cut value was added to it.
QString ownTip(const QWidget* w) {
    const QVariant tip = w->property(kOwnTip);
    return tip.isValid() ? tip.toString() : w->toolTip();
}

// The whole value in the tooltip (under the control's own tip) while it is cut.
void tipWhenCut(QWidget* w, const QString& value, bool cut) {
    const QString own = ownTip(w);
    w->setProperty(kOwnTip, own);
    if (!cut || value.isEmpty()) {
        w->setToolTip(own);
    } else {
        w->setToolTip(own.isEmpty() || own == value ? value : own + QLatin1Char('\n') + value);
    }
}

int textWidth(const QWidget* w, const QString& text) {
    return w->fontMetrics().size(Qt::TextShowMnemonic, text).width();
}

// The shown controls beside the widget in its row (they cover its middle
// height) that begin right of its left edge, in the widget's coordinates.
QList<QRect> neighbours(const QWidget* w) {
    QList<QRect> found;
    const QRect own = w->geometry();
    for (const QObject* o : w->parentWidget()->children()) {
        const auto* s = qobject_cast<const QWidget*>(o);
        if (!s || s == w || s->isWindow() || s->isHidden()) {
            continue;
        }
        const QRect other = s->geometry();
        if (other.top() <= own.center().y() && own.center().y() <= other.bottom() &&
            other.left() > own.left() && other.left() <= own.right()) {
            found.append(other.translated(-own.left(), -own.top()));
        }
    }
    return found;
}

// A caption ends 2 pixels before the next control of its row.
int roomToNeighbour(const QWidget* w) {
    int right = w->width();
    for (const QRect& other : neighbours(w)) {
        right = qMin(right, other.left() - 2);
    }
    return right;
}

// --- labels

QRect labelRoom(const QLabel* l) {
    int indent = l->indent();
    if (indent < 0) {
        indent = l->frameWidth() > 0 ? l->fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2 : 0;
    }
    return l->contentsRect().adjusted(l->margin() + indent, l->margin(), -l->margin(),
                                      -l->margin());
}

int lineStart(const QLabel* l, int textWidth) {
    const QRect room = labelRoom(l);
    if (l->alignment() & Qt::AlignHCenter) {
        return room.left() + (room.width() - textWidth) / 2;
    }
    if (l->alignment() & Qt::AlignRight) {
        return room.right() + 1 - textWidth;
    }
    return room.left();
}

// Where the line must end so that no neighbour lies over one of its
// characters (a neighbour may lie over its blanks); -1 when none does.
int coveredFrom(const QLabel* l, const QString& line) {
    const QFontMetrics fm = l->fontMetrics();
    const int x = lineStart(l, fm.horizontalAdvance(line));
    for (const QRect& other : neighbours(l)) {
        for (int i = 0; i < line.size(); ++i) {
            const int start = x + fm.horizontalAdvance(line.left(i));
            const int end = x + fm.horizontalAdvance(line.left(i + 1));
            if (!line.at(i).isSpace() && end > other.left() - 2 && start < other.right() + 2) {
                return other.left() - 2;
            }
        }
    }
    return -1;
}

bool labelFits(const QLabel* l) {
    if (l->wordWrap()) {
        return l->heightForWidth(l->width()) <= l->height();
    }
    const QFontMetrics fm = l->fontMetrics();
    const QStringList lines = l->text().split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        if (fm.horizontalAdvance(line) > labelRoom(l).width() || coveredFrom(l, line) >= 0) {
            return false;
        }
    }
    return true;
}

void fitLabel(QLabel* l) {
    if (l->text().isEmpty() || Qt::mightBeRichText(l->text()) ||
        shrinkUntil(l, [l] { return labelFits(l); }) || l->wordWrap() ||
        l->text().contains(QLatin1Char('\n'))) {
        return;
    }
    const QString whole = l->text();
    const int covered = coveredFrom(l, whole);
    const int room = covered >= 0 ? covered - lineStart(l, 0) : labelRoom(l).width();
    l->setText(l->fontMetrics().elidedText(whole, Qt::ElideRight, room));
    tipWhenCut(l, whole, true);
}

// --- buttons

int pushButtonRoom(const QPushButton* b) {
    QStyleOptionButton opt;
    opt.initFrom(b);
    opt.text = b->text();
    if (b->isDefault()) {
        opt.features |= QStyleOptionButton::DefaultButton;
    }
    if (b->autoDefault()) {
        opt.features |= QStyleOptionButton::AutoDefaultButton;
    }
    return b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b).width();
}

void fitPushButton(QPushButton* b) {
    if (b->text().isEmpty()) {
        return;
    }
    shrinkUntil(b, [b] {
        const int icon = b->icon().isNull() ? 0 : b->iconSize().width() + 4;
        return textWidth(b, b->text()) + icon <= pushButtonRoom(b);
    });
}

// Check boxes and option buttons: indicator, spacing and caption.
void fitIndicatorButton(QAbstractButton* b) {
    if (!b->text().isEmpty()) {
        shrinkUntil(b, [b] { return b->sizeHint().width() <= roomToNeighbour(b); });
    }
}

// A frame's font would pass to its controls: a title that cannot fit is shortened.
void fitGroupBox(QGroupBox* g) {
    const QString whole = g->title();
    if (whole.isEmpty()) {
        return;
    }
    QStyleOptionGroupBox opt;
    opt.initFrom(g);
    opt.text = whole;
    opt.lineWidth = 1;
    opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    const QRect label =
        g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g);
    const int room = g->width() - 2 * qMax(0, label.left());
    if (textWidth(g, whole) > room) {
        g->setTitle(g->fontMetrics().elidedText(whole, Qt::ElideRight, room));
        tipWhenCut(g, whole, true);
    }
}

// --- boxes

// The box keeps 2 pixels beside its text and 1 above and below it.
QRect lineEditRoom(const QLineEdit* e) {
    QStyleOptionFrame opt;
    opt.initFrom(e);
    opt.lineWidth =
        e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e) : 0;
    const QRect r = e->style()->subElementRect(QStyle::SE_LineEditContents, &opt, e);
    return r.marginsRemoved(e->textMargins()).adjusted(2, 1, -2, -1);
}

// A line box keeps its font and its value; the value is in the tooltip while
// the box cannot show it whole (as its text or its width changes).
class CutValueTip : public QObject {
  public:
    CutValueTip(QLineEdit* box, bool placed) : QObject(box), box_(box) {
        // The font is set smaller only when its lines are too high for a box
        // of fixed size (a layout makes the box as high as its font).
        if (placed) {
            shrinkUntil(
                box, [box] { return box->fontMetrics().height() <= lineEditRoom(box).height(); });
        }
        follow();
        connect(box, &QLineEdit::textChanged, this, &CutValueTip::follow);
        box->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Resize || event->type() == QEvent::FontChange) {
            follow();
        }
        return false;
    }

  private:
    void follow() {
        const QString text = box_->echoMode() == QLineEdit::Normal ? box_->text() : QString();
        tipWhenCut(box_, text, textWidth(box_, text) > lineEditRoom(box_).width());
    }
    QLineEdit* box_;
};

int comboRoom(const QComboBox* c) {
    QStyleOptionComboBox opt;
    opt.initFrom(c);
    opt.editable = c->isEditable();
    opt.frame = c->hasFrame();
    opt.subControls = QStyle::SC_All;
    const QRect field =
        c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c);
    return field.width() - (c->isEditable() ? 4 : 2);
}

int widestItem(const QComboBox* c) {
    int widest = 0;
    for (int i = 0; i < c->count(); ++i) {
        widest = qMax(widest, textWidth(c, c->itemText(i)));
    }
    return widest;
}

// Draws the current text of a list that is too narrow for it shortened with "…".
class ShortenedCurrentText : public QObject {
  public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* c = static_cast<QComboBox*>(watched);
        if (event->type() != QEvent::Paint || c->isEditable()) {
            return false;
        }
        QStylePainter painter(c);
        QStyleOptionComboBox opt;
        opt.initFrom(c);
        opt.editable = false;
        opt.frame = c->hasFrame();
        opt.subControls = QStyle::SC_All;
        opt.currentText =
            c->fontMetrics().elidedText(c->currentText(), Qt::ElideRight, comboRoom(c));
        opt.currentIcon = c->itemIcon(c->currentIndex());
        opt.iconSize = c->iconSize();
        if (c->hasFocus()) {
            opt.state |= QStyle::State_Selected | QStyle::State_HasFocus;
        }
        painter.drawComplexControl(QStyle::CC_ComboBox, opt);
        painter.drawControl(QStyle::CE_ComboBoxLabel, opt);
        return true;
    }
};

// A list box takes a smaller font until its longest entry fits; an entry that
// still does not is shortened in the box and whole in the tooltip and the list.
void fitComboBox(QComboBox* c) {
    shrinkUntil(c, [c] { return widestItem(c) <= comboRoom(c); });
    const auto follow = [c] {
        tipWhenCut(c, c->currentText(), textWidth(c, c->currentText()) > comboRoom(c));
    };
    follow();
    QObject::connect(c, &QComboBox::currentTextChanged, c, follow);
    if (!c->isEditable() && widestItem(c) > comboRoom(c)) {
        c->installEventFilter(new ShortenedCurrentText(c));
    }
    // The opened list is as wide as its longest entry asks.
    QAbstractItemView* view = c->view();
    int widest = 0;
    for (int i = 0; i < c->count(); ++i) {
        const QModelIndex index = c->model()->index(i, c->modelColumn(), c->rootModelIndex());
        widest = qMax(widest, view->sizeHintForIndex(index).width());
    }
    int frame = 2 * view->frameWidth();
    if (c->count() > c->maxVisibleItems()) {
        frame += view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view);
    }
    view->setMinimumWidth(qMax(view->minimumWidth(), widest + frame));
}

// The height of a line of mixed Latin and Chinese text in the box's font.
qreal mixedLineHeight(const QFont& font) {
    QTextDocument probe;
    probe.setDefaultFont(font);
    probe.setDocumentMargin(0);
    probe.setPlainText(QStringLiteral("Ag\u8bcd"));
    return probe.size().height();
}

// A multi-line box shows at least two lines, and whole lines: its height
// ends where a line ends.
void fitTextEdit(QTextEdit* t) {
    const qreal margin = t->document()->documentMargin();
    const int frame = 2 * t->frameWidth();
    shrinkUntil(t, [&] { return margin + 2 * mixedLineHeight(t->font()) <= t->height() - frame; });
    const qreal line = mixedLineHeight(t->font());
    const qreal room = t->height() - frame - margin;
    const int lines = qMax(1, static_cast<int>(room / line));
    const int extra = static_cast<int>(room - lines * line);
    if (extra > 0) {
        t->resize(t->width(), t->height() - extra);
    }
}

void fitPlainTextEdit(QPlainTextEdit* t) {
    const qreal margin = t->document()->documentMargin();
    const int frame = 2 * t->frameWidth();
    shrinkUntil(
        t, [&] { return 2 * margin + 2 * t->fontMetrics().lineSpacing() <= t->height() - frame; });
}

// Parts of compound controls belong to their control.
bool insideCompound(const QWidget* w, const QWidget* window) {
    for (const QWidget* at = w->parentWidget(); at && at != window; at = at->parentWidget()) {
        if (qobject_cast<const QComboBox*>(at) || qobject_cast<const QAbstractScrollArea*>(at)) {
            return true;
        }
    }
    return false;
}

} // namespace

void fitTexts(QWidget* window) {
    // The geometry of the frames' contents is known once the window is polished.
    window->ensurePolished();
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (insideCompound(w, window)) {
            continue;
        }
        w->ensurePolished();
        if (placedByLayout(w) && !qobject_cast<QLineEdit*>(w)) {
            continue;
        }
        if (auto* l = qobject_cast<QLabel*>(w)) {
            fitLabel(l);
        } else if (auto* b = qobject_cast<QPushButton*>(w)) {
            fitPushButton(b);
        } else if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
            fitIndicatorButton(static_cast<QAbstractButton*>(w));
        } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
            fitGroupBox(g);
        } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
            new CutValueTip(e, !placedByLayout(e));
        } else if (auto* c = qobject_cast<QComboBox*>(w)) {
            fitComboBox(c);
        } else if (auto* t = qobject_cast<QTextEdit*>(w)) {
            fitTextEdit(t);
        } else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
            fitPlainTextEdit(p);
        }
    }
}

} // namespace textfit
