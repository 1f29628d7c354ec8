#include "ui/QtHost.h"

#include <hevra/HQtUtil.h>

#include <QApplication>
#include <QFont>
#include <QMainWindow>
#include <QWidget>

#include <cstdlib>
#include <memory>

namespace hevra::ui {

namespace {

struct AppState {
    int argc = 1;
    char name[8] = "hevra";
    char* argv[2] = {name, nullptr};
    QApplication* app = nullptr;  // made here (null when someone else made it)
    QMainWindow* mainWindow = nullptr;
};

AppState& state()
{
    static auto* s = new AppState;  // lives as long as the process
    return *s;
}

}  // namespace

void ensureApplication(int* argc, char** argv)
{
    if (QApplication::instance()) return;
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((!platform || !*platform) && (!display || !*display) && (!wayland || !*wayland))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    AppState& s = state();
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
