#pragma once

#include <QString>
#include <optional>

namespace addvoice {

// True where the title of another program's window can be read (X11).
bool canReadWindowTitles();

// The title of the top-level window under the mouse pointer: on X11 the
// _NET_WM_NAME (else WM_NAME) of the client window, the one with WM_STATE,
// which a reparenting window manager puts inside its frame. nullopt where
// windows cannot be read (Wayland, offscreen) or no window is there.
std::optional<QString> windowTitleUnderPointer();

} // namespace addvoice
