// The host's Qt application: made once before plug-ins are loaded, on the
// offscreen platform when there is no display (or as QT_QPA_PLATFORM says),
// and destroyed with the main window after the plug-ins are unloaded. It
// gets a private runtime folder when XDG_RUNTIME_DIR names none, and the
// platform's own chatter is kept off standard error.
//
// Events are delivered only where the host calls processEvents: between
// commands (the hevra program after each script, text and typed line, and
// while it waits at the prompt) and by the commands that drive windows for
// scripts, which act as from the event loop (engine::runAsFromEventLoop).
#pragma once

#include <string>
#include <vector>

class QFont;
class QWidget;

namespace hevra::ui {

// Whether windows can be shown to a person: a platform chosen by
// QT_QPA_PLATFORM, an X display (DISPLAY) that opens, or a Wayland display
// (WAYLAND_DISPLAY) with Qt's Wayland platform installed. The display is
// probed once, at the first question (of these two or of
// ensureApplication); every later one gets the same answer.
bool displayAvailable();
// Why no window can be shown, in a sentence (empty when one can).
std::string displayProblem();
// How many times the display was probed (tests: at most once).
int displayProbes();
// Makes the application when there is none (the program's arguments are
// used when given). Safe to call again.
void ensureApplication(int* argc = nullptr, char** argv = nullptr);
bool hasApplication();
// The application's font, set when the application is made: the host's
// compact interface font, for which the windows' fixed widths are made.
QFont interfaceFont();
// Delivers pending Qt events (posted events, timers, paints).
void processEvents();
// Destroys the main window and then the application made here. Call after
// every plug-in with windows is unloaded.
void shutdown();

// `quit` ran (or the main window was closed): the program ends after the
// text that runs it.
bool quitRequested();
void requestQuit();

// Windows (top-level widgets) whose title is `title`, shown ones first.
std::vector<QWidget*> windowsTitled(const std::string& title);

}  // namespace hevra::ui
