#pragma once

class QWidget;

// Captions and values that fit their controls. The windows keep the sizes
// and places of their design, but fonts on this system are wider than the
// ones the design was made with: a caption that would be cut is set a little
// smaller (never below kSmallestPoints), and what still cannot fit is shortened
// with "…" and shown whole in its tooltip.
namespace textfit {

inline constexpr double kSmallestPoints = 8.0;

// Fits every control of the window, shown or hidden, as it stands: labels,
// buttons, check boxes and option buttons, frame titles, combo boxes (box and
// list), line boxes (the whole value in the tooltip while it is cut) and
// multi-line boxes (whole lines). Call it once the controls are placed and
// filled; line boxes keep following their text.
void fitTexts(QWidget* window);

} // namespace textfit
