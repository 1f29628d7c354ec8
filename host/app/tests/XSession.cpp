/*
 * Drives a desktop test from outside. Child starts a program with its output and error streams
 * piped back without blocking, gathers them into strings while it runs, and stops its whole
 * process group. XSession starts Xvfb on a free display, opens that display and insists on XTest,
 * and can start openbox and wait until it reports itself. Tests then find windows by title,
 * measure them, grab them from the root window as RGB Shots that can be saved as PNG, and send
 * pointer, key and close events, each followed by XSync. start must succeed first, because every
 * other method uses the display it opens.
 */
#include <X11/Xlib.h>

#include "XSession.h"

#include "geometry/Image.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace hevra::desktop {

namespace {

using Clock = std::chrono::steady_clock;

// Appends everything the non-blocking descriptor holds right now; at end of input it closes fd and
// sets it to -1, so later calls return at once, while an error such as EAGAIN returns and leaves
// fd open.
void drain(int& fd, std::string& into)
{
    if (fd < 0) return;
    char buffer[4096];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            into.append(buffer, static_cast<size_t>(n));
            continue;
        }
        if (n == 0) {  // the other end closed
            ::close(fd);
            fd = -1;
        }
        return;
    }
}

// Installed for the whole process in start; returning 0 drops the errors raised by requests on
// windows that have already gone.
int ignoreXErrors(Display*, XErrorEvent*)
{
    return 0;  // windows come and go while the test looks at them
}

}  // namespace

// ---------------------------------------------------------------------------
// Child

