// The Qt side of the host: the main window, text conversions, and a test
// window driven by command text as a script drives it.
#include "testing/EngineFixture.h"
#include "testing/HelpCheck.h"
#include "ui/QtHost.h"

#include <hevra/HQtUtil.h>

#include <QApplication>
#include <QImage>
#include <QMainWindow>
#include <QTableView>

#include <unistd.h>

namespace hevra::testing {
namespace {

// Tests the Qt side of the host through the testWindow plug-in, which is loaded once per suite.
// Before each test, the fixture runs that window's command and then empties its log. Tests drive
// its controls with driveWindow command text and compare the log lines the window records, such as
// "click:Apply" or "cell:1,2". Other tests cover the single main window, QString and HString
// conversion, the one display probe, help text for each command, and grabWindow writing a PNG.
class QtHostTest : public EngineTest {
public:
    static void SetUpTestSuite()
    {
        // The base suite set-up runs before the plug-in is loaded, so testWindow is loaded once
        // for every test in the suite, not once per test.
        EngineTest::SetUpTestSuite();
        loadPlugins({"testWindow"});
    }

protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // Because every test starts with an empty log, each log() comparison sees only what that
        // test drove.
        ASSERT_TRUE(run("testWindow; testWindow -clear").ok);
    }
    // Reads the window's record back as a string array through the query form of the command.
    static Strings log() { return value("testWindow -log").toStringArray(); }
};

TEST_F(QtHostTest, MainWindowIsOneHiddenWindowAndTextRoundTrips)
{
    QMainWindow* w = HQtUtil::mainWindow();
    ASSERT_NE(w, nullptr);
    // A second call has to return the same pointer: the process has one main window.
    EXPECT_EQ(w, HQtUtil::mainWindow());
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(QApplication::quitOnLastWindowClosed());
    // The escaped multi-byte UTF-8 bytes check that both conversions keep non-ASCII text byte for
    // byte, not just ASCII.
    QString text = QString::fromUtf8("vtx[12] \xC3\xA9\xE2\x82\xAC");
    HString h = HQtUtil::toHString(text);
    EXPECT_EQ(h.str(), "vtx[12] \xC3\xA9\xE2\x82\xAC");
    EXPECT_EQ(HQtUtil::toQString(h), text);
}

// The Qt host's own commands (grabWindow, driveWindow, quit) answer `help
// NAME` with their flags, as every other command does.
TEST_F(QtHostTest, EveryCommandListsItsFlags)
{
    // The helper calls this lambda once per command name. The lambda clears the captured output,
    // runs "help NAME" and returns what it printed. The helper returns how many commands it
    // checked.
    const size_t commands = expectEveryCommandListsItsFlags([this](const std::string& name) {
        output.clear();
        const Ran r = run("help " + name);
        EXPECT_TRUE(r.ok) << name << ": " << r.error;
        return output;
    });
    // Requiring more than five commands guards against the check passing over an empty command
    // list.
    EXPECT_GT(commands, 5u);
    for (const char* name : {"grabWindow", "driveWindow", "quit"})
        EXPECT_NE(engine::findCommand(name), nullptr) << name;
}

TEST(QtHostDisplay, IsProbedOnceAndEveryQuestionGetsThatAnswer)
{
    // The test main made the application, which asked first.
    const bool available = ui::displayAvailable();
    const std::string problem = ui::displayProblem();
    // Asking for the application again, then asking three more times, must still leave the probe
    // count at one.
    ui::ensureApplication();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(ui::displayAvailable(), available);
        EXPECT_EQ(ui::displayProblem(), problem);
    }
    EXPECT_EQ(ui::displayProbes(), 1);
    // A problem text exists exactly when no display is available.
    EXPECT_EQ(problem.empty(), available);
}

TEST_F(QtHostTest, ClickRunsTheButtonsTextAsAUsersAction)
{
    ASSERT_TRUE(run("driveWindow \"Test Window\" -text Apply -click").ok);
    EXPECT_EQ(log(), Strings({"click:Apply"}));
    // The button's text ran with undo on outside any command: it is queued.
    std::vector<std::string> q = engine::undoQueue();
    ASSERT_FALSE(q.empty());
    EXPECT_EQ(q.back(), "testCount");
    // Finding the same button by name instead of by text runs it a second time, so the counter
    // reaches 2; one undo takes it back to 1.
    ASSERT_TRUE(run("driveWindow \"Test Window\" -name applyButton -click").ok);
    EXPECT_EQ(value("testCounter").toString(), "2");
    ASSERT_TRUE(run("undo").ok);
    EXPECT_EQ(value("testCounter").toString(), "1");
}

