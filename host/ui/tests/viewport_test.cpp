// The viewport window: mouse input sent to the view by QTest reaches the
// current tool as events, Alt navigation moves the camera unless it is
// locked.
#include "testing/EngineFixture.h"
#include "engine/ViewPicking.h"
#include "engine/Plugins.h"
#include "engine/UndoQueue.h"
#include "scene/Scene.h"
#include "ui/MainWindow.h"

#include <hevra/HFnCamera.h>
#include <hevra/HGlobal.h>
#include <hevra/HQtUtil.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTest>
#include <QTextBlock>

namespace hevra::testing {
namespace {

class ViewportTest : public EngineTest {
public:
    static void SetUpTestSuite()
    {
        EngineTest::SetUpTestSuite();
        loadPlugins({"testContext"});
    }

protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        value("testContextLog -clear");
        ui::showViewport();
        view = ui::viewportWidget();
        ASSERT_NE(view, nullptr);
        ASSERT_EQ(view->size(), QSize(640, 480));
    }
    static Strings log() { return value("testContextLog").toStringArray(); }
    void move(QPoint to, Qt::MouseButton button, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QMouseEvent e(QEvent::MouseMove, to, view->mapToGlobal(to), Qt::NoButton, button, modifiers);
        QApplication::sendEvent(view, &e);
    }
    template <class W = QLabel>
    static W* widget(const char* name)
    {
        for (QWidget* w : QApplication::allWidgets())
            if (w->objectName() == name) return static_cast<W*>(w);
        return nullptr;
    }
    static std::string text(const char* name)
    {
        QLabel* label = widget(name);
        return label ? label->text().toStdString() : std::string("<no " + std::string(name) + ">");
    }
    std::string messageLine() { return text("hevraMessageLine"); }
    // Types the text into the command line and presses Return there.
    static void enter(const std::string& typed)
    {
        auto* line = widget<QLineEdit>("hevraCommandLine");
        ASSERT_NE(line, nullptr);
        line->setText(QString::fromStdString(typed));
        QTest::keyClick(line, Qt::Key_Return);
    }
    ui::ViewportWidget* view = nullptr;
};

TEST_F(ViewportTest, MouseInputReachesTheToolInOrder)
{
    ASSERT_TRUE(run("testContextCmd; setToolTo testContextCmd1").ok);
    QTest::mousePress(view, Qt::LeftButton, Qt::ShiftModifier, QPoint(10, 470));
    move(QPoint(40, 440), Qt::LeftButton);
    QTest::qWait(650);  // the button held still: a hold
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, QPoint(41, 439));
    QTest::mousePress(view, Qt::MiddleButton, Qt::ControlModifier, QPoint(320, 240));
    QTest::mouseRelease(view, Qt::MiddleButton, Qt::ControlModifier, QPoint(320, 240));
    QTest::keyClick(view, Qt::Key_Delete);
    // y counts from the bottom row (479).
    EXPECT_EQ(log(),
              (Strings{"makeObj", "editFlags testContextCmd1", "setup", "press 10 9 left s1 c0 l1 m0",
                       "drag 40 39 left s0 c0 l1 m0", "hold 40 39 left s0 c0 l1 m0", "release 41 40 left s0 c0 l0 m0",
                       "press 320 239 middle s0 c1 l0 m1", "release 320 239 middle s0 c1 l0 m0", "delete"}));
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_EQ(value("currentCtx").toString(), "selectTool");
}

