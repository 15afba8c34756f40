/*
 * Finds text that does not fit its control in a window. Checker visits every descendant visible to
 * the window that is not part of a compound control, and flags fonts under 8 points. It then
 * measures the text of each label, button, group box, line edit, combo box and text box against
 * the room the style gives it. Each shortfall becomes a TextMisfit with the control's object path,
 * the text, the measure and the needed and given pixels, unless the tooltip shows the whole text.
 */
#include "tests/support/textfit.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QtMath>

namespace {

// Object names from the window down; an unnamed widget by its class.
QString path(const QWidget* window, const QWidget* w) {
    // Walking up from the widget and prepending puts the window's name first; the window always
    // contributes its object name, even an empty one.
    QStringList names;
    for (const QWidget* at = w; at && at != window; at = at->parentWidget()) {
        names.prepend(at->objectName().isEmpty()
                          ? QString::fromLatin1(at->metaObject()->className())
                          : at->objectName());
    }
    names.prepend(window->objectName());
    return names.join(QLatin1Char('/'));
}

// A caption shortened with "…" passes when its whole text is in the tooltip;
// so does a value that its box scrolls or shortens.
bool wholeInTip(const QWidget* w, const QString& shown, bool value) {
    if (w->toolTip().isEmpty()) {
        return false;
    }
    // Value text passes when one tooltip line equals it exactly; a caption passes when it holds
    // "…" and the tooltip contains the text before it.
    if (value && w->toolTip().split(QLatin1Char('\n')).contains(shown)) {
        return true;
    }
    return shown.contains(QChar(0x2026)) &&
           w->toolTip().contains(shown.section(QChar(0x2026), 0, 0));
}

// The shown controls beside the widget in its row (they cover its middle
// height) that begin right of its left edge.
QList<QRect> neighbours(const QWidget* window, const QWidget* w) {
    QList<QRect> found;
    const QRect own = w->geometry();
    // Only siblings under the same parent are compared, since geometries are in parent
    // coordinates.
    for (const QObject* o : w->parentWidget()->children()) {
        const auto* s = qobject_cast<const QWidget*>(o);
        if (!s || s == w || s->isWindow() || !s->isVisibleTo(window)) {
            continue;
        }
        const QRect other = s->geometry();
        // A sibling counts when its vertical span covers w's middle row and its left edge lies
        // past w's left but within w. The rect is moved into w's coordinates, so a sibling at x 80
        // beside w at x 10 appears at 70.
        if (other.top() <= own.center().y() && own.center().y() <= other.bottom() &&
            other.left() > own.left() && other.left() <= own.right()) {
            found.append(other.translated(-own.left(), -own.top()));
        }
    }
    return found;
}

// Where a caption must end: 2 pixels before the next control of its row.
int roomToNeighbour(const QWidget* window, const QWidget* w) {
    int right = w->width();
    for (const QRect& other : neighbours(window, w)) {
        // With that neighbour at 70 a caption may reach 68; without neighbours the room is the
        // whole width.
        right = qMin(right, other.left() - 2);
    }
    return right;
}

class Checker {
  public:
    explicit Checker(QWidget* window) : window_(window) {}

    QList<TextMisfit> run() {
        // findChildren returns all descendants, not just direct children. isVisibleTo asks whether
        // the widget would show with the window, so a window not yet shown can be checked.
        for (QWidget* w : window_->findChildren<QWidget*>()) {
            if (!w->isVisibleTo(window_) || insideCompound(w)) {
                continue;
            }
            check(w);
        }
        return misfits_;
    }

  private:
    // Parts of compound controls (the box of an editable combo, a scroll
    // area's bars, a list's editors) belong to their control.
    bool insideCompound(const QWidget* w) const {
        for (const QWidget* at = w->parentWidget(); at && at != window_; at = at->parentWidget()) {
            if (qobject_cast<const QComboBox*>(at) || qobject_cast<const QAbstractItemView*>(at) ||
                qobject_cast<const QTabBar*>(at) || qobject_cast<const QTextEdit*>(at) ||
                qobject_cast<const QPlainTextEdit*>(at)) {
                return true;
            }
        }
        return false;
    }