TEST_F(QtHostTest, EachKindOfControlGetsWhatAUserGives)
{
    struct Case {
        const char* text;
        Strings logged;
    } cases[] = {
        {"driveWindow \"Test Window\" -name valueEdit -setText 0.25", {"edit:0.25"}},
        {"driveWindow \"Test Window\" -class QSlider -slider 375", {"slider:375"}},
        {"driveWindow \"Test Window\" -name modeBox -pick Replace", {"pick:Replace"}},
        {"driveWindow \"Test Window\" -text Filter -click", {"filter:on"}},
        {"driveWindow \"Test Window\" -action \"Auto Update\"", {"auto:on"}},
        {"driveWindow \"Test Window\" -name table -cells \"1 2 3 0\"", {"cell:1,2", "cell:3,0"}},
        {"driveWindow \"Test Window\" -name table -rows \"2 3\"", {"row:2", "row:3"}},
        {"driveWindow \"Test Window\" -name table -columns 1", {"column:1"}},
        {"driveWindow \"Test Window\" -name table -keys Ctrl+Z", {"key:Ctrl+Z"}},
        {"driveWindow \"Test Window\" -name table -type 5", {"key:5"}},
    };
    // Each case clears the log first, so its expected list holds only its own entries. For -cells,
    // numbers pair up as row and column: "1 2 3 0" gives cell:1,2 and cell:3,0.
    for (const Case& c : cases) {
        ASSERT_TRUE(run("testWindow -clear").ok);
        Ran r = run(c.text);
        ASSERT_TRUE(r.ok) << c.text << ": " << r.error;
        EXPECT_EQ(log(), c.logged) << c.text;
    }
    EXPECT_EQ(value("driveWindow \"Test Window\" -name valueEdit -q").toString(), "0.25");
    EXPECT_EQ(value("driveWindow \"Test Window\" -name valueSlider -q -value").toString(), "375");
    EXPECT_EQ(value("driveWindow \"Test Window\" -text Filter -q -checked").toString(), "1");
    // Where a control is on the screen: its top-left corner and its size.
    QWidget* apply = nullptr;
    // Searches every widget by object name; if several match, the last one wins.
    for (QWidget* w : QApplication::allWidgets())
        if (w->objectName() == "applyButton") apply = w;
    ASSERT_NE(apply, nullptr);
    const QPoint at = apply->mapToGlobal(QPoint(0, 0));
    // -geometry gives the global top-left corner followed by width and height, so the values come
    // from mapToGlobal rather than pos().
    EXPECT_EQ(value("driveWindow \"Test Window\" -name applyButton -q -geometry").intArray(),
              std::vector<int>({at.x(), at.y(), apply->width(), apply->height()}));
}

TEST_F(QtHostTest, TableSelectionFollowsClicks)
{
    QTableView* table = nullptr;
    for (QWidget* w : QApplication::allWidgets())
        if (w->objectName() == "table") table = qobject_cast<QTableView*>(w);
    ASSERT_NE(table, nullptr);
    ASSERT_TRUE(run("driveWindow \"Test Window\" -name table -rows \"1 3\"").ok);
    EXPECT_EQ(log(), Strings({"row:1", "row:3"}));
    QModelIndexList rows = table->selectionModel()->selectedRows(0);
    ASSERT_EQ(rows.size(), 2);
    // Rows 1 and 3 add up to 4, which checks both rows without relying on the order selectedRows
    // returns them in.
    EXPECT_EQ(rows[0].row() + rows[1].row(), 4);
    ASSERT_TRUE(run("driveWindow \"Test Window\" -name table -cells \"0 1 2 2\"").ok);
    QModelIndexList cells = table->selectionModel()->selectedIndexes();
    // Exactly two selected cells shows that -cells replaced the earlier row selection instead of
    // adding to it.
    ASSERT_EQ(cells.size(), 2);
    EXPECT_TRUE(table->selectionModel()->isSelected(table->model()->index(0, 1)));
    EXPECT_TRUE(table->selectionModel()->isSelected(table->model()->index(2, 2)));
    ASSERT_TRUE(run("driveWindow \"Test Window\" -name table -columns 2").ok);
    EXPECT_EQ(table->selectionModel()->selectedColumns(0).size(), 1);
}

