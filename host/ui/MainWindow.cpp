#include "ui/MainWindow.h"

#include "engine/ViewPicking.h"
#include "engine/CommandDoor.h"
#include "engine/Contexts.h"
#include "engine/Engine.h"
#include "engine/Tools.h"
#include "engine/UndoQueue.h"
#include "ui/QtHost.h"
#include "ui/WindowLines.h"

#include <hevra/HEvent.h>
#include <hevra/HQtUtil.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QShortcut>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

#include <deque>

namespace hevra::ui {

namespace {

// The keys that ask the current tool to delete, complete or abort (without
// modifiers): false for others.
bool keyForTool(int key, Qt::KeyboardModifiers modifiers, engine::ToolEvent* kind = nullptr)
{
    if ((modifiers & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
    engine::ToolEvent asked;
    switch (key) {
        case Qt::Key_Delete:
        case Qt::Key_Backspace:
            asked = engine::ToolEvent::deleteKey;
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            asked = engine::ToolEvent::completeKey;
            break;
        case Qt::Key_Escape:
            asked = engine::ToolEvent::abortKey;
            break;
        default:
            return false;
    }
    if (kind) *kind = asked;
    return true;
}

// One line of text, cut at its right edge with an ellipsis when it does not
// fit (the whole text is its tooltip then).
class ElidedLine : public QLabel {
public:
    ElidedLine(const char* name)
    {
        setObjectName(name);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        // As high empty as with a text: the view keeps its size.
        setMinimumHeight(QLabel("Xg").sizeHint().height());
    }
    // False when it shows that text already.
    bool setLine(const QString& text)
    {
        QString line = text;
        line.replace('\n', ' ');
        if (line == m_line) return false;
        m_line = line;
        updateGeometry();
        elide();
        return true;
    }
    QSize sizeHint() const override
    {
        const QMargins m = contentsMargins();
        return QSize(fontMetrics().horizontalAdvance(m_line) + m.left() + m.right() + 2 * margin() + 1,
                     QLabel::sizeHint().height());
    }

protected:
    void resizeEvent(QResizeEvent* e) override
    {
        QLabel::resizeEvent(e);
        elide();
    }

private:
    void elide()
    {
        const QString shown = fontMetrics().elidedText(m_line, Qt::ElideRight, std::max(0, contentsRect().width()));
        setText(shown);
        setToolTip(shown == m_line ? QString() : m_line);
    }
    QString m_line;
};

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
            if (keyForTool(k->key(), k->modifiers())) {
                // The tool's while the line is empty, the line's while it
                // holds typing. A held key's repeats stay with the line: a
                // Backspace held to empty it does not go on to delete the
                // selection.
                if (text().isEmpty() && !k->isAutoRepeat())
                    e->ignore();
                else
                    e->accept();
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

// The output pane: the history of what was typed and what came back, as a
// terminal shows it ("// Result: ", "// Warning: ", ...), errors and
// warnings in their colours. Read-only, its text selectable; the last
// kPaneLines lines are kept. Printed text goes on the line it left open;
// every other entry starts a line of its own.
class OutputPane : public QPlainTextEdit {
public:
    enum class Kind { typed, output, result, info, warning, error };
    static constexpr int kPaneLines = 5000;
    static constexpr int kShownLines = 5;  // its height at first

    OutputPane()
    {
        setObjectName("hevraOutputPane");
        setReadOnly(true);
        setUndoRedoEnabled(false);
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        setMaximumBlockCount(kPaneLines);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        QFont mono(QStringLiteral("DejaVu Sans Mono"));
        mono.setStyleHint(QFont::Monospace);
        mono.setPixelSize(11);
        setFont(mono);
    }
    void add(Kind kind, const std::string& text)
    {
        QString t = QString::fromStdString(text);
        if (kind == Kind::output && t.isEmpty()) return;
        switch (kind) {
            case Kind::result:
                t = "// Result: " + t;
                break;
            case Kind::info:
                t = "// Info: " + t;
                break;
            case Kind::warning:
                t = "// Warning: " + t;
                break;
            case Kind::error:
                t = "// Error: " + t;
                break;
            default:
                break;
        }
        const bool endsLine = kind != Kind::output || t.endsWith('\n');
        if (kind == Kind::output && endsLine)
            t.chop(1);
        else
            while (t.endsWith('\n')) t.chop(1);  // an entry's own line ends it
        QScrollBar* bar = verticalScrollBar();
        const bool atBottom = bar->value() == bar->maximum();
        QTextCursor at(document());
        at.movePosition(QTextCursor::End);
        QTextCharFormat format;
        format.setForeground(kind == Kind::error     ? QColor("#c01818")
                             : kind == Kind::warning ? QColor("#a85c00")
                             : kind == Kind::typed   ? QColor("#1f4f99")
                                                     : palette().color(QPalette::Text));
        if (m_lineEnded || (m_lineOpen && kind != Kind::output)) at.insertText("\n", format);
        at.insertText(t, format);
        m_lineEnded = endsLine;
        m_lineOpen = !endsLine;
        if (atBottom) bar->setValue(bar->maximum());
    }
    QSize sizeHint() const override
    {
        const int frame = 2 * frameWidth() + 2 * int(document()->documentMargin());
        return QSize(120, fontMetrics().lineSpacing() * kShownLines + frame);
    }

private:
    bool m_lineEnded = false;  // the last entry ended its line: the next starts a new one
    bool m_lineOpen = false;   // the last printed text left its line open
};

// The view over the output pane, the border between them dragged to share
// the height. Its size hint has room for the border as well (the view gets
// the height it asks for).
class ViewSplitter : public QSplitter {
public:
    ViewSplitter() : QSplitter(Qt::Vertical) { setObjectName("hevraViewSplitter"); }
    QSize sizeHint() const override { return QSplitter::sizeHint() + QSize(0, (count() - 1) * handleWidth()); }
};

// What the pane gets before it is made (from the scripts run before the
// window shows).
struct PaneEntry {
    OutputPane::Kind kind;
    std::string text;
};

struct ViewportState {
    QWidget* central = nullptr;
    ViewportWidget* view = nullptr;
    CommandLine* commandLine = nullptr;
    OutputPane* pane = nullptr;
    ElidedLine* messageLine = nullptr;
    ElidedLine* toolName = nullptr;  // the current tool's title
    ElidedLine* toolHelp = nullptr;  // and its help text
    std::string tool;                // the tool current when the message line was last written
    unsigned written = 0;            // lines written to the message line so far
    std::deque<PaneEntry> early;     // for the pane, until it is made
    bool keepingEarly = false;
    // The text run from the window: its first error, whether it raised a
    // message.
    std::string firstError;
    bool raised = false;
    bool runningOwn = false;  // a text typed or keyed in the window is running
};

ViewportState& viewport()
{
    static auto* s = new ViewportState;  // lives as long as the process
    return *s;
}

// The tool line shows the current tool's title and help as they are now;
// the message line is cleared when another tool became current since it
// was written.
void followTool()
{
    ViewportState& s = viewport();
    const std::string& current = engine::currentContext();
    if (s.toolName) {
        const engine::ToolTexts t = engine::toolTexts(current);
        const bool title = s.toolName->setLine(QString::fromStdString(t.title));
        const bool help = s.toolHelp->setLine(QString::fromStdString(t.help));
        // The title's width follows it now, not at the next layout pass.
        if ((title || help) && s.central->layout()) s.central->layout()->activate();
    }
    if (s.tool == current) return;
    s.tool = current;
    if (s.messageLine) s.messageLine->setLine(QString());
}

void showLine(const std::string& text, const char* colour)
{
    followTool();
    ViewportState& s = viewport();
    if (!s.messageLine) return;
    ++s.written;
    s.messageLine->setStyleSheet(colour ? QString("color: %1;").arg(colour) : QString());
    s.messageLine->setLine(QString::fromStdString(text));
}

// An action that succeeded without writing a line takes away what an
// earlier one left there (a stale error).
void clearLineUnless(unsigned writtenBefore)
{
    ViewportState& s = viewport();
    if (s.messageLine && s.written == writtenBefore) s.messageLine->setLine(QString());
}

// A window's action (an edit in a plug-in's window) that ran its texts with
// undo on, each succeeding, without writing a line takes away what an
// earlier one left there, as a text typed does. `ranBefore`: the journal's
// length before the action.
void clearLineAfterWindowAction(size_t ranBefore, unsigned writtenBefore)
{
    const std::vector<engine::JournalEntry>& ran = engine::journal();
    if (ranBefore > ran.size()) return;  // the journal was shortened meanwhile
    bool edited = false;
    for (size_t i = ranBefore; i < ran.size(); ++i) {
        if (ran[i].depth != 0 || !ran[i].undo) continue;
        if (!ran[i].status) return;
        edited = true;
    }
    if (edited) clearLineUnless(writtenBefore);
}

// An entry of the output pane (kept for it until it is made).
void toPane(OutputPane::Kind kind, const std::string& text)
{
    ViewportState& s = viewport();
    if (s.pane) {
        s.pane->add(kind, text);
    } else if (s.keepingEarly) {
        s.early.push_back(PaneEntry{kind, text});
        if (s.early.size() > OutputPane::kPaneLines) s.early.pop_front();
    }
}

void showMessage(const engine::Message& m)
{
    showOnActiveWindow(m);  // an error in a plug-in's window shows there too
    ViewportState& s = viewport();
    s.raised = true;
    switch (m.kind) {
        case engine::MessageKind::error:
            if (s.firstError.empty()) s.firstError = m.text;
            toPane(OutputPane::Kind::error, m.text);
            showLine("Error: " + m.text, "#c01818");
            break;
        case engine::MessageKind::warning:
            toPane(OutputPane::Kind::warning, m.text);
            showLine("Warning: " + m.text, "#a85c00");
            break;
        case engine::MessageKind::info:
            // An information line reporting a result reads as result lines do.
            if (m.text.compare(0, 8, "Result: ") == 0)
                toPane(OutputPane::Kind::result, m.text.substr(8));
            else
                toPane(OutputPane::Kind::info, m.text);
            showLine(m.text, nullptr);
            break;
    }
}

// The last line of a text with something in it.
bool lastLine(const std::string& text, std::string& line)
{
    size_t end = text.find_last_not_of("\r\n");
    if (end == std::string::npos) return false;
    size_t start = text.find_last_of('\n', end);
    start = start == std::string::npos ? 0 : start + 1;
    line = text.substr(start, end - start + 1);
    return true;
}

// The pane gets the whole text; the message line shows its last line.
void showOutput(const std::string& text)
{
    toPane(OutputPane::Kind::output, text);
    std::string line;
    if (lastLine(text, line)) showLine(line, nullptr);
}

// A text run with display on shows in the pane as typed text does; one that
// the window did not run itself (a tool's edit, a window's command) also
// shows on the message line, as what was just done.
void showDisplayed(const std::string& text, int depth)
{
    toPane(OutputPane::Kind::typed, text);
    std::string line;
    if (!(viewport().runningOwn && depth == 0) && lastLine(text, line)) showLine(line, nullptr);
}

// The window hears the messages, the printed text and the texts run with
// display on (or stops hearing them).
void listen(bool on)
{
    engine::setMessageListener(on ? showMessage : nullptr);
    engine::setOutputListener(on ? showOutput : nullptr);
    engine::setDisplayListener(on ? showDisplayed : nullptr);
}

// Runs text typed or keyed by the user, as from the event loop. A text that
// fails leaves its first error on the message line: the reason a command
// gave, not the plain "failed" that follows it.
engine::TextOutcome runUserText(const std::string& text, const std::string& source)
{
    ViewportState& s = viewport();
    const unsigned written = s.written;
    s.firstError.clear();
    s.raised = false;
    engine::TextOutcome o;
    s.runningOwn = true;
    engine::runAsFromEventLoop([&] { o = engine::runText(text, source, true, true); });
    s.runningOwn = false;
    engine::runIdleQueue();
    if (!o.status) {
        if (s.firstError.empty())
            showMessage(engine::Message{engine::MessageKind::error, o.error});
        else
            showLine("Error: " + s.firstError, "#c01818");
    } else {
        clearLineUnless(written);
    }
    followTool();
    if (ViewportWidget* view = s.view) view->updatePicture();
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
    // A release or a key that queued a step and wrote nothing clears the
    // line, as a command typed does.
    const bool ends = kind != static_cast<int>(engine::ToolEvent::press) &&
                      kind != static_cast<int>(engine::ToolEvent::drag) &&
                      kind != static_cast<int>(engine::ToolEvent::hold);
    const size_t queued = ends ? engine::undoQueue().size() : 0;
    const unsigned written = viewport().written;
    std::string error;
    if (!engine::deliverToolEvent(static_cast<engine::ToolEvent>(kind), e, &error))
        showMessage(engine::Message{engine::MessageKind::error, error});
    else if (ends && engine::undoQueue().size() > queued)
        clearLineUnless(written);
    engine::runIdleQueue();
    followTool();
    updatePicture();
}

void ViewportWidget::toolKey(int toolEvent)
{
    deliver(toolEvent, m_last.x(), m_last.y());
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
    // The keys for the tool are the window's (showViewport), while it is
    // the active window; F frames.
    engine::ToolEvent kind = engine::ToolEvent::abortKey;
    if (keyForTool(event->key(), event->modifiers(), &kind)) {
        toolKey(static_cast<int>(kind));
        return;
    }
    if (event->key() == Qt::Key_F && event->modifiers() == Qt::NoModifier && !busy()) {
        std::string error;
        if (!engine::frameView(&error)) showMessage(engine::Message{engine::MessageKind::error, error});
        updatePicture();
        return;
    }
    QWidget::keyPressEvent(event);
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
        s.messageLine = new ElidedLine("hevraMessageLine");
        s.messageLine->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // The current tool: its title, then its help.
        s.toolName = new ElidedLine("hevraToolName");
        s.toolName->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
        s.toolName->setMaximumWidth(240);
        QFont bold = s.toolName->font();
        bold.setBold(true);
        s.toolName->setFont(bold);
        s.toolHelp = new ElidedLine("hevraToolHelp");
        auto* toolRow = new QHBoxLayout;
        toolRow->addWidget(s.toolName);
        toolRow->addWidget(s.toolHelp, 1);
        // The view takes what the window gains.
        s.pane = new OutputPane;
        auto* split = new ViewSplitter;
        split->setChildrenCollapsible(false);
        split->addWidget(s.view);
        split->addWidget(s.pane);
        split->setStretchFactor(0, 1);
        split->setStretchFactor(1, 0);
        for (PaneEntry& e : s.early) s.pane->add(e.kind, e.text);
        s.early.clear();
        s.keepingEarly = false;
        layout->addWidget(split, 1);
        layout->addWidget(s.commandLine);
        layout->addWidget(s.messageLine);
        layout->addLayout(toolRow);
        QObject::connect(s.commandLine, &QLineEdit::returnPressed, s.commandLine, [] {
            ViewportState& st = viewport();
            const QString typed = st.commandLine->text();
            st.commandLine->entered(typed);
            engine::TextOutcome o = runUserText(typed.toStdString(), "<command line>");
            if (!o.status) return;  // stays to be corrected
            // The result; on the message line only when the text raised no
            // message of its own (a plug-in's "Loaded ..." says more).
            if (!o.result.isNone()) {
                toPane(OutputPane::Kind::result, o.result.toString());
                if (!st.raised) showLine("// Result: " + o.result.toString(), nullptr);
            }
            st.commandLine->setText(QString());  // also forgets its typing's undo
        });
        auto* undo = new QShortcut(QKeySequence("Ctrl+Z"), main);
        QObject::connect(undo, &QShortcut::activated, [] { undoKey(true); });
        for (const char* keys : {"Ctrl+Y", "Ctrl+Shift+Z"}) {
            auto* redo = new QShortcut(QKeySequence(keys), main);
            QObject::connect(redo, &QShortcut::activated, [] { undoKey(false); });
        }
        // Delete, Return and Escape go to the tool wherever the focus is in
        // the window, but in a command line with typing of its own.
        for (int key : {Qt::Key_Delete, Qt::Key_Backspace, Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
            auto* shortcut = new QShortcut(QKeySequence(key), main);
            engine::ToolEvent kind = engine::ToolEvent::abortKey;
            keyForTool(key, Qt::NoModifier, &kind);
            QObject::connect(shortcut, &QShortcut::activated, [kind] {
                if (viewport().view) viewport().view->toolKey(static_cast<int>(kind));
            });
        }
        main->setCentralWidget(s.central);
        // The view has an X window of its own on a desktop, so that screen
        // tools (and the desktop tests) find it.
        if (QGuiApplication::platformName() == "xcb") {
            // It alone: not its siblings, nor what holds them.
            QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
            s.view->setAttribute(Qt::WA_DontCreateNativeAncestors);
            s.view->setAttribute(Qt::WA_NativeWindow);
        }
        s.tool = engine::currentContext();
        followTool();
        listen(true);
        QObject::connect(s.central, &QObject::destroyed, [] {
            viewport() = ViewportState{};
            listen(false);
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

void keepOutputForViewport()
{
    ViewportState& s = viewport();
    if (s.central) return;
    s.keepingEarly = true;
    listen(true);
}

ViewportWidget* viewportWidget()
{
    return viewport().view;
}

int runViewport()
{
    QMainWindow* main = HQtUtil::mainWindow();
    while (main->isVisible() && !quitRequested()) {
        const size_t ran = engine::journal().size();
        const unsigned written = viewport().written;
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        clearLineAfterWindowAction(ran, written);
        engine::runIdleQueue();
        followTool();  // a window's action may have changed the tool
    }
    main->hide();
    return 0;
}

}  // namespace hevra::ui
