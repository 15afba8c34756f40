#pragma once

#include <QString>
#include <algorithm>
#include <optional>

namespace addvoice {

// The most characters the text grabber hands to the word box: it reads at
// most 499 characters, the terminating NUL among them.
inline constexpr qsizetype kMaxGrabbedText = 498;

// The text as the grabber hands it over: cut to kMaxGrabbedText, never in the
// middle of a surrogate pair.
inline QString grabbedText(const QString& text) {
    qsizetype kept = std::min(text.size(), kMaxGrabbedText);
    if (kept < text.size() && kept > 0 && text.at(kept - 1).isHighSurrogate()) {
        --kept;
    }
    return text.left(kept);
}

// True where the title of another program's window can be read (X11).
bool canReadWindowTitles();

// The title of the top-level window under the mouse pointer: on X11 the
// _NET_WM_NAME (else WM_NAME) of the client window, the one with WM_STATE,
// which a reparenting window manager puts inside its frame. nullopt where
// windows cannot be read (Wayland, offscreen) or no window is there.
std::optional<QString> windowTitleUnderPointer();

} // namespace addvoice
