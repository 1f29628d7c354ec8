#include "ui/MainWindow.h"

#include "engine/ViewPicking.h"
#include "engine/CommandDoor.h"
#include "engine/Engine.h"
#include "engine/Tools.h"
#include "ui/QtHost.h"

#include <hevra/HEvent.h>
#include <hevra/HQtUtil.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace hevra::ui {

namespace {

struct ViewportState {
    QWidget* central = nullptr;
    ViewportWidget* view = nullptr;
    QLineEdit* commandLine = nullptr;
    QLabel* messageLine = nullptr;
};

ViewportState& viewport()
{
    static auto* s = new ViewportState;  // lives as long as the process
    return *s;
}

void showMessage(const std::string& text)
{
    if (QLabel* line = viewport().messageLine) line->setText(QString::fromStdString(text));
}

void showLastMessage()
{
    const auto& messages = engine::messages();
    if (!messages.empty()) showMessage(messages.back().text);
}

}  // namespace

ViewportWidget::ViewportWidget(QWidget* parent) : QWidget(parent), m_hold(new QTimer(this))
{
    setObjectName("hevraViewport");
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(false);
    m_hold->setSingleShot(true);
    m_hold->setInterval(500);
    connect(m_hold, &QTimer::timeout, this, [this] {
        if (m_gesture) deliver(static_cast<int>(engine::ToolEvent::hold), m_last.x(), m_last.y());
    });
    updatePicture();
}

QSize ViewportWidget::sizeHint() const
{
    const engine::ViewSettings& v = engine::activeViewSettings();
    return QSize(v.width, v.height);
}

void ViewportWidget::updatePicture()
{
    const engine::ViewSettings& v = engine::activeViewSettings();
    if (minimumSize() != QSize(v.width, v.height) || maximumSize() != QSize(v.width, v.height))
        setFixedSize(v.width, v.height);
    geometry::Image image;
    std::string error;
    if (engine::viewPicture(image, &error) && image.bytes()) {
        m_picture =
            QImage(image.bytes(), image.width(), image.height(), image.width() * 4, QImage::Format_RGBA8888).copy();
    } else {
        m_picture = QImage(v.width, v.height, QImage::Format_RGBA8888);
        m_picture.fill(Qt::darkGray);
    }
    update();
}

void ViewportWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(0, 0, m_picture);
}

void ViewportWidget::deliver(int kind, int x, int y)
{
    HEvent::State e;
    e.x = static_cast<short>(std::clamp(x, -32768, 32767));
    e.y = static_cast<short>(std::clamp(height() - 1 - y, -32768, 32767));
    e.button = static_cast<HEvent::MouseButtonType>(m_button);
    e.shift = m_shift;
    e.control = m_control;
    bool held = static_cast<engine::ToolEvent>(kind) != engine::ToolEvent::release;
    e.leftHeld = held && m_button == HEvent::mouseButtonLeft;
    e.middleHeld = held && m_button == HEvent::mouseButtonMiddle;
    std::string error;
    if (!engine::deliverToolEvent(static_cast<engine::ToolEvent>(kind), e, &error))
        showMessage(error);
    else
        showLastMessage();
    updatePicture();
}

void ViewportWidget::mousePressEvent(QMouseEvent* event)
{
    if (m_gesture || m_navigating) return;
    m_last = event->pos();
    if (event->modifiers() & Qt::AltModifier) {
        m_navigating = true;
        m_button = event->button();
        return;
    }
    if (event->button() != Qt::LeftButton && event->button() != Qt::MiddleButton) return;
    m_gesture = true;
    m_button = event->button() == Qt::LeftButton ? HEvent::mouseButtonLeft : HEvent::mouseButtonMiddle;
    m_shift = event->modifiers() & Qt::ShiftModifier;
    m_control = event->modifiers() & Qt::ControlModifier;
    deliver(static_cast<int>(engine::ToolEvent::press), m_last.x(), m_last.y());
    m_hold->start();
}

void ViewportWidget::mouseMoveEvent(QMouseEvent* event)
{
    QPoint delta = event->pos() - m_last;
    m_last = event->pos();
    if (m_navigating) {
        engine::Navigation how = m_button == Qt::LeftButton     ? engine::Navigation::orbit
                                 : m_button == Qt::MiddleButton ? engine::Navigation::pan
                                                                : engine::Navigation::dolly;
        std::string error;
        if (!engine::navigateCamera(how, delta.x(), -delta.y(), &error)) showMessage(error);
        updatePicture();
        return;
    }
    if (!m_gesture) return;
    m_shift = event->modifiers() & Qt::ShiftModifier;
    m_control = event->modifiers() & Qt::ControlModifier;
    deliver(static_cast<int>(engine::ToolEvent::drag), m_last.x(), m_last.y());
    m_hold->start();
}

void ViewportWidget::mouseReleaseEvent(QMouseEvent* event)
{
    m_last = event->pos();
    if (m_navigating) {
        m_navigating = false;
        return;
    }
    if (!m_gesture) return;
    m_gesture = false;
    m_hold->stop();
    m_shift = event->modifiers() & Qt::ShiftModifier;
    m_control = event->modifiers() & Qt::ControlModifier;
    deliver(static_cast<int>(engine::ToolEvent::release), m_last.x(), m_last.y());
}

void ViewportWidget::keyPressEvent(QKeyEvent* event)
{
    engine::ToolEvent kind;
    switch (event->key()) {
        case Qt::Key_Delete:
        case Qt::Key_Backspace:
            kind = engine::ToolEvent::deleteKey;
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            kind = engine::ToolEvent::completeKey;
            break;
        case Qt::Key_Escape:
            kind = engine::ToolEvent::abortKey;
            break;
        default:
            QWidget::keyPressEvent(event);
            return;
    }
    deliver(static_cast<int>(kind), m_last.x(), m_last.y());
}

QWidget* showViewport()
{
    ViewportState& s = viewport();
    QMainWindow* main = HQtUtil::mainWindow();
    if (!s.central) {
        s.central = new QWidget;
        auto* layout = new QVBoxLayout(s.central);
        s.view = new ViewportWidget;
        s.commandLine = new QLineEdit;
        s.commandLine->setObjectName("hevraCommandLine");
        s.commandLine->setPlaceholderText("Command");
        s.messageLine = new QLabel;
        s.messageLine->setObjectName("hevraMessageLine");
        layout->addWidget(s.view);
        layout->addWidget(s.commandLine);
        layout->addWidget(s.messageLine);
        QObject::connect(s.commandLine, &QLineEdit::returnPressed, s.commandLine, [] {
            ViewportState& st = viewport();
            std::string text = st.commandLine->text().toStdString();
            engine::runAsFromEventLoop([&] {
                engine::TextOutcome o = engine::runText(text, "<command line>", true, true);
                showMessage(o.status ? (o.result.isNone() ? std::string() : o.result.toString()) : o.error);
            });
            engine::runIdleQueue();
            st.commandLine->clear();
            st.view->updatePicture();
        });
        main->setCentralWidget(s.central);
    }
    s.view->updatePicture();
    main->show();
    main->adjustSize();
    s.view->setFocus();
    processEvents();
    return main;
}

ViewportWidget* viewportWidget()
{
    return viewport().view;
}

int runViewport()
{
    QMainWindow* main = HQtUtil::mainWindow();
    while (main->isVisible()) {
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        engine::runIdleQueue();
    }
    return 0;
}

}  // namespace hevra::ui