    void add(const QWidget* w, const QString& text, const char* measure, int needed, int given,
             bool value = false) {
        // A shortfall is recorded only when no tooltip shows the whole text.
        if (needed > given && !wholeInTip(w, text, value)) {
            misfits_.append({path(window_, w), text, QString::fromLatin1(measure), needed, given});
        }
    }

    void check(QWidget* w) {
        // Below 8 points a text is no longer readable, whatever its room.
        const double points = w->font().pointSizeF();
        const bool texty = qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w) ||
                           qobject_cast<QGroupBox*>(w) || qobject_cast<QLineEdit*>(w) ||
                           qobject_cast<QComboBox*>(w) || qobject_cast<QTextEdit*>(w) ||
                           qobject_cast<QPlainTextEdit*>(w);
        if (texty && points > 0 && points < 8) {
            QString text = w->property("text").toString();
            if (auto* g = qobject_cast<QGroupBox*>(w)) {
                text = g->title();
            } else if (auto* c = qobject_cast<QComboBox*>(w)) {
                text = c->currentText();
            }
            misfits_.append({path(window_, w), text, QStringLiteral("points"), 8, qFloor(points)});
        }
        // Each widget is measured only by the first branch whose type it matches.
        if (auto* l = qobject_cast<QLabel*>(w)) {
            label(l);
        } else if (auto* c = qobject_cast<QCheckBox*>(w)) {
            indicatorButton(c);
        } else if (auto* r = qobject_cast<QRadioButton*>(w)) {
            indicatorButton(r);
        } else if (auto* b = qobject_cast<QPushButton*>(w)) {
            pushButton(b);
        } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
            groupBox(g);
        } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
            lineEdit(e);
        } else if (auto* cb = qobject_cast<QComboBox*>(w)) {
            comboBox(cb);
        } else if (auto* t = qobject_cast<QTextEdit*>(w)) {
            textBox(t, t->document(), t->lineWrapMode() == QTextEdit::NoWrap);
        } else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
            textBox(p, p->document(), p->lineWrapMode() == QPlainTextEdit::NoWrap);
        }
    }

    void label(QLabel* l) {
        // Rich text is skipped because its shown width differs from that of the raw markup;
        // AutoText counts as rich when Qt::mightBeRichText says so.
        if (l->text().isEmpty() || l->textFormat() == Qt::RichText ||
            (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(l->text()))) {
            return;
        }
        const QFontMetrics fm(l->font());
        const QRect room =
            l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
        int indent = l->indent();
        // A negative indent means the automatic one: half the width of "x" when the label has a
        // frame, otherwise none.
        if (indent < 0) {
            indent = l->frameWidth() > 0 ? fm.horizontalAdvance(QLatin1Char('x')) / 2 : 0;
        }
        if (l->wordWrap()) {
            // Wrapped labels are judged only by height: the height needed at the current width
            // against the actual height.
            add(l, l->text(), "height", l->heightForWidth(l->width()), l->height());
            return;
        }
        const QStringList lines = l->text().split(QLatin1Char('\n'));
        const int width = room.width() - indent;
        for (const QString& line : lines) {
            const int textWidth = fm.horizontalAdvance(line);
            add(l, line, "width", textWidth, width);
            int x = room.left() + indent;
            // Centred lines start half the spare width in and right-aligned ones all of it, so
            // covered() tests characters where they are drawn.
            if (l->alignment() & Qt::AlignHCenter) {
                x += (width - textWidth) / 2;
            } else if (l->alignment() & Qt::AlignRight) {
                x += width - textWidth;
            }
            covered(l, line, x, fm);
        }
        // The needed height is one line height plus one line spacing per further line; three lines
        // with height 16 and spacing 18 need 52.
        add(l, l->text(), "height", fm.height() + (lines.size() - 1) * fm.lineSpacing(),
            room.height());
    }

    // A control beside the label may lie over its blanks, not over a
    // character: each character ends 2 pixels before it.
    void covered(QLabel* l, const QString& line, int x, const QFontMetrics& fm) {
        for (const QRect& other : neighbours(window_, l)) {
            for (int i = 0; i < line.size(); ++i) {
                // Character i runs from the advance of its prefix to that of the prefix one
                // longer. The first non-space character within 2 pixels of any neighbour is
                // reported, and the method returns there.
                const int start = x + fm.horizontalAdvance(line.left(i));
                const int end = x + fm.horizontalAdvance(line.left(i + 1));
                if (!line.at(i).isSpace() && end > other.left() - 2 && start < other.right() + 2) {
                    add(l, line, "width", end, other.left() - 2);
                    return;
                }
            }
        }
    }

    // Check boxes and option buttons: indicator, spacing and caption.
    void indicatorButton(QAbstractButton* b) {
        if (b->text().isEmpty()) {
            return;
        }
        // The size hint covers indicator, spacing and caption, and it must end before the next
        // control of the row.
        add(b, b->text(), "width", b->sizeHint().width(), roomToNeighbour(window_, b));
        add(b, b->text(), "height", QFontMetrics(b->font()).height(), b->height());
    }

    // The caption is drawn inside the button's contents, within its frame.
    void pushButton(QPushButton* b) {
        if (b->text().isEmpty()) {
            return;
        }
        // The option copies the button's state and features so the style returns the same contents
        // rectangle it draws into.
        QStyleOptionButton opt;
        opt.initFrom(b);
        opt.text = b->text();
        opt.icon = b->icon();
        opt.iconSize = b->iconSize();
        opt.features =
            b->isDefault() ? QStyleOptionButton::DefaultButton : QStyleOptionButton::None;
        if (b->autoDefault()) {
            opt.features |= QStyleOptionButton::AutoDefaultButton;
        }
        if (b->isFlat()) {
            opt.features |= QStyleOptionButton::Flat;
        }
        const QRect contents = b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b);
        const QFontMetrics fm(b->font());
        // TextShowMnemonic measures the caption with its "&" markers removed, as drawn; an icon
        // adds its width plus 4 pixels.
        int needed = fm.size(Qt::TextShowMnemonic, b->text()).width();
        if (!b->icon().isNull()) {
            needed += b->iconSize().width() + 4;
        }
        add(b, b->text(), "width", needed, contents.width());
        add(b, b->text(), "height", fm.height(), contents.height());
    }

    // The title runs from the label's place to the right edge, keeping the
    // same room at its end.
    void groupBox(QGroupBox* g) {
        if (g->title().isEmpty()) {
            return;
        }
        QStyleOptionGroupBox opt;
        opt.initFrom(g);
        opt.text = g->title();
        opt.lineWidth = 1;
        opt.midLineWidth = 0;
        opt.textAlignment = g->alignment();
        opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        if (g->isCheckable()) {
            opt.subControls |= QStyle::SC_GroupBoxCheckBox;
        }
        if (!g->isFlat()) {
            opt.features = QStyleOptionFrame::None;
        }
        const QRect label =
            g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g);
        const QFontMetrics fm(g->font());
        const int textWidth = fm.size(Qt::TextShowMnemonic, g->title()).width();
        // The title is centred in the label rectangle, and the needed width adds the label's left
        // offset again as the right margin. With the label at 8 and exactly as wide as a 100-pixel
        // title, the box needs 116.
        const int start = label.left() + (label.width() - textWidth) / 2;
        add(g, g->title(), "width", start + textWidth + qMax(0, label.left()), g->width());
    }

    void lineEdit(QLineEdit* e) {
        // Non-normal echo modes give no text to measure, so such an edit is checked by its
        // placeholder. Only real text may pass through a matching tooltip line, since the value
        // flag is set only for it.
        const QString text = e->echoMode() == QLineEdit::Normal ? e->displayText() : QString();
        const QString shown = text.isEmpty() ? e->placeholderText() : text;
        if (shown.isEmpty()) {
            return;
        }
        QStyleOptionFrame opt;
        opt.initFrom(e);
        opt.lineWidth =
            e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e) : 0;
        opt.midLineWidth = 0;
        opt.state |= QStyle::State_Sunken;
        if (e->isReadOnly()) {
            opt.state |= QStyle::State_ReadOnly;
        }
        opt.features = QStyleOptionFrame::None;
        QRect room = e->style()->subElementRect(QStyle::SE_LineEditContents, &opt, e);
        room = room.marginsRemoved(e->textMargins());
        // The box keeps 2 pixels beside the text and 1 above and below it.
        const QFontMetrics fm(e->font());
        // The room shrinks by 4 in width and 2 in height for the margins noted above.
        add(e, shown, "width", fm.horizontalAdvance(shown), room.width() - 4, !text.isEmpty());
        add(e, shown, "height", fm.height(), room.height() - 2);
    }

    void comboBox(QComboBox* c) {
        QStyleOptionComboBox opt;
        opt.initFrom(c);
        opt.editable = c->isEditable();
        opt.frame = c->hasFrame();
        opt.subControls = QStyle::SC_All;
        opt.currentText = c->currentText();
        opt.currentIcon = c->itemIcon(c->currentIndex());
        opt.iconSize = c->iconSize();
        const QRect field =
            c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c);
        const QFontMetrics fm(c->font());
        int needed = fm.horizontalAdvance(c->currentText());
        if (!opt.currentIcon.isNull()) {
            needed += c->iconSize().width() + 4;
        }
        // The text of the box keeps 2 pixels at each side (editable: its line box's margins).
        const QString shown = c->currentText();
        if (!shown.isEmpty()) {
            // An editable box loses 4 pixels of its edit field and a plain one 2; the current text
            // counts as a value for the tooltip rule.
            add(c, shown, "width", needed, field.width() - (c->isEditable() ? 4 : 2), true);
            add(c, shown, "height", fm.height(), field.height());
        }
        items(c);
    }

    // Every item in the opened list, as wide as the list makes it.
    void items(QComboBox* c) {
        // Only a visible combo with items is opened. The popup gives the view its real width, each
        // item's size hint is compared with that width, and the popup is closed again.
        if (c->count() == 0 || !c->isVisible()) {
            return;
        }
        c->showPopup();
        QAbstractItemView* view = c->view();
        int room = view->viewport()->width();
        for (int i = 0; i < c->count(); ++i) {
            const QModelIndex index = c->model()->index(i, c->modelColumn(), c->rootModelIndex());
            add(c, c->itemText(i), "popup width", view->sizeHintForIndex(index).width(), room);
        }
        c->hidePopup();
    }

    // Lines that do not wrap must fit the width; and the lines at the top of
    // the box are shown whole, none cut by the bottom edge.
    void textBox(QAbstractScrollArea* box, QTextDocument* doc, bool noWrap) {
        const bool plain = qobject_cast<QPlainTextEdit*>(box) != nullptr;
        const qreal margin = doc->documentMargin();
        const QRect view = box->viewport()->rect();
        const qreal bottom = view.height();
        const QFontMetrics fm(box->font());
        qreal top = margin;
        for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
            const QTextLayout* layout = block.layout();
            if (noWrap) {
                add(box, block.text(), "width", fm.horizontalAdvance(block.text()),
                    view.width() - qRound(2 * margin));
            }
            // A block without a layout is skipped and adds nothing to the running top.
            if (!layout) {
                continue;
            }
            // For a QPlainTextEdit the block top is the running sum of the earlier blocks'
            // heights, starting at the document margin. For a QTextEdit the layout's own position
            // is used.
            const qreal blockTop = plain ? top : layout->position().y();
            for (int i = 0; i < layout->lineCount(); ++i) {
                const QTextLine line = layout->lineAt(i);
                const qreal lineTop = blockTop + line.y();
                const qreal lineBottom = lineTop + line.height();
                // A line that starts above the viewport's bottom but ends more than 1 pixel below
                // it is cut; lines wholly below are not judged.
                if (lineTop < bottom && lineBottom > bottom + 1) {
                    add(box, block.text().mid(line.textStart(), line.textLength()), "height",
                        qCeil(lineBottom), qFloor(bottom));
                }
            }
            top += layout->boundingRect().height();
        }
    }

    QWidget* window_;
    QList<TextMisfit> misfits_;
};

} // namespace

QList<TextMisfit> textMisfits(QWidget* window) {
    // Each call builds a fresh Checker, so findings never carry over between windows.
    return Checker(window).run();
}

// The output takes the form: path "text": width needed 120, given 100.
void PrintTo(const TextMisfit& m, std::ostream* os) {
    *os << m.control.toStdString() << " \"" << m.text.toStdString()
        << "\": " << m.measure.toStdString() << " needed " << m.needed << ", given " << m.given;
}