TEST_F(ViewportTest, AltNavigationIsRefusedWhileTheCameraIsLocked)
{
    ASSERT_TRUE(run("viewCamera eyeCam; testContextCmd; setToolTo testContextCmd1").ok);
    auto eye = [] { return value("getAttr eyeCam.translate").toString(); };
    const std::string start = eye();
    QTest::mousePress(view, Qt::LeftButton, Qt::AltModifier, QPoint(300, 200));
    move(QPoint(340, 210), Qt::LeftButton, Qt::AltModifier);
    QTest::mouseRelease(view, Qt::LeftButton, Qt::AltModifier, QPoint(340, 210));
    const std::string orbited = eye();
    EXPECT_NE(orbited, start);
    // The tool saw none of it.
    EXPECT_EQ(log(), (Strings{"makeObj", "editFlags testContextCmd1", "setup"}));

    ASSERT_TRUE(run("setAttr -lock 1 eyeCam.translate").ok);
    for (Qt::MouseButton b : {Qt::LeftButton, Qt::MiddleButton, Qt::RightButton}) {
        QTest::mousePress(view, b, Qt::AltModifier, QPoint(300, 200));
        move(QPoint(350, 230), b, Qt::AltModifier);
        QTest::mouseRelease(view, b, Qt::AltModifier, QPoint(350, 230));
        EXPECT_EQ(eye(), orbited);
        EXPECT_NE(messageLine().find("locked"), std::string::npos) << messageLine();
    }
    ASSERT_TRUE(run("setAttr -lock 0 eyeCam.translate; setAttr -lock 1 eyeCam.rotate").ok);
    QTest::mousePress(view, Qt::MiddleButton, Qt::AltModifier, QPoint(300, 200));
    move(QPoint(350, 230), Qt::MiddleButton, Qt::AltModifier);
    QTest::mouseRelease(view, Qt::MiddleButton, Qt::AltModifier, QPoint(350, 230));
    EXPECT_EQ(eye(), orbited);
    ASSERT_TRUE(run("setAttr -lock 0 eyeCam.rotate").ok);
}

TEST_F(ViewportTest, ThePictureIsTheView)
{
    ASSERT_TRUE(run("meshPlane -w 4 -h 4 -sx 4 -sy 4 -n plane; viewCamera topCam").ok);
    view->updatePicture();
    const QImage& picture = view->picture();
    ASSERT_EQ(picture.size(), QSize(640, 480));
    // The plane covers the middle, the background the corners.
    EXPECT_NE(picture.pixel(300, 250), picture.pixel(5, 5));
    QImage grabbed = view->grab().toImage();
    EXPECT_EQ(grabbed.size(), QSize(640, 480));
}

TEST_F(ViewportTest, TheMessageLineShowsTheLatestOfAnyKindAndClearsWithTheTool)
{
    struct Case {
        std::string typed, shown;
    };
    for (const Case& c : std::vector<Case>{
             {"print \"printed\\n\"", "printed"},
             {"redo", "Warning: There are no more commands to redo."},
             {"createNode transform -n shown", "// Result: shown"},
             {"undo", "Undo: createNode transform -n shown"},
             {"setAttr nothere.x 1", "Error: <command line>:1:1: setAttr: No node named \"nothere\"."},
         }) {
        enter(c.typed);
        EXPECT_EQ(messageLine(), c.shown) << c.typed;
    }
    // An error shown by any code (a window's, a tool's) shows as it comes.
    HGlobal::displayError("from a window");
    EXPECT_EQ(messageLine(), "Error: from a window");
    // The tool's own messages as they come (its set-up, each event's); a
    // tool that shows nothing clears the line when it becomes current.
    ASSERT_TRUE(run("testContextCmd; setToolTo testContextCmd1").ok);
    EXPECT_EQ(messageLine(), "testContext: setup");
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(messageLine(), "testContext: release 10 469 left s0 c0 l0 m0");
    enter("setToolTo selectTool");
    EXPECT_EQ(messageLine(), "");
}

