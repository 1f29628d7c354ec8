// A desktop of the test's own: a virtual X server on a free display (Xvfb,
// a small window manager when asked), the hevra program on it, mouse and
// keys sent as X input events (XTest), the screen's pixels read back.
//
// Everything started is ended by the destructors, and by the kernel when the
// test process dies (each child gets SIGKILL with its parent). Waits are on
// conditions (output seen, window shown, pixels changed) with a generous
// limit for loaded machines; nothing waits a fixed time.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Xlib's names, without its macros (which clash with GoogleTest's).
typedef struct _XDisplay Display;
using Window = unsigned long;

namespace hevra::desktop {

// A process of the test's, its standard output and error read as it runs.
class Child {
public:
    Child() = default;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() { stop(); }

    // Starts `argv` with `env` added to the test's environment ("NAME=" on
    // its own removes NAME). False with `error` when it cannot start.
    bool start(const std::vector<std::string>& argv, const std::vector<std::string>& env, std::string* error);
    bool running();
    // Reads what is waiting on its pipes (never blocks).
    void pump();
    // Waits until it ends; its exit status (-1: killed, or still running).
    int wait(std::chrono::milliseconds limit);
    void stop();
    const std::string& out() const { return m_out; }
    const std::string& err() const { return m_err; }
    pid_t pid() const { return m_pid; }

private:
    pid_t m_pid = -1;
    int m_outFd = -1, m_errFd = -1, m_status = -1;
    std::string m_out, m_err;
};

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
};

// Screen pixels, RGB, top row first.
struct Shot {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    const uint8_t* at(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
    bool write(const std::string& path) const;  // PNG
};

class XSession {
public:
    XSession() = default;
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;
    ~XSession();

    // Starts the server on a free display; false with `error` when no X
    // server can start here (or it has no XTest).
    bool start(std::string* error);
    // Starts the window manager and waits until it manages the screen.
    bool startWindowManager(std::string* error);
    std::string displayName() const { return ":" + std::to_string(m_display); }
    Display* display() { return m_dpy; }

    // Polls `done` (pumping `child`'s pipes) until it holds, the limit
    // passes or the child ends.
    bool waitFor(const std::function<bool()>& done, Child* child = nullptr,
                 std::chrono::milliseconds limit = std::chrono::seconds(30));

    // The viewable top-level window with this title (0 when none).
    Window findWindow(const std::string& title);
    // The window that has the keyboard's focus (0 for none).
    Window focusWindow();
    // Whether the keyboard's focus is on `top` or on a window inside it
    // (the program gives it to a window of its own once it has taken the
    // click that asked for it; keys sent before go where the focus was).
    bool hasFocus(Window top);
    // The largest window inside `top` (the view, which has its own X window).
    Window largestChild(Window top);
    Rect rectOf(Window w);
    Shot grab(const Rect& r);

    // Input as a person gives it.
    void moveTo(int x, int y);
    void button(int number, bool down);
    void key(const std::string& keysym, bool down);
    // Presses the keys of a chord ("Control_L+z"), releases them in reverse.
    void chord(const std::string& keys);
    void type(const std::string& text);
    // Asks for a new size, as a person dragging the window's border does.
    void resize(Window w, int width, int height);
    // Asks the window to close, as the window manager's close button does.
    void close(Window w);
    void flush();

private:
    Child m_server, m_wm;
    Display* m_dpy = nullptr;
    int m_display = -1;
};

}  // namespace hevra::desktop
