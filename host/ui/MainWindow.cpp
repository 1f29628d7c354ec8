#include "ui/MainWindow.h"

#include "engine/ViewPicking.h"
#include "engine/CommandDoor.h"
#include "engine/Contexts.h"
#include "engine/Engine.h"
#include "engine/Tools.h"
#include "ui/QtHost.h"
#include "ui/WindowLines.h"

#include <hevra/HEvent.h>
#include <hevra/HQtUtil.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

namespace hevra::ui {

namespace {

// The command line: Up and Down walk the texts entered; the undo and redo
// keys are its own only while it has typing to take back.
class CommandLine : public QLineEdit {
public:
    CommandLine()
    {
        setObjectName("hevraCommandLine");
        setPlaceholderText("Command");
    }
    void entered(const QString& text)
    {
        if (!text.isEmpty() && (m_history.isEmpty() || m_history.back() != text)) m_history.push_back(text);
        m_position = m_history.size();
        m_draft.clear();
    }

protected:
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::ShortcutOverride) {
            auto* k = static_cast<QKeyEvent*>(e);
            const bool undoKey = k->matches(QKeySequence::Undo);
            const bool redoKey =
                k->matches(QKeySequence::Redo) || (k->key() == Qt::Key_Y && k->modifiers() == Qt::ControlModifier);
            if ((undoKey && !isUndoAvailable()) || (redoKey && !isRedoAvailable())) {
                e->ignore();  // the window's undo and redo
                return true;
            }
        }
        return QLineEdit::event(e);
    }
    void keyPressEvent(QKeyEvent* e) override
    {
        if (e->key() != Qt::Key_Up && e->key() != Qt::Key_Down) {
            QLineEdit::keyPressEvent(e);
            return;
        }
        if (m_position == m_history.size()) m_draft = text();
        if (e->key() == Qt::Key_Up && m_position > 0) --m_position;
        if (e->key() == Qt::Key_Down && m_position < m_history.size()) ++m_position;
        setText(m_position < m_history.size() ? m_history[m_position] : m_draft);
    }

private:
    QStringList m_history;
    int m_position = 0;
    QString m_draft;  // what was typed before walking the history
};

struct ViewportState {
    QWidget* central = nullptr;
    ViewportWidget* view = nullptr;
    CommandLine* commandLine = nullptr;
    QLabel* messageLine = nullptr;
    std::string tool;  // the tool current when the message line was last written
};

ViewportState& viewport()
{
    static auto* s = new ViewportState;  // lives as long as the process
    return *s;
}

// The line is cleared when another tool became current since it was written.
void followTool()
{
    ViewportState& s = viewport();
    if (s.tool == engine::currentContext()) return;
    s.tool = engine::currentContext();
    if (s.messageLine) s.messageLine->clear();
}

void showLine(const std::string& text, const char* colour)
{
    followTool();
    QLabel* line = viewport().messageLine;
    if (!line) return;
    line->setStyleSheet(colour ? QString("color: %1;").arg(colour) : QString());
    line->setText(QString::fromStdString(text));
}

void showMessage(const engine::Message& m)
{
    showOnActiveWindow(m);  // an error in a plug-in's window shows there too
    switch (m.kind) {
        case engine::MessageKind::error:
            showLine("Error: " + m.text, "#c01818");
            break;
        case engine::MessageKind::warning:
            showLine("Warning: " + m.text, "#a85c00");
            break;
        case engine::MessageKind::info:
            showLine(m.text, nullptr);
            break;
    }
}

// The last line of printed text shows.
void showOutput(const std::string& text)
{
    size_t end = text.find_last_not_of("\r\n");
    if (end == std::string::npos) return;
    size_t start = text.find_last_of('\n', end);
    showLine(
        text.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1) + 1),
        nullptr);
}

// Runs text typed or keyed by the user, as from the event loop.
engine::TextOutcome runUserText(const std::string& text, const std::string& source)
{
    engine::TextOutcome o;
    engine::runAsFromEventLoop([&] { o = engine::runText(text, source, true, true); });
    engine::runIdleQueue();
    if (!o.status) {
        const auto& log = engine::messages();
        if (log.empty() || log.back().kind != engine::MessageKind::error)
            showMessage(engine::Message{engine::MessageKind::error, o.error});
    }
    followTool();
    if (ViewportWidget* view = viewport().view) view->updatePicture();
    return o;
}

void undoKey(bool undo)
{
    ViewportState& s = viewport();
    if (s.view && s.view->busy()) return;  // not in the middle of a gesture
    runUserText(undo ? "undo" : "redo", undo ? "<Ctrl+Z>" : "<Ctrl+Y>");
}

}  // namespace