// The output pane under the view keeps the history of what was typed and
// what came back, whole (the message line shows the last line alone),
// errors and warnings in their colours; its text is read-only and
// selectable, and its border with the view is dragged to size it.
TEST_F(ViewportTest, TheOutputPaneKeepsWhatWasTypedAndWhatCameBackWhole)
{
    auto* pane = widget<QPlainTextEdit>("hevraOutputPane");
    ASSERT_NE(pane, nullptr);
    EXPECT_TRUE(pane->isReadOnly());
    EXPECT_TRUE(pane->textInteractionFlags() & Qt::TextSelectableByMouse);
    EXPECT_TRUE(pane->textInteractionFlags() & Qt::TextSelectableByKeyboard);
    // Short: a few lines under the view.
    EXPECT_GT(pane->height(), 3 * pane->fontMetrics().lineSpacing());
    EXPECT_LT(pane->height(), 8 * pane->fontMetrics().lineSpacing());
    auto paneText = [&] { return pane->toPlainText().toStdString(); };

    enter("print \"first line\\nsecond line\\n\"");
    EXPECT_EQ(messageLine(), "second line");
    const std::string printed = "print \"first line\\nsecond line\\n\"\nfirst line\nsecond line";
    EXPECT_EQ(paneText().substr(paneText().size() - printed.size()), printed);
    output.clear();
    enter("help");
    ASSERT_GT(output.size(), 200u);
    const std::string help = "help\n" + output.substr(0, output.size() - 1);
    EXPECT_EQ(paneText().substr(paneText().size() - help.size()), help);
    // Printed text goes on the line it left open; a result has a line of
    // its own.
    enter("print \"a\"; print \"b\"");
    enter("createNode transform -n paned");
    const std::string joined = "print \"a\"; print \"b\"\nab\ncreateNode transform -n paned\n// Result: paned";
    EXPECT_EQ(paneText().substr(paneText().size() - joined.size()), joined);

    // Errors red, warnings orange, as on the message line.
    auto colourOfLastLine = [&] {
        QTextBlock last = pane->document()->lastBlock();
        return last.begin().fragment().charFormat().foreground().color().name().toStdString();
    };
    enter("setAttr nothere.x 1");
    EXPECT_EQ(pane->document()->lastBlock().text().toStdString(),
              "// Error: <command line>:1:1: setAttr: No node named \"nothere\".");
    EXPECT_EQ(colourOfLastLine(), "#c01818");
    enter("redo");
    EXPECT_EQ(pane->document()->lastBlock().text().toStdString(), "// Warning: There are no more commands to redo.");
    EXPECT_EQ(colourOfLastLine(), "#a85c00");

    // The border dragged down: the pane shrinks, the view (and its camera's
    // aspect) takes the height.
    auto* split = widget<QSplitter>("hevraViewSplitter");
    ASSERT_NE(split, nullptr);
    QSplitterHandle* handle = split->handle(1);
    const int paneBefore = pane->height();
    auto dragBorder = [&](int dy) {
        const QPoint grip(handle->width() / 2, handle->height() / 2);
        QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, grip);
        QMouseEvent drag(QEvent::MouseMove, grip + QPoint(0, dy), handle->mapToGlobal(grip + QPoint(0, dy)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(handle, &drag);
        QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, grip + QPoint(0, dy));
    };
    dragBorder(30);
    EXPECT_EQ(pane->height(), paneBefore - 30);
    EXPECT_EQ(view->height(), 510);
    EXPECT_EQ(value("viewSize").toString(), "640 510");
    dragBorder(-30);
    EXPECT_EQ(pane->height(), paneBefore);
    EXPECT_EQ(view->size(), QSize(640, 480));
}

