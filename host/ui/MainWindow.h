// The viewport window: the host main window showing the active view (its
// picture painted from the view's framebuffer, so any Qt platform shows
// it), a command line and the message line.
//
// Mouse input over the view goes to the current tool as events (press,
// drags, a hold when the button rests 0.5 s, release; y counted from the
// bottom); Delete, Return and Escape ask it to delete, complete or abort.
// Alt with the left, middle or right button orbits, pans or dollies the
// camera instead, refused (on the message line) while the camera's
// transform has its translate or rotate locked.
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

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    QSize sizeHint() const override;

private:
    void deliver(int kind, int x, int y);
    QImage m_picture;
    QTimer* m_hold;
    bool m_navigating = false, m_gesture = false;
    int m_button = 0;  // HEvent's button of the gesture
    bool m_shift = false, m_control = false;
    QPoint m_last;
};

// Puts the view, the command line and the message line into the host main
// window and shows it (made once).
QWidget* showViewport();
// The view widget of the shown viewport (nullptr before showViewport).
ViewportWidget* viewportWidget();
// Runs the Qt event loop until the main window is closed.
int runViewport();

}  // namespace hevra::ui