TEST_F(QtHostTest, FittingColumnsSizesThemToTheirTexts)
{
    QTableView* table = nullptr;
    for (QWidget* w : QApplication::allWidgets())
        if (w->objectName() == "table") table = qobject_cast<QTableView*>(w);
    ASSERT_NE(table, nullptr);
    // Both columns start at 150, so the test can see that fitting column 1 shrinks it and leaves
    // column 0 alone.
    table->setColumnWidth(0, 150);
    table->setColumnWidth(1, 150);
    ASSERT_TRUE(run("driveWindow \"Test Window\" -name table -fitColumns 1").ok);
    EXPECT_EQ(table->columnWidth(0), 150);
    int fitted = table->columnWidth(1);
    EXPECT_LT(fitted, 150);
    table->setColumnWidth(1, 150);
    table->resizeColumnToContents(1);
    // Resetting to 150 and letting Qt fit the column must give the same width that -fitColumns
    // produced.
    EXPECT_EQ(fitted, table->columnWidth(1));
    // The table has no column 9, so the command is refused.
    EXPECT_FALSE(run("driveWindow \"Test Window\" -name table -fitColumns 9").ok);
}

TEST_F(QtHostTest, BadDrivingIsRefusedAndDeliversNothing)
{
    // Each text is wrong in a different way: no such window or control, an action the control
    // lacks, a value it cannot take, an odd count of cell numbers, a missing or doubled action, or
    // grabWindow with no -file.
    const char* bad[] = {
        "driveWindow \"No Such Window\" -click",
        "driveWindow \"Test Window\" -name nothing -click",
        "driveWindow \"Test Window\" -name valueEdit -click",
        "driveWindow \"Test Window\" -name valueSlider -slider half",
        "driveWindow \"Test Window\" -name modeBox -pick Flood",
        "driveWindow \"Test Window\" -name table -cells \"1\"",
        "driveWindow \"Test Window\" -name table -cells \"9 0\"",
        "driveWindow \"Test Window\" -name table -rows \"-1\"",
        "driveWindow \"Test Window\" -action Nothing",
        "driveWindow \"Test Window\" -name applyButton",
        "driveWindow \"Test Window\" -name applyButton -click -keys Ctrl+Z",
        "driveWindow \"Test Window\" -class QSlider -index 4 -slider 3",
        "grabWindow \"No Such Window\" -file /tmp/x.png",
        "grabWindow \"Test Window\"",
    };
    for (const char* text : bad) {
        Ran r = run(text);
        EXPECT_FALSE(r.ok) << text;
        EXPECT_FALSE(r.error.empty()) << text;
    }
    // An empty log proves that none of the refused texts delivered any input before failing.
    EXPECT_TRUE(log().empty());
    // Querying with -exists answers 0 or 1 for a missing target rather than failing.
    EXPECT_EQ(value("driveWindow \"No Such Window\" -q -exists").toString(), "0");
    EXPECT_EQ(value("driveWindow \"Test Window\" -name nothing -q -exists").toString(), "0");
    EXPECT_EQ(value("driveWindow \"Test Window\" -name table -q -exists").toString(), "1");
}

TEST_F(QtHostTest, GrabWindowWritesThePng)
{
    // Putting the process id in the file name keeps test runs that happen at the same time from
    // writing the same file.
    std::string path = ::testing::TempDir() + "grab_" + std::to_string(::getpid()) + ".png";
    Ran r = run("grabWindow \"Test Window\" -file \"" + path + "\"");
    ASSERT_TRUE(r.ok) << r.error;
    QImage image(QString::fromStdString(path));
    ASSERT_FALSE(image.isNull());
    // The PNG has the test window's full size, 420 by 360.
    EXPECT_EQ(image.width(), 420);
    EXPECT_EQ(image.height(), 360);
    ::unlink(path.c_str());
}

}  // namespace
}  // namespace hevra::testing