// A text that fails leaves its first error on the message line: the reason
// the command gave, not the "failed" after it. A text that succeeds shows
// its result there unless it raised a message of its own (which says more);
// the pane has both.
TEST_F(ViewportTest, AFailureLeavesItsReasonAndAMessageWinsOverTheResult)
{
    enter("testCount -f");
    EXPECT_EQ(messageLine(), "Error: testCount: testCount failed on purpose.");
    auto* pane = widget<QPlainTextEdit>("hevraOutputPane");
    ASSERT_NE(pane, nullptr);
    const std::string tail = pane->toPlainText().toStdString();
    EXPECT_NE(tail.find("// Error: testCount: testCount failed on purpose.\n// Error: <command line>:1:1: testCount: "
                        "the command failed"),
              std::string::npos)
        << tail;
    // An error of its own alone: that one.
    enter("setAttr nothere.x 1");
    EXPECT_EQ(messageLine(), "Error: <command line>:1:1: setAttr: No node named \"nothere\".");

    if (engine::plugins().isLoaded("testNodes")) {
        std::string error;
        ASSERT_TRUE(engine::plugins().unload("testNodes", &error)) << error;
    }
    enter("loadPlugin testNodes");
    EXPECT_EQ(messageLine(), "Loaded plug-in testNodes: node testMix.");
    EXPECT_NE(pane->toPlainText().toStdString().find("// Info: Loaded plug-in testNodes: node testMix.\n// Result: "
                                                     "testNodes"),
              std::string::npos);
    enter("createNode transform -n quiet");
    EXPECT_EQ(messageLine(), "// Result: quiet");
}

// A text run with display on by code other than the command line (a tool's
// edit, a window's command) shows in the pane and on the message line, as
// what was just done.
TEST_F(ViewportTest, TextsRunWithDisplayOnShowWhatWasDone)
{
    ASSERT_TRUE(
        HGlobal::executeCommand("createNode transform -n shown;\ncreateNode transform -n done;\n", true, true));
    EXPECT_EQ(messageLine(), "createNode transform -n done;");
    auto* pane = widget<QPlainTextEdit>("hevraOutputPane");
    ASSERT_NE(pane, nullptr);
    const std::string shown = "createNode transform -n shown;\ncreateNode transform -n done;";
    const std::string text = pane->toPlainText().toStdString();
    EXPECT_EQ(text.substr(text.size() - shown.size()), shown);
    // Without display: nothing shows.
    ASSERT_TRUE(HGlobal::executeCommand("createNode transform -n unseen", false, true));
    EXPECT_EQ(messageLine(), "createNode transform -n done;");
}

// A window of a plug-in beside the viewport: shown for the first time over
// the message line, it is moved clear of it; an error or a warning raised
// while it is the active window shows on its own line, which the next key
// or mouse press in it clears.
TEST_F(ViewportTest, APlugInWindowIsPlacedClearOfTheMessageLineAndShowsItsErrors)
{
    QMainWindow* main = HQtUtil::mainWindow();
    QWidget* messages = main->findChild<QWidget*>("hevraMessageLine");
    ASSERT_NE(messages, nullptr);
    const QRect line(messages->mapToGlobal(QPoint(0, 0)), messages->size());
    auto* window = new QMainWindow(main);
    window->setWindowTitle("Plug-in Window");
    auto* edit = new QLineEdit;
    window->setCentralWidget(edit);
    window->setGeometry(line.left() + 20, line.top() - 100, 300, 200);
    ASSERT_TRUE(window->frameGeometry().intersects(line));
    window->show();
    QApplication::processEvents();
    EXPECT_FALSE(window->frameGeometry().intersects(line))
        << "at " << window->x() << " " << window->y() << ", the line at " << line.top();
    auto* own = window->findChild<QLabel*>("hevraWindowMessageLine");
    ASSERT_NE(own, nullptr) << "the window has its line from the start";
    EXPECT_EQ(own->text(), "");

    window->activateWindow();
    QApplication::setActiveWindow(window);
    edit->setFocus();
    HGlobal::displayError("The value entered has to be between 0.0 and 1.0.");
    EXPECT_EQ(own->text(), "Error: The value entered has to be between 0.0 and 1.0.");
    EXPECT_NE(own->styleSheet().indexOf("#c01818"), -1) << "in red";
    HGlobal::displayInfo("Smoothed.");
    EXPECT_EQ(own->text(), "Error: The value entered has to be between 0.0 and 1.0.") << "information stays below";
    QTest::keyClick(edit, Qt::Key_5);
    EXPECT_EQ(own->text(), "") << "the next key clears it";
    HGlobal::displayWarning("There is no cell with valid data to be set.");
    EXPECT_EQ(own->text(), "Warning: There is no cell with valid data to be set.");
    QTest::mouseClick(edit, Qt::LeftButton);
    EXPECT_EQ(own->text(), "") << "the next press clears it";
    // An error of the key's own action stays (the line edit leaves Return
    // to its parents after acting on it).
    QObject::connect(edit, &QLineEdit::returnPressed,
                     [] { HGlobal::displayError("Can not set maximum influence with this number."); });
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(own->text().toStdString(), "Error: Can not set maximum influence with this number.");
    QTest::mouseClick(edit, Qt::LeftButton);

    // Raised while the main window is the active one: its own line only.
    QApplication::setActiveWindow(main);
    HGlobal::displayError("from the command line");
    EXPECT_EQ(own->text().toStdString(), "");
    EXPECT_EQ(messageLine(), "Error: from the command line");

    // Moved back over the line and shown again, it stays where it was put.
    window->hide();
    window->move(line.left() + 20, line.top() - 100);
    window->show();
    QApplication::processEvents();
    EXPECT_EQ(window->pos(), QPoint(line.left() + 20, line.top() - 100));
    delete window;
}