ViewportWidget::ViewportWidget(QWidget* parent) : QWidget(parent), m_hold(new QTimer(this))
{
    setObjectName("hevraViewport");
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMinimumSize(32, 24);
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

void ViewportWidget::resizeEvent(QResizeEvent*)
{
    if (busy()) {
        m_resized = true;  // taken at the gesture's end
        return;
    }
    takeWidgetSize();
}

// The view takes the widget's size (what fits: 1 to 8192 pixels a side).
void ViewportWidget::takeWidgetSize()
{
    m_resized = false;
    const QSize s(std::min(width(), 8192), std::min(height(), 8192));
    if (s == m_applied || s.isEmpty()) return;
    const engine::ViewSettings& v = engine::activeViewSettings();
    std::string error;
    if (s != QSize(v.width, v.height) && !engine::setViewSize(s.width(), s.height(), &error)) return;
    m_applied = s;
    updatePicture();
}

void ViewportWidget::updatePicture()
{
    const engine::ViewSettings& v = engine::activeViewSettings();
    const QSize wanted(v.width, v.height);
    if (wanted != m_applied && !busy()) {
        // A script set the view's size: the window follows.
        m_applied = wanted;
        if (isVisible() && size() != wanted) {
            QWidget* top = window();
            top->resize(top->size() + wanted - size());
        }
    }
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
    if (m_picture.size() != size()) painter.fillRect(rect(), Qt::darkGray);
    painter.drawImage(0, 0, m_picture);
}

void ViewportWidget::deliver(int kind, int x, int y)
{
    HEvent::State e;
    e.x = static_cast<short>(std::clamp(x, -32768, 32767));
    e.y = static_cast<short>(std::clamp(engine::activeViewSettings().height - 1 - y, -32768, 32767));
    e.button = static_cast<HEvent::MouseButtonType>(m_button);
    e.shift = m_shift;
    e.control = m_control;
    bool held = static_cast<engine::ToolEvent>(kind) != engine::ToolEvent::release;
    e.leftHeld = held && m_button == HEvent::mouseButtonLeft;
    e.middleHeld = held && m_button == HEvent::mouseButtonMiddle;
    std::string error;
    if (!engine::deliverToolEvent(static_cast<engine::ToolEvent>(kind), e, &error))
        showMessage(engine::Message{engine::MessageKind::error, error});
    engine::runIdleQueue();
    followTool();
    updatePicture();
}

void ViewportWidget::mousePressEvent(QMouseEvent* event)
{
    if (m_gesture || m_navigating) return;
    m_last = event->pos();
    const Qt::KeyboardModifiers mods = event->modifiers();
    if ((mods & Qt::AltModifier) || event->button() == Qt::RightButton) {
        engine::Navigation how;
        if (mods & Qt::AltModifier)
            how = event->button() == Qt::LeftButton     ? engine::Navigation::orbit
                  : event->button() == Qt::MiddleButton ? engine::Navigation::pan
                                                        : engine::Navigation::dolly;
        else
            how = (mods & Qt::ShiftModifier)     ? engine::Navigation::pan
                  : (mods & Qt::ControlModifier) ? engine::Navigation::dolly
                                                 : engine::Navigation::orbit;
        m_navigating = true;
        m_navigation = static_cast<int>(how);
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
        std::string error;
        if (!engine::navigateCamera(static_cast<engine::Navigation>(m_navigation), delta.x(), -delta.y(), &error))
            showMessage(engine::Message{engine::MessageKind::error, error});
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
    } else if (m_gesture) {
        m_gesture = false;
        m_hold->stop();
        m_shift = event->modifiers() & Qt::ShiftModifier;
        m_control = event->modifiers() & Qt::ControlModifier;
        deliver(static_cast<int>(engine::ToolEvent::release), m_last.x(), m_last.y());
    }
    if (m_resized) takeWidgetSize();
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
        s.commandLine = new CommandLine;
        s.messageLine = new QLabel;
        s.messageLine->setObjectName("hevraMessageLine");
        s.messageLine->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        // As high empty as with a message: the view keeps its size.
        s.messageLine->setMinimumHeight(QLabel("Xg").sizeHint().height());
        s.messageLine->setTextInteractionFlags(Qt::TextSelectableByMouse);
        layout->addWidget(s.view, 1);
        layout->addWidget(s.commandLine);
        layout->addWidget(s.messageLine);
        QObject::connect(s.commandLine, &QLineEdit::returnPressed, s.commandLine, [] {
            ViewportState& st = viewport();
            const QString typed = st.commandLine->text();
            st.commandLine->entered(typed);
            engine::TextOutcome o = runUserText(typed.toStdString(), "<command line>");
            if (!o.status) return;  // stays to be corrected
            if (!o.result.isNone()) showLine("// Result: " + o.result.toString(), nullptr);
            st.commandLine->setText(QString());  // also forgets its typing's undo
        });
        auto* undo = new QShortcut(QKeySequence("Ctrl+Z"), main);
        QObject::connect(undo, &QShortcut::activated, [] { undoKey(true); });
        for (const char* keys : {"Ctrl+Y", "Ctrl+Shift+Z"}) {
            auto* redo = new QShortcut(QKeySequence(keys), main);
            QObject::connect(redo, &QShortcut::activated, [] { undoKey(false); });
        }
        main->setCentralWidget(s.central);
        // The view has an X window of its own on a desktop, so that screen
        // tools (and the desktop tests) find it.
        if (QGuiApplication::platformName() == "xcb") {
            s.view->setAttribute(Qt::WA_DontCreateNativeAncestors);
            s.view->setAttribute(Qt::WA_NativeWindow);
        }
        s.tool = engine::currentContext();
        engine::setMessageListener(showMessage);
        engine::setOutputListener(showOutput);
        QObject::connect(s.central, &QObject::destroyed, [] {
            viewport() = ViewportState{};
            engine::setMessageListener(nullptr);
            engine::setOutputListener(nullptr);
        });
    }
    s.view->updatePicture();
    // As large as the view wants (adjustSize would stop at two thirds of the screen).
    main->resize(main->sizeHint());
    main->show();
    s.view->setFocus();
    processEvents();
    watchWindows();
    return main;
}

ViewportWidget* viewportWidget()
{
    return viewport().view;
}

int runViewport()
{
    QMainWindow* main = HQtUtil::mainWindow();
    while (main->isVisible() && !quitRequested()) {
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        engine::runIdleQueue();
    }
    main->hide();
    return 0;
}

}  // namespace hevra::ui
