#include "ui/QtHost.h"

#include <hevra/HQtUtil.h>

#include <QApplication>
#include <QFileInfo>
#include <QFont>
#include <QLibraryInfo>
#include <QMainWindow>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace hevra::ui {

namespace {

struct AppState {
    int argc = 1;
    char name[8] = "hevra";
    char* argv[2] = {name, nullptr};
    QApplication* app = nullptr;  // made here (null when someone else made it)
    QMainWindow* mainWindow = nullptr;
    std::string madeRuntimeDir;  // removed at shutdown
    QtMessageHandler qtHandler = nullptr;
    bool quit = false;
};

AppState& state()
{
    static auto* s = new AppState;  // lives as long as the process
    return *s;
}

bool isSet(const char* name)
{
    const char* v = std::getenv(name);
    return v && *v;
}

// A folder only this user can enter, as Qt wants for XDG_RUNTIME_DIR.
bool privateFolder(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
           (st.st_mode & 0777) == 0700;
}

// Qt wants a private runtime folder; without one it complains on every run.
// One per user under the temporary folder, made when missing; when that
// name is taken by something else, a new folder removed at shutdown.
void ensureRuntimeDir(AppState& s)
{
    if (isSet("XDG_RUNTIME_DIR") && privateFolder(std::getenv("XDG_RUNTIME_DIR"))) return;
    const char* tmp = isSet("TMPDIR") ? std::getenv("TMPDIR") : "/tmp";
    std::string dir = std::string(tmp) + "/hevra-runtime-" + std::to_string(::getuid());
    if (!privateFolder(dir) && !(::mkdir(dir.c_str(), 0700) == 0 && privateFolder(dir))) {
        std::string pattern = std::string(tmp) + "/hevra-runtime-XXXXXX";
        if (!::mkdtemp(pattern.data())) return;
        dir = pattern;
        s.madeRuntimeDir = dir;
    }
    ::setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
}

// What the platform says about itself (sizes hints it cannot pass on, the
// runtime folder, ...) is not for the user; everything else goes on as Qt
// would print it.
bool platformChatter(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtFatalMsg || type == QtCriticalMsg) return false;
    if (context.category && std::strncmp(context.category, "qt.qpa", 6) == 0) return true;
    return text.startsWith("This plugin does not support") || text.startsWith("QStandardPaths:");
}

void filterMessages(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (platformChatter(type, context, text)) return;
    if (QtMessageHandler previous = state().qtHandler) previous(type, context, text);
}

}  // namespace

namespace {

// Qt's X platform ends the process when the display does not open, so the
// host asks first.
bool xDisplayOpens()
{
    int screen = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screen);
    bool opens = c && !xcb_connection_has_error(c);
    if (c) xcb_disconnect(c);
    return opens;
}

bool waylandPlatformInstalled()
{
    QString dir = QLibraryInfo::location(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms/");
    return QFileInfo::exists(dir + QStringLiteral("libqwayland-generic.so")) ||
           QFileInfo::exists(dir + QStringLiteral("libqwayland-egl.so"));
}

enum class Display { Chosen, X, Wayland, None };

struct DisplayAnswer {
    Display display = Display::None;
    std::string problem;  // why no window can be shown ("" when one can)
};

int probes = 0;

DisplayAnswer probeDisplay()
{
    ++probes;
    DisplayAnswer a;
    if (isSet("QT_QPA_PLATFORM"))
        a.display = Display::Chosen;
    else if (isSet("DISPLAY") && xDisplayOpens())
        a.display = Display::X;
    else if (isSet("WAYLAND_DISPLAY") && waylandPlatformInstalled())
        a.display = Display::Wayland;
    else if (isSet("DISPLAY"))
        a.problem = std::string("the X display \"") + std::getenv("DISPLAY") + "\" does not open";
    else if (isSet("WAYLAND_DISPLAY"))
        a.problem = "WAYLAND_DISPLAY is set but Qt's Wayland platform is not installed";
    else
        a.problem = "neither DISPLAY nor WAYLAND_DISPLAY is set";
    return a;
}

// The display is asked about once; every later question gets that answer,
// so the program never opens the viewport on a platform it chose because a
// second look found no display (an X server can refuse one connection and
// take the next).
const DisplayAnswer& display()
{
    static const DisplayAnswer answer = probeDisplay();
    return answer;
}

}  // namespace