// Below the message line: the current tool's title and help text, as the
// tool has them now (a plug-in's tool sets its help at set-up).
TEST_F(ViewportTest, TheToolLineShowsTheCurrentToolAndItsHelp)
{
    EXPECT_EQ(text("hevraToolName"), "Select Tool");
    EXPECT_NE(text("hevraToolHelp").find("Shift adds"), std::string::npos) << text("hevraToolHelp");
    enter("testContextCmd; setToolTo testContextCmd1");
    EXPECT_EQ(text("hevraToolName"), "Test Context");
    EXPECT_EQ(text("hevraToolHelp"), "test help");
    enter("KroPaintSkinWeightsTool");
    EXPECT_EQ(text("hevraToolName"), "Paint Skin Weights Tool");
    enter("setToolTo $gSelect");
    EXPECT_EQ(text("hevraToolName"), "Select Tool");
}

// Delete, Return and Escape reach the tool wherever the keyboard focus is
// in the main window, but in a command line with typing of its own.
TEST_F(ViewportTest, ToolKeysReachTheToolUnlessTheCommandLineHasTyping)
{
    QApplication::setActiveWindow(view->window());
    ASSERT_TRUE(view->window()->isActiveWindow());
    auto* line = widget<QLineEdit>("hevraCommandLine");
    enter("testContextCmd; setToolTo testContextCmd1");
    value("testContextLog -clear");
    line->setFocus();
    ASSERT_TRUE(line->hasFocus());
    QTest::keyClick(line, Qt::Key_Delete);
    QTest::keyClick(line, Qt::Key_Backspace);
    EXPECT_EQ(log(), (Strings{"delete", "delete"}));
    // A held key's repeats stay with the line.
    QTest::simulateEvent(line, true, Qt::Key_Backspace, Qt::NoModifier, QString(), true);
    QTest::simulateEvent(line, false, Qt::Key_Backspace, Qt::NoModifier, QString(), true);
    EXPECT_EQ(log(), (Strings{"delete", "delete"}));
    // Typing of its own: the keys edit and run the line.
    QTest::keyClicks(line, "print \"typed\\n\"x");
    QTest::keyClick(line, Qt::Key_Backspace);
    QTest::keyClick(line, Qt::Key_Escape);
    EXPECT_EQ(line->text().toStdString(), "print \"typed\\n\"");
    QTest::keyClick(line, Qt::Key_Return);
    EXPECT_EQ(output, "typed\n");
    EXPECT_EQ(log(), (Strings{"delete", "delete"}));
    EXPECT_EQ(value("currentCtx").toString(), "testContextCmd1");
    // Empty again: Return completes, Escape aborts (both end the tool).
    QTest::keyClick(line, Qt::Key_Return);
    EXPECT_EQ(value("currentCtx").toString(), "selectTool");
    enter("setToolTo testContextCmd1");
    QTest::keyClick(line, Qt::Key_Escape);
    EXPECT_EQ(value("currentCtx").toString(), "selectTool");
    EXPECT_EQ(log(), (Strings{"delete", "delete", "complete", "cleanup", "setup", "abort", "cleanup"}));
    EXPECT_EQ(text("hevraToolName"), "Select Tool");
}

