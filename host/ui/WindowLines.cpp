#include "ui/WindowLines.h"

#include <hevra/HQtUtil.h>

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMainWindow>
#include <QScreen>
#include <QStatusBar>

#include <algorithm>

namespace hevra::ui {

namespace {

const char* const kLineName = "hevraWindowMessageLine";
const char* const kSeen = "hevraWindowSeen";

// A window of the host other than the main window: a plug-in's window or
// dialog (menus, tooltips and other popups are none).
bool isOtherWindow(const QWidget* w)
{
    if (!w || !w->isWindow() || w == HQtUtil::mainWindow()) return false;
    return w->windowType() == Qt::Window || w->windowType() == Qt::Dialog;
}

// The main window's message line on the screen; empty while it does not show.
QRect messageLineOnScreen()
{
    QMainWindow* main = HQtUtil::mainWindow();
    auto* line = main->isVisible() ? main->findChild<QLabel*>("hevraMessageLine") : nullptr;
    if (!line || !line->isVisible()) return QRect();
    return QRect(line->mapToGlobal(QPoint(0, 0)), line->size());
}

// A window over the message line goes beside the main window, on its right
// or its left, or above or below the line: the first place where it is
// wholly on the screen, else the one that shows most of it.
void placeClear(QWidget* w)
{
    const QRect line = messageLineOnScreen();
    const QRect frame = w->frameGeometry();
    if (line.isEmpty() || !frame.intersects(line)) return;
    QMainWindow* main = HQtUtil::mainWindow();
    const QRect beside = main->frameGeometry();
    const QRect screen = main->screen() ? main->screen()->availableGeometry() : beside;
    const int gap = 8;
    const int top = std::max(screen.top(), std::min(frame.top(), screen.bottom() + 1 - frame.height()));
    const QPoint places[] = {
        {beside.right() + 1 + gap, top},
        {beside.left() - gap - frame.width(), top},
        {frame.left(), line.top() - gap - frame.height()},
        {frame.left(), line.bottom() + 1 + gap},
    };
    QPoint best = frame.topLeft();
    long shown = -1;
    for (const QPoint& at : places) {
        const QRect there = screen.intersected(QRect(at, frame.size()));
        const long area = there.isEmpty() ? 0 : long(there.width()) * there.height();
        if (area > shown) {
            best = at;
            shown = area;
        }
        if (there.size() == frame.size()) break;
    }
    w->move(best);
}

// The window's line in its status bar (made on request).
QLabel* lineOf(QMainWindow* w, bool make)
{
    auto* line = w->findChild<QLabel*>(kLineName);
    if (line || !make) return line;
    line = new QLabel;
    line->setObjectName(kLineName);
    line->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    line->setTextInteractionFlags(Qt::TextSelectableByMouse);
    w->statusBar()->addWidget(line, 1);
    return line;
}

// A window met for the first time while the viewport shows: placed clear of
// the message line, given its line at once (so that its layout does not
// change at the first message).
void meet(QWidget* w)
{
    if (!isOtherWindow(w) || w->property(kSeen).toBool()) return;
    w->setProperty(kSeen, true);
    placeClear(w);
    if (auto* main = qobject_cast<QMainWindow*>(w)) lineOf(main, true);
}

class WindowWatcher : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
            case QEvent::Show:
                if (watched->isWidgetType()) meet(static_cast<QWidget*>(watched));
                break;
            case QEvent::KeyPress:
                // A key press that a widget leaves goes on to its parents (a
                // line edit acts on Return, then leaves it): the line is
                // cleared when the press reaches the first.
                if (watched !=
                    (QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow()))
                    break;
                [[fallthrough]];
            case QEvent::MouseButtonPress:
                // The next action in the window: its line is cleared before
                // the action runs, which may show a message of its own.
                if (watched->isWidgetType()) {
                    QWidget* top = static_cast<QWidget*>(watched)->window();
                    auto* main = isOtherWindow(top) ? qobject_cast<QMainWindow*>(top) : nullptr;
                    if (QLabel* line = main ? lineOf(main, false) : nullptr) line->clear();
                }
                break;
            default:
                break;
        }
        return false;
    }
};

}  // namespace

void watchWindows()
{
    static WindowWatcher* watcher = nullptr;
    if (!watcher && QApplication::instance()) {
        watcher = new WindowWatcher(QApplication::instance());
        QApplication::instance()->installEventFilter(watcher);
    }
    // Windows that a script showed before the viewport.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible()) meet(w);
}

void showOnActiveWindow(const engine::Message& message)
{
    if (message.kind == engine::MessageKind::info) return;
    auto* window = qobject_cast<QMainWindow*>(QApplication::activeWindow());
    if (!isOtherWindow(window)) return;
    QLabel* line = lineOf(window, true);
    const bool error = message.kind == engine::MessageKind::error;
    line->setStyleSheet(QString("color: %1;").arg(error ? "#c01818" : "#a85c00"));
    line->setText(QString::fromStdString((error ? "Error: " : "Warning: ") + message.text));
    line->setToolTip(line->text());
}

}  // namespace hevra::ui
