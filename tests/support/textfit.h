#pragma once

#include <QList>
#include <QString>
#include <ostream>

class QWidget;

// A control whose text the user cannot read whole: the text needs more room
// (pixels, in the control's own font and style) than the control gives it.
struct TextMisfit {
    QString control; // object names from the window down, e.g. "Form6/Frame1/Combo1"
    QString text;    // the text that does not fit (one line, one item)
    QString measure; // "width", "height", "popup width"; "points": a font too small to read
    int needed = 0;
    int given = 0;
};

// Every visible control of the window whose text does not fit: captions of
// labels, buttons, check boxes, option buttons and frames; the text of line
// boxes; the current text of combo boxes and each of their items in the
// opened list; the lines of multi-line boxes (their width where they do not
// wrap; the first lines cut at the bottom edge); and no font below 8 points.
// Item views (lists, tables) scroll and are left out. A control that shows a
// shortened text ("…") passes when its tooltip holds the whole text.
QList<TextMisfit> textMisfits(QWidget* window);

void PrintTo(const TextMisfit& misfit, std::ostream* os);