bool Child::start(const std::vector<std::string>& argv, const std::vector<std::string>& env, std::string* error)
{
    // The read ends stay with the parent; the write ends become the child's standard output and
    // standard error.
    int out[2], err[2];
    if (::pipe(out) != 0 || ::pipe(err) != 0) {
        if (error) *error = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    // Taken before fork so the child can tell whether the parent died before PR_SET_PDEATHSIG took
    // effect.
    const pid_t parent = ::getpid();
    pid_t pid = ::fork();
    if (pid < 0) {
        if (error) *error = std::string("fork: ") + std::strerror(errno);
        return false;
    }
    if (pid == 0) {
        // Ends with the test, however the test ends.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // A parent that is already gone gives a different getppid, and the child exits at once
        // instead of running unwatched.
        if (::getppid() != parent) ::_exit(127);
        ::setpgid(0, 0);
        ::dup2(out[1], STDOUT_FILENO);
        ::dup2(err[1], STDERR_FILENO);
        // Standard input comes from /dev/null, so the child never waits for input.
        int null = ::open("/dev/null", O_RDONLY);
        ::dup2(null, STDIN_FILENO);
        for (int fd : {out[0], out[1], err[0], err[1], null}) ::close(fd);
        for (const std::string& e : env) {
            // An entry ending in "=", such as "NAME=", removes NAME from the environment; any
            // other entry sets its value over the inherited one.
            auto eq = e.find('=');
            if (eq == e.size() - 1)
                ::unsetenv(e.substr(0, eq).c_str());
            else
                ::setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
        }
        // execvp needs a null-terminated array of char*; it points into argv's strings, which live
        // until the exec.
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        // Reached only when exec fails; the message goes into the error pipe, and the parent sees
        // exit status 127.
        std::fprintf(stderr, "cannot run %s: %s\n", args[0], std::strerror(errno));
        ::_exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    ::fcntl(out[0], F_SETFL, O_NONBLOCK);
    ::fcntl(err[0], F_SETFL, O_NONBLOCK);
    m_pid = pid;
    m_outFd = out[0];
    m_errFd = err[0];
    // m_status stays -1 until running() sees the child end.
    m_status = -1;
    return true;
}

// Meant to be called often while the child runs, since a pipe that fills up would block the
// child's writes.
void Child::pump()
{
    drain(m_outFd, m_out);
    drain(m_errFd, m_err);
}

bool Child::running()
{
    // Reaps the child only once: after that m_pid is -1, and later calls return false at once. The
    // status is the exit code after a normal exit and -1 otherwise, and the last output is
    // gathered as well.
    if (m_pid <= 0) return false;
    int status = 0;
    pid_t r = ::waitpid(m_pid, &status, WNOHANG);
    if (r == 0) return true;
    m_status = r == m_pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    m_pid = -1;
    pump();
    return false;
}

int Child::wait(std::chrono::milliseconds limit)
{
    // Returns the exit status, or -1 if the child is still running when the limit passes; poll
    // wakes early when output arrives, otherwise every 20 ms.
    const auto end = Clock::now() + limit;
    while (running() && Clock::now() < end) {
        pump();
        pollfd fds[2] = {{m_outFd, POLLIN, 0}, {m_errFd, POLLIN, 0}};
        ::poll(fds, 2, 20);
    }
    pump();
    return m_pid > 0 ? -1 : m_status;
}

void Child::stop()
{
    // SIGTERM goes to the process group the child made with setpgid and to the child itself; if it
    // has not ended after five seconds, both get SIGKILL and are waited for without a limit.
    if (running()) {
        ::kill(-m_pid, SIGTERM);
        ::kill(m_pid, SIGTERM);
        if (wait(std::chrono::seconds(5)) == -1 && m_pid > 0) {
            ::kill(-m_pid, SIGKILL);
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
            m_pid = -1;
        }
    }
    for (int* fd : {&m_outFd, &m_errFd})
        if (*fd >= 0) {
            ::close(*fd);
            *fd = -1;
        }
}

// ---------------------------------------------------------------------------
// Shot

bool Shot::write(const std::string& path) const
{
    // The RGB bytes are copied straight into a three-channel image the same size as the shot.
    geometry::Image image(width, height, 3);
    if (!image.isValid()) return false;
    std::memcpy(image.bytes(), rgb.data(), rgb.size());
    return image.write(path, "png", nullptr);
}

// ---------------------------------------------------------------------------
// XSession

XSession::~XSession()
{
    // The display is closed before the window manager and the server it belongs to are stopped.
    if (m_dpy) XCloseDisplay(m_dpy);
    m_wm.stop();
    m_server.stop();
}

bool XSession::start(std::string* error)
{
    // Xvfb picks a free display and writes its number into the pipe.
    int numberPipe[2];
    if (::pipe(numberPipe) != 0) {
        if (error) *error = "pipe failed";
        return false;
    }
    // Xvfb gets the pipe's write end as a descriptor number in text form; the child keeps its own
    // copy.
    const std::string fd = std::to_string(numberPipe[1]);
    std::string why;
    if (!m_server.start({"Xvfb", "-displayfd", fd, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"}, {}, &why)) {
        if (error) *error = "cannot start the X server (Xvfb): " + why;
        return false;
    }
    ::close(numberPipe[1]);
    std::string number;
    const auto end = Clock::now() + std::chrono::seconds(30);
    // Waits up to 30 s for a whole line, and gives up early if the server exits or the pipe
    // closes.
    while (number.find('\n') == std::string::npos && Clock::now() < end && m_server.running()) {
        pollfd p{numberPipe[0], POLLIN, 0};
        if (::poll(&p, 1, 50) > 0) {
            char c[16];
            ssize_t n = ::read(numberPipe[0], c, sizeof c);
            if (n <= 0) break;
            number.append(c, static_cast<size_t>(n));
        }
        m_server.pump();
    }
    ::close(numberPipe[0]);
    if (number.find('\n') == std::string::npos) {
        m_server.pump();
        if (error)
            *error =
                "no X server could start here (Xvfb, from tools/install-deps.sh, gave no display): " + m_server.err();
        return false;
    }
    // atoi reads the digits before the newline, so "1\n" gives display 1.
    m_display = std::atoi(number.c_str());
    // Installed before XOpenDisplay, so errors are ignored from the first request on.
    XSetErrorHandler(ignoreXErrors);
    m_dpy = XOpenDisplay(displayName().c_str());
    if (!m_dpy) {
        if (error) *error = "cannot open the X server's display " + displayName();
        return false;
    }
    int eventBase, errorBase, major, minor;
    if (!XTestQueryExtension(m_dpy, &eventBase, &errorBase, &major, &minor)) {
        if (error) *error = "the X server has no XTest extension: input cannot be sent";
        return false;
    }
    return true;
}

bool XSession::startWindowManager(std::string* error)
{
    std::string why;
    if (!m_wm.start({"openbox", "--sm-disable"}, {"DISPLAY=" + displayName()}, &why)) {
        if (error) *error = "cannot start the window manager (openbox): " + why;
        return false;
    }
    // openbox sets this root window property once it is running; waitFor polls it and gives up if
    // openbox exits.
    Atom check = XInternAtom(m_dpy, "_NET_SUPPORTING_WM_CHECK", False);
    bool managed = waitFor(
        [&] {
            Atom type;
            int format;
            unsigned long count, after;
            unsigned char* data = nullptr;
            bool found = XGetWindowProperty(m_dpy, DefaultRootWindow(m_dpy), check, 0, 1, False, XA_WINDOW, &type,
                                            &format, &count, &after, &data) == Success &&
                         count == 1;
            if (data) XFree(data);
            return found;
        },
        &m_wm);
    if (!managed && error) *error = "the window manager (openbox) did not start: " + m_wm.err();
    return managed;
}

// Polls done every 10 ms until it holds, the limit passes or the child ends, and pumps the child
// each round; done is checked before the exit test, so a condition met just as the child ends
// still counts.
bool XSession::waitFor(const std::function<bool()>& done, Child* child, std::chrono::milliseconds limit)
{
    const auto end = Clock::now() + limit;
    for (;;) {
        if (child) child->pump();
        if (done()) return true;
        if (Clock::now() >= end || (child && !child->running())) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

Window XSession::focusWindow()
{
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(m_dpy, &focus, &revert);
    return focus > 1 ? focus : 0;  // None and PointerRoot are no window
}

bool XSession::hasFocus(Window top)
{
    // Climbs from the focused window through its parents; the walk stops with no match at a child
    // of the root window unless that child is top itself.
    Window w = focusWindow();
    while (w && w != top) {
        Window root, parent, *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(m_dpy, w, &root, &parent, &children, &count)) return false;
        if (children) XFree(children);
        w = parent == root ? 0 : parent;
    }
    return w != 0;
}

Window XSession::findWindow(const std::string& title)
{
    // Depth-first from the root, at most three levels down; the first viewable window whose name
    // equals title exactly is returned, and 0 when there is none.
    std::function<Window(Window, int)> search = [&](Window w, int depth) -> Window {
        char* name = nullptr;
        if (XFetchName(m_dpy, w, &name) && name) {
            bool same = title == name;
            XFree(name);
            XWindowAttributes a;
            if (same && XGetWindowAttributes(m_dpy, w, &a) && a.map_state == IsViewable) return w;
        }
        if (depth == 0) return 0;
        Window root, parent, *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(m_dpy, w, &root, &parent, &children, &count)) return 0;
        Window found = 0;
        for (unsigned int i = 0; i < count && !found; ++i) found = search(children[i], depth - 1);
        if (children) XFree(children);
        return found;
    };
    return search(DefaultRootWindow(m_dpy), 3);
}

// Looks through every descendant, at any depth, for the largest viewable one strictly smaller in
// area than top; when two are equal the first one found is kept, and 0 means none was found.
Window XSession::largestChild(Window top)
{
    Window best = 0;
    long bestArea = 0;
    // Windows as large as the top one wrap the whole window.
    XWindowAttributes topAttributes;
    if (!XGetWindowAttributes(m_dpy, top, &topAttributes)) return 0;
    const long topArea = long(topAttributes.width) * topAttributes.height;
    std::function<void(Window)> walk = [&](Window w) {
        Window root, parent, *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(m_dpy, w, &root, &parent, &children, &count)) return;
        for (unsigned int i = 0; i < count; ++i) {
            XWindowAttributes a;
            if (XGetWindowAttributes(m_dpy, children[i], &a) && a.map_state == IsViewable &&
                long(a.width) * a.height > bestArea && long(a.width) * a.height < topArea) {
                bestArea = long(a.width) * a.height;
                best = children[i];
            }
            walk(children[i]);
        }
        if (children) XFree(children);
    };
    walk(top);
    return best;
}

Rect XSession::rectOf(Window w)
{
    XWindowAttributes a;
    Rect r;
    if (!w || !XGetWindowAttributes(m_dpy, w, &a)) return r;
    Window child;
    // Turns the window's origin into root coordinates, so grab can read the rectangle from the
    // root window.
    XTranslateCoordinates(m_dpy, w, DefaultRootWindow(m_dpy), 0, 0, &r.x, &r.y, &child);
    r.width = a.width;
    r.height = a.height;
    return r;
}

Shot XSession::grab(const Rect& r)
{
    Shot s;
    // Reads from the root window, so whatever covers the rectangle is captured too; if XGetImage
    // fails the Shot comes back unfilled.
    XImage* image = XGetImage(m_dpy, DefaultRootWindow(m_dpy), r.x, r.y, static_cast<unsigned>(r.width),
                              static_cast<unsigned>(r.height), AllPlanes, ZPixmap);
    if (!image) return s;
    s.width = r.width;
    s.height = r.height;
    s.rgb.resize(static_cast<size_t>(r.width) * r.height * 3);
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x) {
            unsigned long p = XGetPixel(image, x, y);
            uint8_t* q = &s.rgb[(static_cast<size_t>(y) * r.width + x) * 3];
            // Each pixel is split by its masks and shifted by 16 and 8 bits: 0x336699 gives 0x33,
            // 0x66 and 0x99.
            q[0] = static_cast<uint8_t>((p & image->red_mask) >> 16);
            q[1] = static_cast<uint8_t>((p & image->green_mask) >> 8);
            q[2] = static_cast<uint8_t>(p & image->blue_mask);
        }
    XDestroyImage(image);
    return s;
}

void XSession::moveTo(int x, int y)
{
    // Screen -1 means the current screen; like every input method, this flushes so the event
    // reaches the server before the test goes on.
    XTestFakeMotionEvent(m_dpy, -1, x, y, CurrentTime);
    flush();
}

void XSession::button(int number, bool down)
{
    XTestFakeButtonEvent(m_dpy, static_cast<unsigned>(number), down, CurrentTime);
    flush();
}

void XSession::key(const std::string& keysym, bool down)
{
    KeySym sym = XStringToKeysym(keysym.c_str());
    KeyCode code = XKeysymToKeycode(m_dpy, sym);
    XTestFakeKeyEvent(m_dpy, code, down, CurrentTime);
    flush();
}

void XSession::chord(const std::string& keys)
{
    // "Control_L+Shift_L+z" presses Control_L, Shift_L and z in that order and releases them in
    // reverse.
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t plus; (plus = keys.find('+', start)) != std::string::npos; start = plus + 1)
        parts.push_back(keys.substr(start, plus - start));
    parts.push_back(keys.substr(start));
    for (const std::string& k : parts) key(k, true);
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) key(*it, false);
}

