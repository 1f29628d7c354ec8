// The viewport window: the host main window showing the active view (its
// picture painted from the view's framebuffer, so any Qt platform shows
// it), the output pane under it (what was typed and what came back, as a
// terminal shows it, errors and warnings coloured; its border with the view
// dragged to size it), a command line, the message line and the tool line
// (the current tool's title and help text, as the tool has them after each
// action).
//
// The view fills the window's free area: the window resized, the active
// view takes the new size (and its camera the new aspect); `viewSize` run
// while the window shows resizes the window so that the view gets that
// size. A resize during a mouse gesture waits for its end.
//
// Mouse input over the view goes to the current tool as events (press,
// drags, a hold when the button rests 0.5 s, release; y counted from the
// bottom); Delete (or Backspace), Return and Escape ask it to delete,
// complete or abort, wherever the focus is in the window but in a command
// line holding typing (a held key's repeats stay with the line). F in the view frames the selection. The camera
// moves with the hand instead: Alt with the left, middle or right button
// orbits, pans or dollies, and so do the right button alone, with Shift
// and with Ctrl (for desktops whose window manager takes Alt+drag).
// Refused (on the message line) while the camera's transform has its
// translate or rotate locked.
//
// Ctrl+Z undoes, Ctrl+Y and Ctrl+Shift+Z redo, anywhere in the window but in
// a command line that has typing of its own to undo. The command line runs
// its text with undo on; Up and Down walk the texts entered before; a text
// that failed stays to be corrected. The message line shows the latest
// message, result or printed line as it comes, errors and warnings marked;
// a text that failed leaves its first error there (the reason a command
// gave), and a text's result shows there only when the text raised no
// message of its own. It clears when another tool becomes current and after
// a text, key or pick that succeeded without writing a line. Lines too long
// for the window end in an ellipsis, their whole text in the tooltip.
#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QTimer;

namespace hevra::ui {

class ViewportWidget : public QWidget {
public:
    explicit ViewportWidget(QWidget* parent = nullptr);
    // Draws the view again (after commands, events and resizes).
    void updatePicture();
    const QImage& picture() const { return m_picture; }
    // A mouse gesture (a tool's or the camera's) is under way.
    bool busy() const { return m_gesture || m_navigating; }
    // Asks the current tool to delete, complete or abort (an
    // engine::ToolEvent).
    void toolKey(int toolEvent);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    QSize sizeHint() const override;

private:
    void deliver(int kind, int x, int y);
    void takeWidgetSize();
    QImage m_picture;
    QTimer* m_hold;
    bool m_navigating = false, m_gesture = false, m_resized = false;
    int m_button = 0;      // HEvent's button of the gesture
    int m_navigation = 0;  // engine::Navigation of the camera gesture
    bool m_shift = false, m_control = false;
    QPoint m_last;
    QSize m_applied;  // the view size last taken from or given to the window
};

// Puts the view, the output pane, the command line and the message line
// into the host main window and shows it (made once).
QWidget* showViewport();
// From now on the messages and printed text are kept for the output pane
// (the scripts run before the window shows): call before them.
void keepOutputForViewport();
// The view widget of the shown viewport (nullptr before showViewport).
ViewportWidget* viewportWidget();
// Runs the Qt event loop until the main window is closed or `quit` runs.
int runViewport();

}  // namespace hevra::ui
