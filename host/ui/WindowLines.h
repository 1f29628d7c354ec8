// The host's other windows (those of plug-ins) beside the viewport window:
// while the viewport shows, a window shown for the first time over the main
// window's command line or message line is moved where it covers the
// command line's start last (beside the main window on the side of the
// screen with more room when it fits, else against the screen's edge, off
// the lines where the screen leaves room), and an error or warning
// raised while such a window is the active one shows on a line of its own
// at its foot (its status bar), cleared by the next key or mouse press in
// that window. The main window keeps its own message line.
#pragma once

#include "engine/CommandDoor.h"

namespace hevra::ui {

// Starts watching the application's windows (once; the viewport calls it
// when it is first shown).
void watchWindows();
// Shows an error or warning on the active window's line when that window
// is not the main window; information is left to the message line.
void showOnActiveWindow(const engine::Message& message);

}  // namespace hevra::ui