// A command that succeeds without a word clears an error left on the
// message line, and so does a pick the select tool queues; a line too long
// for the window ends in an ellipsis, the whole of it in its tooltip.
TEST_F(ViewportTest, SuccessClearsAStaleErrorAndLongLinesAreElided)
{
    ASSERT_TRUE(run("meshPlane -w 4 -h 4 -n plane; viewCamera topCam").ok);
    view->updatePicture();
    enter("meshCube -foo 3");
    EXPECT_EQ(messageLine().rfind("Error: ", 0), 0u) << messageLine();
    enter("select -r plane");
    EXPECT_EQ(messageLine(), "");
    enter("meshCube -foo 3");
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));  // empty space
    EXPECT_EQ(messageLine(), "");
    enter("meshCube -foo 3");
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));  // nothing changes: nothing ran
    EXPECT_EQ(messageLine().rfind("Error: ", 0), 0u) << messageLine();
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(320, 240));
    EXPECT_EQ(messageLine(), "");
    EXPECT_EQ(engine::undoQueue().back(), "select -r plane");

    const std::string name(150, 'n');
    enter("createNode transform -n " + name);
    enter("undo");
    QLabel* line = widget("hevraMessageLine");
    const std::string whole = "Undo: createNode transform -n " + name;
    const std::string shown = line->text().toStdString();
    EXPECT_LT(shown.size(), whole.size());
    EXPECT_EQ(whole.compare(0, shown.size() - 3, shown, 0, shown.size() - 3), 0) << shown;
    EXPECT_EQ(line->text().right(1), QString(QChar(0x2026)));
    EXPECT_LE(line->fontMetrics().horizontalAdvance(line->text()), line->contentsRect().width());
    EXPECT_EQ(line->toolTip().toStdString(), whole);
    // Short again: whole, no tooltip.
    enter("undo");
    EXPECT_EQ(line->toolTip(), QString());
}

// F in the view frames the selection (the camera looks at its middle).
TEST_F(ViewportTest, FInTheViewFramesTheSelection)
{
    ASSERT_TRUE(run("meshCube -n box; setAttr box.tx 5; setAttr box.tz -3; select -r box; viewCamera eyeCam").ok);
    HFnCamera eye(scene::Scene::active().findNode("eyeCamShape")->handle());
    auto lookedAt = [&] {
        return eye.eyePoint(HSpace::spaceWorld) + eye.viewDirection(HSpace::spaceWorld) * eye.centerOfInterest();
    };
    EXPECT_GT((lookedAt() - HPoint(5, 0, -3)).length(), 1.0);
    view->setFocus();
    QTest::keyClick(view, Qt::Key_F);
    EXPECT_LT((lookedAt() - HPoint(5, 0, -3)).length(), 1e-6);
}

TEST(Messages, ResultLinesHaveOneForm)
{
    engine::setMessageEcho(true);
    ::testing::internal::CaptureStderr();
    engine::postMessage(engine::MessageKind::info, "Result: Performed a split.");
    engine::postMessage(engine::MessageKind::info, "Split.");
    const std::string err = ::testing::internal::GetCapturedStderr();
    engine::setMessageEcho(false);
    EXPECT_EQ(err, "// Result: Performed a split.\n// Info: Split.\n");
}

}  // namespace
}  // namespace hevra::testing
