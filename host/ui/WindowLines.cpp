#include "ui/WindowLines.h"

#include <hevra/HQtUtil.h>

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMainWindow>
#include <QScreen>
#include <QStatusBar>

#include <algorithm>
#include <tuple>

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

// A line of the main window (its command line, its message line) on the
// screen; empty while it does not show.
QRect lineOnScreen(const char* name)
{
    QMainWindow* main = HQtUtil::mainWindow();
    auto* line = main->isVisible() ? main->findChild<QWidget*>(name) : nullptr;
    if (!line || !line->isVisible()) return QRect();
    return QRect(line->mapToGlobal(QPoint(0, 0)), line->size());
}

// How much of `line` shows from its start (its left end) with `cover`
// over it.
int shownFromStart(const QRect& line, const QRect& cover)
{
    if (!cover.intersects(line)) return line.width();
    return std::clamp(cover.left() - line.left(), 0, line.width());
}

// A window over the main window's command line or message line is moved
// where it covers the command line's start last: beside the main window
// when it fits there (the side of the screen with more room first), else
// against the screen's edge, as high or as low as keeps it off the lines.
// Of the places wholly on the screen it takes the one that leaves most of
// the command line in sight from its start, then most of the message line,
// then covers least of the main window; on a tie the earlier place.
void placeClear(QWidget* w)
{
    const QRect command = lineOnScreen("hevraCommandLine"), messages = lineOnScreen("hevraMessageLine");
    QMainWindow* main = HQtUtil::mainWindow();
    const QRect beside = main->frameGeometry();
    // A window not shown yet has no frame: it is placed with the one the
    // window manager gave the main window.
    QRect frame = w->frameGeometry();
    const bool framed = frame != w->geometry();
    const QRect inner = main->geometry();
    if (!framed)
        frame.adjust(beside.left() - inner.left(), beside.top() - inner.top(), beside.right() - inner.right(),
                     beside.bottom() - inner.bottom());
    if (!frame.intersects(command) && !frame.intersects(messages)) return;
    const QRect screen = main->screen() ? main->screen()->availableGeometry() : beside;
    const int gap = 8;
    auto onScreenX = [&](int x) { return std::max(screen.left(), std::min(x, screen.right() + 1 - frame.width())); };
    auto onScreenY = [&](int y) { return std::max(screen.top(), std::min(y, screen.bottom() + 1 - frame.height())); };
    const int right = onScreenX(beside.right() + 1 + gap), left = onScreenX(beside.left() - gap - frame.width());
    const bool rightFirst = screen.right() - beside.right() >= beside.left() - screen.left();
    const QRect lines = command.united(messages);
    const int xs[] = {rightFirst ? right : left, rightFirst ? left : right};
    const int ys[] = {onScreenY(beside.top()), onScreenY(lines.top() - gap - frame.height()),
                      onScreenY(lines.bottom() + 1 + gap)};
    QPoint best = frame.topLeft();
    std::tuple<int, int, long> bestScore(-1, -1, 0);
    for (int x : xs)
        for (int y : ys) {
            const QRect there(QPoint(x, y), frame.size());
            const QRect covered = there.intersected(beside);
            const std::tuple<int, int, long> score(shownFromStart(command, there), shownFromStart(messages, there),
                                                   -long(covered.width()) * covered.height());
            if (score > bestScore) {
                bestScore = score;
                best = there.topLeft();
            }
        }
    // Without a frame yet, the window's own corner goes where the frame's
    // will be.
    w->move(framed ? best : best + (inner.topLeft() - beside.topLeft()));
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