bool displayAvailable()
{
    return display().display != Display::None;
}

std::string displayProblem()
{
    return display().problem;
}

int displayProbes()
{
    return probes;
}

void ensureApplication(int* argc, char** argv)
{
    if (QApplication::instance()) return;
    switch (display().display) {
        case Display::Chosen:
        case Display::X:
            break;
        case Display::Wayland:
            qputenv("QT_QPA_PLATFORM", "wayland");
            break;
        case Display::None:
            // Without a display windows still exist, drawn offscreen (scripts
            // grab and drive them); a display named but not opening is said.
            if (isSet("DISPLAY") || isSet("WAYLAND_DISPLAY"))
                std::fprintf(stderr, "hevra: %s: windows are drawn offscreen.\n", display().problem.c_str());
            qputenv("QT_QPA_PLATFORM", "offscreen");
            break;
    }
    AppState& s = state();
    ensureRuntimeDir(s);
    if (!s.qtHandler) s.qtHandler = qInstallMessageHandler(filterMessages);
    if (argc && argv)
        s.app = new QApplication(*argc, argv);
    else
        s.app = new QApplication(s.argc, s.argv);
    // Closing the last window never ends anything: the host decides.
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setFont(interfaceFont());
}

QFont interfaceFont()
{
    // A compact sans in pixels, so that a text measures the same at any
    // screen resolution: the windows' fixed widths are pixels too.
    QFont font(QStringLiteral("DejaVu Sans Condensed"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    return font;
}

bool hasApplication()
{
    return QApplication::instance() != nullptr;
}

void processEvents()
{
    if (!QApplication::instance()) return;
    QApplication::sendPostedEvents();
    QApplication::processEvents(QEventLoop::AllEvents);
}

void shutdown()
{
    AppState& s = state();
    delete s.mainWindow;
    s.mainWindow = nullptr;
    if (s.app) {
        processEvents();
        delete s.app;
        s.app = nullptr;
    }
    if (!s.madeRuntimeDir.empty()) {
        ::rmdir(s.madeRuntimeDir.c_str());
        s.madeRuntimeDir.clear();
    }
}

bool quitRequested()
{
    return state().quit;
}

void requestQuit()
{
    AppState& s = state();
    s.quit = true;
    if (s.mainWindow) s.mainWindow->hide();
}

std::vector<QWidget*> windowsTitled(const std::string& title)
{
    std::vector<QWidget*> shown, hidden;
    if (!QApplication::instance()) return shown;
    const QString t = QString::fromStdString(title);
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isWindow() || w->windowTitle() != t) continue;
        (w->isVisible() ? shown : hidden).push_back(w);
    }
    shown.insert(shown.end(), hidden.begin(), hidden.end());
    return shown;
}

}  // namespace hevra::ui

QMainWindow* HQtUtil::mainWindow()
{
    hevra::ui::ensureApplication();
    auto& s = hevra::ui::state();
    if (!s.mainWindow) {
        s.mainWindow = new QMainWindow;
        s.mainWindow->setObjectName("hevraMainWindow");
        s.mainWindow->setWindowTitle("Hevra");
    }
    return s.mainWindow;
}

HString HQtUtil::toHString(const QString& text)
{
    return HString(text.toUtf8().toStdString());
}

QString HQtUtil::toQString(const HString& text)
{
    return QString::fromUtf8(text.asChar(), static_cast<int>(text.length()));
}