void XSession::type(const std::string& text)
{
    const KeyCode shift = XKeysymToKeycode(m_dpy, XK_Shift_L);
    for (char c : text) {
        // Each character is taken as its own keysym, with newline and space mapped by name; if the
        // key's unshifted keysym differs, as for 'A', Shift is held around the key press.
        KeySym sym = c == '\n' ? XK_Return : c == ' ' ? XK_space : static_cast<KeySym>(static_cast<unsigned char>(c));
        KeyCode code = XKeysymToKeycode(m_dpy, sym);
        bool shifted = XkbKeycodeToKeysym(m_dpy, code, 0, 0) != sym;
        if (shifted) XTestFakeKeyEvent(m_dpy, shift, True, CurrentTime);
        XTestFakeKeyEvent(m_dpy, code, True, CurrentTime);
        XTestFakeKeyEvent(m_dpy, code, False, CurrentTime);
        if (shifted) XTestFakeKeyEvent(m_dpy, shift, False, CurrentTime);
    }
    flush();
}

void XSession::resize(Window w, int width, int height)
{
    XResizeWindow(m_dpy, w, static_cast<unsigned>(width), static_cast<unsigned>(height));
    flush();
}

void XSession::close(Window w)
{
    // Asks through WM_DELETE_WINDOW, the way a title bar close button does, so the program decides
    // for itself whether to close.
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(m_dpy, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(m_dpy, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(m_dpy, w, False, NoEventMask, &e);
    flush();
}

void XSession::flush()
{
    // XSync waits until the server has handled every request, so the next query sees their effect.
    XSync(m_dpy, False);
}

}  // namespace hevra::desktop
