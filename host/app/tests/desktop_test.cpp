// `hevra --viewport` on a real X server, met the way a person meets it: the
// window on a virtual X server of the test's own, mouse drags and keys sent
// as X input, results read through the scene (texts typed into the command
// line print what the test asks) and through the screen's pixels.
//
// Every test fails, saying why, when no X server can start: the group never
// passes without having run. Screenshots of each test go to
// desktop_shots/ in the build folder.
#include "XSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace hevra::desktop {
namespace {

// Prints what the tests look at, one line: "state sel=A,B eye=X Y Z".
const char* const kPrelude = R"(
global proc state()
{
    string $sel[] = `ls -sl`;
    string $text = "state sel=";
    for ($i = 0; $i < size($sel); $i++) {
        if ($i > 0) $text += ",";
        $text += $sel[$i];
    }
    float $t[] = `getAttr eyeCam.translate`;
    $text += " eye=" + $t[0] + " " + $t[1] + " " + $t[2];
    int $size[] = `viewSize`;
    $text += " view=" + $size[0] + "x" + $size[1];
    string $shapes[] = `ls -type mesh`;
    for ($s in $shapes) $text += " " + $s + "=" + `getAttr ($s + ".vertexCount")`;
    $text += " tool=" + `currentCtx`;
    print ($text + "\n");
}
// What the main window's lines show: "tool: TITLE | HELP", "line: MESSAGE".
global proc toolLine()
{
    print ("tool: " + `driveWindow Hevra -name hevraToolName -q` + " | " + `driveWindow Hevra -name hevraToolHelp -q` + "\n");
}
global proc messageLine()
{
    print ("line: " + `driveWindow Hevra -name hevraMessageLine -q` + "\n");
}
)";

std::string shotFolder()
{
    std::string dir = std::string(HEVRA_TEST_BINARY_DIR) + "/desktop_shots";
    ::mkdir(dir.c_str(), 0755);
    return dir + "/";
}

std::string field(const std::string& line, const std::string& name)
{
    std::istringstream in(line);
    std::string word, value;
    bool found = false;
    while (in >> word) {
        if (word.compare(0, name.size() + 1, name + "=") == 0) {
            value = word.substr(name.size() + 1);
            found = true;
        } else if (found && word.find('=') == std::string::npos) {
            value += " " + word;  // a value of several words (eye=X Y Z)
        } else if (found) {
            break;
        }
    }
    return value;
}

std::vector<double> numbers(const std::string& text)
{
    std::vector<double> out;
    std::istringstream in(text);
    for (double v; in >> v;) out.push_back(v);
    return out;
}

// How much of a line (the command line, the message line) shows from its
// start (its left end) with a window over `cover`.
int shownFromStart(const Rect& line, const Rect& cover)
{
    const bool over = cover.x < line.x + line.width && line.x < cover.x + cover.width &&
                      cover.y < line.y + line.height && line.y < cover.y + cover.height;
    return over ? std::clamp(cover.x - line.x, 0, line.width) : line.width;
}

// How many pixels of a shot's rows from `fromRow` on are an error's red.
int redPixels(const Shot& s, int fromRow = 0)
{
    int red = 0;
    for (int y = std::max(fromRow, 0); y < s.height; ++y)
        for (int vx = 0; vx < s.width; ++vx) {
            const uint8_t* p = s.at(vx, y);
            red += p[0] > 150 && p[1] < 80 && p[2] < 80;
        }
    return red;
}

// Whether each channel of the pixel moved by half its range from `before`.
bool inverted(const Shot& shot, const Shot& before, int x, int y)
{
    for (int c = 0; c < 3; ++c)
        if (shot.at(x, y)[c] != (before.at(x, y)[c] ^ 0x80)) return false;
    return true;
}

class Desktop : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(x.start(&error)) << error;
    }

    void TearDown() override
    {
        if (HasFailure()) {
            save("failed");
            hevra.pump();
            std::fprintf(stderr, "hevra's output:\n%s\nhevra's errors:\n%s\n", hevra.out().c_str(),
                         hevra.err().c_str());
        }
        hevra.stop();
    }

    // Starts hevra --viewport with the prelude and `script`, and waits until
    // its window shows the view.
    void open(const std::string& script, const std::vector<std::string>& plugins = {})
    {
        std::string path = ::testing::TempDir() + "desktop_" + std::to_string(::getpid()) + ".hev";
        std::ofstream(path) << kPrelude << script << "\n";
        std::vector<std::string> argv{std::string(HEVRA_TEST_BINARY_DIR) + "/bin/hevra", "--viewport", path};
        std::string error;
        ASSERT_TRUE(hevra.start(argv, {"DISPLAY=" + x.displayName(), "QT_QPA_PLATFORM="}, &error)) << error;
        ASSERT_TRUE(x.waitFor([&] { return (window = x.findWindow("Hevra")) != 0; }, &hevra))
            << "the main window did not show";
        ASSERT_TRUE(x.waitFor(
            [&] {
                view = x.largestChild(window);
                Rect r = x.rectOf(view);
                return view && r.width > 0 && x.grab(r).width == r.width;
            },
            &hevra))
            << "the view did not show";
        (void)plugins;
    }

    Rect viewRect() { return x.rectOf(view); }
    Shot viewShot() { return x.grab(viewRect()); }
    // What `pixels` reads once the program has painted all it was asked
    // to: read after the answer to a text and again after the answer to the
    // next, until two readings agree. A loaded machine may paint a change
    // after the program has answered a later text, and in more than one
    // step (the new text first, then the new layout).
    std::vector<uint8_t> settled(const std::function<std::vector<uint8_t>()>& pixels)
    {
        std::vector<uint8_t> last;
        for (int answers = 0; answers < 50 && !HasFatalFailure(); ++answers) {
            state();
            std::vector<uint8_t> now = pixels();
            if (answers > 0 && now == last) return now;
            last = std::move(now);
        }
        ADD_FAILURE() << "the screen did not settle";
        return last;
    }
    Shot settledView()
    {
        Shot shot;
        settled([&] { return (shot = viewShot()).rgb; });
        return shot;
    }
    // The view once it shows what `shows` looks for, while a mouse button
    // is held (a loaded machine may show a change in more than one paint);
    // the last shot when it never does.
    Shot viewOnceItShows(const std::function<bool(const Shot&)>& shows)
    {
        Shot shot;
        x.waitFor([&] { return shows(shot = viewShot()); }, &hevra);
        return shot;
    }
    void save(const std::string& name)
    {
        const ::testing::TestInfo* t = ::testing::UnitTest::GetInstance()->current_test_info();
        Rect r = x.rectOf(window);
        if (r.width > 0) x.grab(r).write(shotFolder() + t->name() + "_" + name + ".png");
    }

    // A point of the view (pixels from its top-left corner) on the screen.
    void moveTo(int vx, int vy)
    {
        Rect r = viewRect();
        x.moveTo(r.x + vx, r.y + vy);
    }
    // Moves with the button held and waits until the view shows the move.
    void dragTo(int vx, int vy)
    {
        Shot before = viewShot();
        moveTo(vx, vy);
        if (!x.waitFor([&] { return viewShot().rgb != before.rgb; }, &hevra)) {
            save("drag_to_" + std::to_string(vx) + "_" + std::to_string(vy));
            FAIL() << "the view did not change while dragging to " << vx << " " << vy;
        }
    }
    void click(int vx, int vy, int button = 1)
    {
        moveTo(vx, vy);
        x.button(button, true);
        x.button(button, false);
    }

    // Types the text into the command line (clicked where it shows, under
    // the output pane, its text selected) and presses Return.
    void enter(const std::string& text)
    {
        Rect w;
        int cx = 0, cy = -1;
        bool focused = false;
        // Waited for: a window being resized shows its new layout a little
        // later, and a click that the window manager was busy with is given
        // again, until the line shows its focus frame and the main window
        // has the keyboard (a frame still painted from before another
        // window took the focus does not say the click was taken: the keys
        // would go to that window).
        int clicks = 0;
        x.waitFor([&] {
            w = x.rectOf(window);
            Rect v = viewRect();
            Shot s = x.grab(w);
            cx = v.x - w.x + 40;
            cy = -1;
            // The line is the lowest white under the view (the pane above
            // it is white too): from its bottom up to the row under its
            // top frame, a row of one colour that is not white (rows of
            // its text are not of one colour).
            auto white = [&](int y) {
                const uint8_t* p = s.at(cx, y);
                return p[0] == 255 && p[1] == 255 && p[2] == 255;
            };
            auto frameRow = [&](int y) {
                if (white(y)) return false;
                for (int dx = 1; dx < 60; ++dx)
                    if (std::memcmp(s.at(cx + dx, y), s.at(cx, y), 3) != 0) return false;
                return true;
            };
            const int top = v.y - w.y + v.height;
            if (cx + 60 >= s.width) return false;
            int y = s.height - 1;
            while (y >= top && !white(y)) --y;
            const int bottom = y;
            while (y >= top && !frameRow(y)) --y;
            cy = y + 1;
            // A line's height (not the pane's, met while the window is
            // being laid out anew).
            if (y < top || cy < 2 || bottom - cy > 30) return false;
            // Clicked at least once: the pointer over the line, not the view.
            const uint8_t* frame = s.at(cx, cy - 2);
            focused = clicks > 0 && frame[2] > frame[0] + 60 && x.hasFocus(window);
            if (!focused && clicks++ % 50 == 0) {
                x.moveTo(w.x + cx, w.y + cy + 3);
                x.button(1, true);
                x.button(1, false);
            }
            return focused;
        });
        ASSERT_TRUE(focused) << (cy < 0 ? "no command line under the view" : "the command line takes no focus");
        x.chord("Control_L+a");  // over whatever the line holds
        x.type(text + "\n");
    }
    // The next line of standard output that starts with `prefix`.
    std::string nextLine(const std::string& prefix)
    {
        std::string line;
        bool found = x.waitFor(
            [&] {
                const std::string& out = hevra.out();
                for (size_t at = out.find(prefix, m_read); at != std::string::npos; at = out.find(prefix, at + 1)) {
                    if (at != 0 && out[at - 1] != '\n') continue;
                    size_t end = out.find('\n', at);
                    if (end == std::string::npos) return false;
                    line = out.substr(at, end - at);
                    m_read = end + 1;
                    return true;
                }
                return false;
            },
            &hevra);
        if (!found) save("no_" + prefix);
        EXPECT_TRUE(found) << "no line \"" << prefix << "...\" on standard output";
        return line;
    }
    std::string state()
    {
        enter("state");
        return nextLine("state ");
    }
    // Pixels of the message line and the tool line that show the red of an
    // error (the pane above keeps its red lines).
    int redPixelsOnTheMessageLine()
    {
        Rect w = x.rectOf(window);
        return redPixels(x.grab(Rect{w.x, w.y + w.height - 48, w.width, 48}));
    }
    // What the output pane holds: printed between two marks, read back from
    // standard output.
    std::string paneText()
    {
        // Marks of their own each time: the pane holds the earlier ones.
        const std::string open = "pane" + std::to_string(++m_panes) + "<<", close = ">>" + open;
        enter("print (\"" + open + "\" + `driveWindow Hevra -name hevraOutputPane -q` + \"" + close + "\\n\")");
        std::string text;
        EXPECT_TRUE(x.waitFor(
            [&] {
                const std::string& out = hevra.out();
                const size_t start = out.find(open, m_read);
                const size_t end = start == std::string::npos ? start : out.find(close + "\n", start);
                if (end == std::string::npos) return false;
                text = out.substr(start + open.size(), end - start - open.size());
                m_read = end + close.size() + 1;
                return true;
            },
            &hevra))
            << "the pane's text was not printed";
        return text;
    }
    // The window's bottom rows: the tool line, and the message line above it.
    std::vector<uint8_t> toolLinePixels() { return bottomRows(24); }
    std::vector<uint8_t> messageLinePixels() { return bottomRows(48); }
    std::vector<uint8_t> bottomRows(int above)
    {
        Rect w = x.rectOf(window);
        Shot s = x.grab(Rect{w.x, w.y + w.height - above, w.width, 24});
        return s.rgb;
    }

    XSession x;
    Child hevra;
    Window window = 0, view = 0;
    size_t m_read = 0;
    int m_panes = 0;
};

TEST_F(Desktop, ClickAndMarqueeSelectEachPickOneUndoStepTheMarqueeShowsOnAnyColour)
{
    // From above, 64 pixels a unit: the ball at view (160, 240), the box at (480, 240).
    open(
        "viewCamera topCam; viewSize 640 480;"
        "meshSphere -r 1 -n ball; setAttr ball.tx -2.5;"
        "meshCube -w 2 -h 2 -d 2 -n box; setAttr box.tx 2.5;");
    ASSERT_FALSE(HasFatalFailure());
    click(160, 240);
    EXPECT_EQ(field(state(), "sel"), "ball");
    moveTo(480, 240);
    x.key("Shift_L", true);
    x.button(1, true);
    x.button(1, false);
    x.key("Shift_L", false);
    EXPECT_EQ(field(state(), "sel"), "ball,box");
    click(320, 60);
    EXPECT_EQ(field(state(), "sel"), "");

    // A marquee whose top edge crosses the ball: each channel under it moves
    // by half its range, whatever the colour.
    Shot before = settledView();
    moveTo(100, 200);
    x.button(1, true);
    dragTo(560, 420);
    const Shot during = viewOnceItShows([&](const Shot& s) {
        for (int vx = 101; vx < 560; ++vx)
            if (!inverted(s, before, vx, 200)) return false;
        return true;
    });
    save("marquee");
    int crossed = 0;
    for (int vx = 101; vx < 560; ++vx)  // the corners are drawn twice
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(during.at(vx, 200)[c], before.at(vx, 200)[c] ^ 0x80) << "at " << vx << " 200";
            crossed += before.at(vx, 200)[c] != before.at(20, 20)[c];
        }
    EXPECT_GT(crossed, 0) << "the marquee's edge does not cross the ball";
    x.button(1, false);
    EXPECT_EQ(field(state(), "sel"), "ball,box");
    // Gone after the release (where the background showed before, it shows
    // again; the picked objects now show their selection).
    Shot after = settledView();
    for (int vx = 101; vx < 560; ++vx) {
        if (std::memcmp(before.at(vx, 200), before.at(20, 20), 3) == 0) {
            EXPECT_EQ(std::memcmp(after.at(vx, 200), before.at(vx, 200), 3), 0) << "the marquee stays at " << vx;
        }
    }

    // Ctrl+Z gives back the selection before each pick, Ctrl+Y and
    // Ctrl+Shift+Z make them again (the keys work in the view and in the
    // empty command line).
    x.chord("Control_L+z");
    EXPECT_EQ(field(state(), "sel"), "");
    x.chord("Control_L+z");
    EXPECT_EQ(field(state(), "sel"), "ball,box");
    x.chord("Control_L+z");
    EXPECT_EQ(field(state(), "sel"), "ball");
    x.chord("Control_L+y");
    EXPECT_EQ(field(state(), "sel"), "ball,box");
    click(320, 60);  // the view has the keys now
    x.chord("Control_L+z");
    x.chord("Control_L+Shift_L+z");
    EXPECT_EQ(field(state(), "sel"), "");
}

// Drags from `from` to `to` in steps with the button held (and the keys of
// `modifier` down), each step waited for on the screen.
#define DRAG(from_x, from_y, to_x, to_y, btn, modifier)                                                   \
    do {                                                                                                  \
        if (*(modifier)) x.key(modifier, true);                                                           \
        moveTo(from_x, from_y);                                                                           \
        x.button(btn, true);                                                                              \
        for (int step = 1; step <= 4; ++step)                                                             \
            dragTo((from_x) + ((to_x) - (from_x)) * step / 4, (from_y) + ((to_y) - (from_y)) * step / 4); \
        x.button(btn, false);                                                                             \
        if (*(modifier)) x.key(modifier, false);                                                          \
    } while (0)

// The camera's eye after each gesture, against the one before: eyeCam
// looks from (7, 6, 7) at the origin, its right is (1, 0, -1).
struct Eye {
    std::vector<double> p;
    double right() const { return p[0] - p[2]; }
    double height() const { return p[1]; }
    double distance() const { return std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]); }
};

TEST_F(Desktop, AltDragOrbitsPansAndDolliesWithTheHand)
{
    open("meshSphere -r 2 -n ball;");
    ASSERT_FALSE(HasFatalFailure());
    auto eye = [&] { return Eye{numbers(field(state(), "eye"))}; };
    Eye start = eye();
    ASSERT_EQ(start.p.size(), 3u);
    // Right: the near side goes right, so the eye goes to its left.
    DRAG(300, 240, 400, 240, 1, "Alt_L");
    Eye e = eye();
    EXPECT_LT(e.right(), start.right() - 0.5);
    EXPECT_NEAR(e.distance(), start.distance(), 1e-3);
    // Up: the near side goes up, so the eye goes down.
    DRAG(300, 300, 300, 200, 1, "Alt_L");
    Eye up = eye();
    EXPECT_LT(up.height(), e.height() - 0.5);
    EXPECT_NEAR(up.distance(), start.distance(), 1e-3);
    // Dolly: down comes closer, and so does right; up goes away.
    DRAG(300, 200, 300, 280, 3, "Alt_L");
    Eye closer = eye();
    EXPECT_LT(closer.distance(), up.distance() - 0.5);
    DRAG(200, 240, 280, 240, 3, "Alt_L");
    Eye closerStill = eye();
    EXPECT_LT(closerStill.distance(), closer.distance() - 0.2);
    DRAG(300, 280, 300, 200, 3, "Alt_L");
    EXPECT_GT(eye().distance(), closerStill.distance() + 0.2);
    save("navigated");
}

TEST_F(Desktop, TheRightButtonMovesTheCameraWhereTheWindowManagerTakesAlt)
{
    std::string error;
    ASSERT_TRUE(x.startWindowManager(&error)) << error;
    open("meshSphere -r 2 -n ball;");
    ASSERT_FALSE(HasFatalFailure());
    auto eye = [&] { return Eye{numbers(field(state(), "eye"))}; };
    Eye start = eye();
    ASSERT_EQ(start.p.size(), 3u);
    DRAG(300, 240, 400, 240, 3, "");  // orbit
    Eye orbited = eye();
    EXPECT_LT(orbited.right(), start.right() - 0.5);
    EXPECT_NEAR(orbited.distance(), start.distance(), 1e-3);
    DRAG(300, 240, 300, 160, 3, "Shift_L");  // pan: the eye moves, its distance to the origin too
    Eye panned = eye();
    EXPECT_GT(std::abs(panned.height() - orbited.height()), 0.2);
    DRAG(300, 160, 300, 260, 3, "Control_L");  // dolly
    EXPECT_NE(eye().distance(), panned.distance());
    EXPECT_EQ(field(state(), "sel"), "") << "the right button never reaches the select tool";
    save("under_window_manager");
}

TEST_F(Desktop, StrokesOfBothToolsChangeTheMeshCtrlZUndoesThemAndNothingIsLeftBehind)
{
    // A 4 x 4 grid seen from above, 64 pixels a unit: its middle at view (320, 240).
    open(
        "loadPlugin strokeCleaver; loadPlugin strokeDecimator;"
        "viewCamera topCam; viewSize 640 480;"
        "meshPlane -w 4 -h 4 -sx 4 -sy 4 -n grid;"
        "meshPlane -w 2 -h 2 -sx 2 -sy 2 -n other; setAttr other.tx -4;"
        "strokeCleaverContext; strokeDecimatorContext;"
        "select -r grid; setToolTo strokeCleaverContext1;");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(field(state(), "gridShape"), "25");

    // A split across the grid; the stroke shows on the grey surface.
    Shot before = settledView();
    moveTo(230, 200);
    x.button(1, true);
    for (int vx = 270; vx <= 430; vx += 40) dragTo(vx, 200);
    const Shot during = viewOnceItShows([&](const Shot& s) { return inverted(s, before, 300, 200); });
    save("cleaver_stroke");
    for (int c = 0; c < 3; ++c) EXPECT_EQ(during.at(300, 200)[c], before.at(300, 200)[c] ^ 0x80) << c;
    x.button(1, false);
    // The line says what the stroke did.
    enter("messageLine");
    EXPECT_EQ(nextLine("line: ").rfind("line: polySplit -ch on -s 1 -ep ", 0), 0u);
    std::string split = state();
    EXPECT_GT(std::atoi(field(split, "gridShape").c_str()), 25) << split;
    EXPECT_EQ(field(split, "sel").find(".e["), std::string::npos) << split;
    save("cleaver_after");
    x.chord("Control_L+z");
    EXPECT_EQ(field(state(), "gridShape"), "25");
    x.chord("Control_L+Shift_L+z");
    EXPECT_EQ(field(state(), "gridShape"), field(split, "gridShape"));
    x.chord("Control_L+z");
    EXPECT_EQ(field(state(), "gridShape"), "25");

    // Delete in the middle of a stroke: after the release the grid is the
    // selection, not the edges the stroke picked.
    moveTo(230, 300);
    x.button(1, true);
    dragTo(290, 300);
    dragTo(350, 300);
    x.key("Delete", true);
    x.key("Delete", false);
    x.button(1, false);
    std::string deleted = state();
    EXPECT_EQ(field(deleted, "sel"), "gridShape") << deleted;
    EXPECT_EQ(field(deleted, "gridShape"), "25");

    // A collapse with the other tool (the grid selected again: the split
    // tool selected its new vertices, gone since, when it was left).
    enter("setToolTo strokeDecimatorContext1; select -r grid");
    moveTo(300, 150);
    x.button(1, true);
    for (int vy = 200; vy <= 340; vy += 35) dragTo(300, vy);
    x.button(1, false);
    enter("messageLine");
    EXPECT_EQ(nextLine("line: "), "line: // Result: Performed a polyCollapseEdge.");
    std::string reduced = state();
    EXPECT_LT(std::atoi(field(reduced, "gridShape").c_str()), 25) << reduced;
    x.chord("Control_L+z");
    EXPECT_EQ(field(state(), "gridShape"), "25");

    // Picking the other mesh with the tool: only it is hilited (no light
    // blue edges on the grid); back with the select tool, none is.
    click(64, 240);
    EXPECT_EQ(field(state(), "sel"), "other");
    auto hilitePixels = [&](int x0, int x1) {
        const Shot s = settledView();
        int n = 0;
        for (int y = 0; y < s.height; ++y)
            for (int vx = x0; vx < x1; ++vx) {
                const uint8_t* p = s.at(vx, y);
                n += p[0] == 115 && p[1] == 217 && p[2] == 255;
            }
        return n;
    };
    EXPECT_EQ(hilitePixels(190, 450), 0) << "the grid keeps its hilite";
    enter("setToolTo $gSelect");
    EXPECT_EQ(hilitePixels(0, 640), 0);
    save("after_tools");
}

TEST_F(Desktop, TheViewFollowsTheWindowAndClosingItEndsTheProgram)
{
    std::string error;
    ASSERT_TRUE(x.startWindowManager(&error)) << error;
    // A ball in the middle of the view.
    open("viewCamera topCam; viewSize 640 480; meshSphere -r 1.5 -n ball;");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(field(state(), "view"), "640x480");
    // The ball's box on the screen: round and in the middle, whatever the size.
    auto checkBall = [&](const std::string& name) {
        const Shot s = settledView();
        save(name);
        const uint8_t* bg = s.at(2, 2);
        int x0 = s.width, x1 = -1, y0 = s.height, y1 = -1;
        for (int y = 0; y < s.height; ++y)
            for (int vx = 0; vx < s.width; ++vx)
                if (std::memcmp(s.at(vx, y), bg, 3) != 0)
                    x0 = std::min(x0, vx), x1 = std::max(x1, vx), y0 = std::min(y0, y), y1 = std::max(y1, y);
        ASSERT_GT(x1, x0) << name;
        EXPECT_NEAR(x1 - x0, y1 - y0, 3) << name << ": the ball is not round";
        EXPECT_NEAR((x0 + x1) / 2.0, s.width / 2.0, 3) << name;
        EXPECT_NEAR((y0 + y1) / 2.0, s.height / 2.0, 3) << name;
    };
    checkBall("640x480");
    Rect w = x.rectOf(window), v = viewRect();
    for (auto [dw, dh] : {std::pair{300, 200}, std::pair{-400, -300}}) {
        x.resize(window, w.width + dw, w.height + dh);
        const std::string wanted = std::to_string(v.width + dw) + "x" + std::to_string(v.height + dh);
        ASSERT_TRUE(x.waitFor([&] {
            Rect r = viewRect();
            return r.width == v.width + dw && r.height == v.height + dh;
        })) << "the view did not take the window's new size "
            << wanted;
        EXPECT_EQ(field(state(), "view"), wanted);
        checkBall(wanted);
    }
    // viewSize typed: the window follows, so that the view gets that size.
    enter("viewSize 500 300");
    EXPECT_TRUE(x.waitFor([&] {
        Rect r = viewRect();
        return r.width == 500 && r.height == 300;
    })) << "the window did not follow viewSize";
    EXPECT_EQ(field(state(), "view"), "500x300");
    checkBall("500x300");

    x.close(window);
    EXPECT_EQ(hevra.wait(std::chrono::seconds(30)), 0) << "closing the window did not end the program";
}

// The skinned arm of the demo, the weight editor's procedures for the
// test: where a control of a window is on the screen, and a vertex's
// weights.
const char* const kSkinnedArm = R"(
loadPlugin influenceSheet;
gridMesh -n arm -sx 4 -sy 8 -w 1 -h 4;
createNode joint -n shoulder;
setAttr shoulder.ty -2;
createNode joint -n elbow -p shoulder;
setAttr elbow.ty 2;
createNode joint -n wrist -p "|shoulder|elbow";
setAttr wrist.ty 2;
skinCluster -n armSkin -mi 2 shoulder elbow wrist arm;
select -r arm;
global proc whereIn(string $window, string $name)
{
    int $r[] = `driveWindow $window -name $name -q -geometry`;
    print ("where " + $name + "=" + $r[0] + " " + $r[1] + " " + $r[2] + " " + $r[3] + "\n");
}
global proc whereEdit(int $index)
{
    int $r[] = `driveWindow "Influence Sheet" -class QLineEdit -index $index -q -geometry`;
    string $text = `driveWindow "Influence Sheet" -class QLineEdit -index $index -q`;
    print ("where edit" + $index + "=" + $r[0] + " " + $r[1] + " " + $r[2] + " " + $r[3] + " " + $text + "\n");
}
global proc weightsOf(int $v)
{
    float $w[] = `skinCluster -q -vw $v armSkin`;
    string $text = "weights" + $v + "=";
    for ($x in $w) $text += " " + $x;
    print ($text + "\n");
}
)";

// The weight editor as a person meets it (hevra --viewport, the editor
// opened from the command line): it opens wholly on the screen, leaving
// the start of the main window's command line and message line in sight
// (here, with no window manager, the main window at the screen's top left,
// nothing leaves them whole); its own errors show in red on a line of its own, cleared
// by the next action; Ctrl+Z right after Round, after a slider's drag and
// after a button takes back what they wrote, wherever the focus went.
TEST_F(Desktop, TheWeightEditorShowsItsErrorsAndItsCtrlZWorksWhereverTheFocusIs)
{
    open(kSkinnedArm);
    ASSERT_FALSE(HasFatalFailure());
    Window editor = 0;
    enter("influenceSheetCmd");
    ASSERT_TRUE(x.waitFor([&] { return (editor = x.findWindow("Influence Sheet")) != 0; }, &hevra))
        << "the editor did not show";
    auto rectOf = [&](const std::string& line) {
        std::vector<double> n = numbers(line.substr(line.find('=') + 1));
        return n.size() >= 4 ? Rect{int(n[0]), int(n[1]), int(n[2]), int(n[3])} : Rect{};
    };
    auto centre = [](const Rect& r) { return std::pair<int, int>{r.x + r.width / 2, r.y + r.height / 2}; };
    auto clickAt = [&](int sx, int sy) {
        x.moveTo(sx, sy);
        x.button(1, true);
        x.button(1, false);
    };
    // A click in the editor, which then has the keys (the window takes the
    // focus a little after the click).
    auto clickInEditor = [&](int sx, int sy) {
        clickAt(sx, sy);
        ASSERT_TRUE(x.waitFor([&] { return x.hasFocus(editor); }, &hevra)) << "the editor took no focus";
    };
    // What shows of a rectangle on the screen (the editor may reach past
    // its right edge).
    auto onScreen = [](Rect r) {
        r.width = std::min(r.width, 1280 - r.x);
        r.height = std::min(r.height, 1024 - r.y);
        return r;
    };
    auto shootEditor = [&](const std::string& name) {
        Shot shot = x.grab(onScreen(x.rectOf(editor)));
        shot.write(shotFolder() + "TheWeightEditor_" + name + ".png");
        return shot;
    };
    enter("whereIn Hevra hevraCommandLine; whereIn Hevra hevraMessageLine");
    const Rect command = rectOf(nextLine("where hevraCommandLine=")),
               messages = rectOf(nextLine("where hevraMessageLine="));
    const Rect e = x.rectOf(editor);
    ASSERT_GT(command.width, 0);
    ASSERT_GT(messages.width, 0);
    EXPECT_TRUE(e.x >= 0 && e.y >= 0 && e.x + e.width <= 1280 && e.y + e.height <= 1024)
        << "the editor at " << e.x << " " << e.y << " " << e.width << " x " << e.height << " is not wholly on the screen";
    EXPECT_GE(shownFromStart(command, e), command.width * 3 / 4)
        << "the editor at " << e.x << " " << e.y << " " << e.width << " x " << e.height
        << " covers the start of the command line at " << command.x << " " << command.y << " " << command.width;
    EXPECT_GE(shownFromStart(messages, e), messages.width * 3 / 4)
        << "the editor covers the start of the message line at " << messages.x << " " << messages.y;
    enter(
        "whereIn \"Influence Sheet\" LoadComponent; whereIn \"Influence Sheet\" qt_scrollarea_viewport; "
        "whereIn \"Influence Sheet\" maxInfluenceEdit; whereIn \"Influence Sheet\" RoundPrecision; "
        "whereIn \"Influence Sheet\" valueSlider; whereEdit 1");
    const Rect load = rectOf(nextLine("where LoadComponent=")),
               table = rectOf(nextLine("where qt_scrollarea_viewport="));
    const Rect maximum = rectOf(nextLine("where maxInfluenceEdit=")), round = rectOf(nextLine("where RoundPrecision="));
    const Rect slider = rectOf(nextLine("where valueSlider="));
    const std::string precisionLine = nextLine("where edit1=");
    ASSERT_NE(precisionLine.find("0.001"), std::string::npos) << "edit 1 is the decimal places: " << precisionLine;
    const Rect precision = rectOf(precisionLine);

    // The editor's line: red pixels at its foot.
    auto redAtTheFoot = [&] {
        Shot s = x.grab(onScreen(x.rectOf(editor)));
        return redPixels(s, s.height - 26);
    };
    // A cell of the table shown from its top (rows 21 pixels high,
    // columns 40 wide): row r, column c.
    Rect cells;
    auto clickCell = [&](int r, int c) { clickInEditor(cells.x + c * 40 + 20, cells.y + r * 21 + 10); };

    // Load Component, vtx[7] under elbow, 5 and Return: the range error
    // shows in the editor, in red.
    Shot empty = x.grab(onScreen(table));
    clickAt(centre(load).first, centre(load).second);
    ASSERT_TRUE(x.waitFor([&] { return x.grab(onScreen(table)).rgb != empty.rgb; }, &hevra))
        << "the table did not load";
    // The cells' area, beside the headers the load gave the table.
    enter("whereIn \"Influence Sheet\" qt_scrollarea_viewport");
    cells = rectOf(nextLine("where qt_scrollarea_viewport="));
    EXPECT_EQ(redAtTheFoot(), 0);
    clickCell(8, 1);
    x.type("5\n");
    EXPECT_TRUE(x.waitFor([&] { return redAtTheFoot() > 10; }, &hevra)) << "the range error is not in sight";
    shootEditor("range_error");
    // The next action clears it; the maximum's error shows the same way.
    clickInEditor(maximum.x + maximum.width / 2, maximum.y + maximum.height / 2);
    EXPECT_TRUE(x.waitFor([&] { return redAtTheFoot() == 0; }, &hevra)) << "the error stays after the next action";
    x.chord("Control_L+a");
    x.type("0\n");
    EXPECT_TRUE(x.waitFor([&] { return redAtTheFoot() > 10; }, &hevra)) << "the maximum's error is not in sight";
    shootEditor("maximum_error");

    // Two decimal places, Round, and at once Ctrl+Z (the focus on Round):
    // the weights as before. Ctrl+Y on the editor writes the round again.
    auto weightsOf = [&](int v) {
        enter("weightsOf " + std::to_string(v));
        const std::string line = nextLine("weights" + std::to_string(v) + "=");
        return numbers(line.substr(line.find('=') + 1));
    };
    auto expectNear = [](const std::vector<double>& a, const std::vector<double>& b, const char* what) {
        ASSERT_EQ(a.size(), b.size()) << what;
        for (size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(a[i], b[i], 1e-6) << what << ", influence " << i;
    };
    auto keyOverTheMargin = [&](const char* chord) {
        const Rect now = x.rectOf(editor);
        clickInEditor(now.x + 5, now.y + now.height / 2);
        x.chord(chord);
    };
    const std::vector<double> unrounded = weightsOf(6);
    clickInEditor(precision.x + precision.width / 2, precision.y + precision.height / 2);
    x.chord("Control_L+a");
    x.type("0.01\n");
    clickAt(centre(round).first, centre(round).second);
    x.chord("Control_L+z");
    expectNear(weightsOf(6), unrounded, "Ctrl+Z after Round");
    shootEditor("round_undone");
    keyOverTheMargin("Control_L+y");
    const std::vector<double> rounded = weightsOf(6);
    bool changed = false;
    for (size_t i = 0; i < rounded.size(); ++i) {
        EXPECT_NEAR(rounded[i] * 100, std::round(rounded[i] * 100), 1e-6) << "Ctrl+Y: two places";
        changed = changed || std::abs(rounded[i] - unrounded[i]) > 1e-6;
    }
    EXPECT_TRUE(changed) << "Round wrote nothing";

    // The value row's slider dragged on vtx[9] under elbow (the slider
    // keeps the focus), then Ctrl+Z; Ctrl+Y on the editor writes it again.
    const std::vector<double> beforeDrag = weightsOf(9);
    clickCell(10, 1);
    x.moveTo(slider.x + slider.width / 2, slider.y + slider.height / 2);
    x.button(1, true);
    for (int step = 1; step <= 4; ++step)
        x.moveTo(slider.x + slider.width / 2 + step * 15, slider.y + slider.height / 2);
    x.button(1, false);
    x.chord("Control_L+z");
    expectNear(weightsOf(9), beforeDrag, "Ctrl+Z after the slider");
    keyOverTheMargin("Control_L+y");
    const std::vector<double> redone = weightsOf(9);
    ASSERT_EQ(redone.size(), beforeDrag.size());
    EXPECT_GT(std::abs(redone[1] - beforeDrag[1]), 0.05) << "the slider wrote nothing under elbow";
    shootEditor("slider_redone");
    save("main_window");
}

// Under a window manager that centres the main window, the weight editor
// (wider than the room on either side of it) opens wholly on the screen
// and leaves the command line's start and the message line's start in
// sight; the command line still takes typing. A weight typed into the
// editor that succeeds takes the main window's stale error away.
TEST_F(Desktop, TheWeightEditorOpensClearOfTheCommandLineAndASuccessfulEditClearsAStaleError)
{
    std::string error;
    ASSERT_TRUE(x.startWindowManager(&error)) << error;
    open(kSkinnedArm);
    ASSERT_FALSE(HasFatalFailure());
    auto rectOf = [&](const std::string& line) {
        std::vector<double> n = numbers(line.substr(line.find('=') + 1));
        return n.size() >= 4 ? Rect{int(n[0]), int(n[1]), int(n[2]), int(n[3])} : Rect{};
    };
    const Rect main = x.rectOf(window);
    enter("whereIn Hevra hevraCommandLine; whereIn Hevra hevraMessageLine");
    const Rect command = rectOf(nextLine("where hevraCommandLine=")),
               messages = rectOf(nextLine("where hevraMessageLine="));
    ASSERT_GT(command.width, 0);
    ASSERT_GT(messages.width, 0);
    // Centred, with less room on either side than the editor is wide.
    EXPECT_LT(std::abs((main.x + main.width / 2) - 640), 40) << "main window at " << main.x << ", " << main.width;

    Window editor = 0;
    enter("influenceSheetCmd");
    ASSERT_TRUE(x.waitFor([&] { return (editor = x.findWindow("Influence Sheet")) != 0; }, &hevra))
        << "the editor did not show";
    // Placed once it shows; the window manager may take a moment to put it there.
    Rect e;
    x.waitFor([&] {
        Rect now = x.rectOf(editor);
        bool same = now.x == e.x && now.y == e.y && now.width == e.width && now.height == e.height;
        e = now;
        return same && e.width > 0;
    }, &hevra);
    x.grab(Rect{0, 0, 1280, 1024}).write(shotFolder() + "TheWeightEditorPlaced_screen.png");
    EXPECT_GT(e.width, 1280 - main.x - main.width) << "the editor fits beside the main window: nothing to show";
    EXPECT_TRUE(e.x >= 0 && e.y >= 0 && e.x + e.width <= 1280 && e.y + e.height <= 1024)
        << "the editor at " << e.x << " " << e.y << " " << e.width << " x " << e.height << " is not wholly on the screen";
    EXPECT_GE(shownFromStart(command, e), command.width / 3)
        << "the editor at " << e.x << " " << e.y << " " << e.width << " x " << e.height
        << " covers the start of the command line at " << command.x << " " << command.y << " " << command.width;
    EXPECT_GE(shownFromStart(messages, e), messages.width / 3) << "the editor covers the start of the message line";
    EXPECT_FALSE(field(state(), "sel").empty()) << "the command line takes no typing";

    // Load Component; an error typed into the main window, in red on its
    // message line; then vtx[7] under elbow typed to 0.5 in the editor. A
    // click in the main window raises it over the editor: the editor is
    // raised again by a click on its right margin, which the main window
    // leaves in sight.
    auto clickAt = [&](int sx, int sy) {
        x.moveTo(sx, sy);
        x.button(1, true);
        x.button(1, false);
    };
    // A click given again until `taken` shows it was taken (the window
    // manager, busy raising a window, may let one go by).
    auto clickUntil = [&](int sx, int sy, const std::function<bool()>& taken) {
        bool ok = false;
        for (int tries = 0; tries < 5 && !ok; ++tries) {
            clickAt(sx, sy);
            ok = x.waitFor(taken, &hevra, std::chrono::seconds(5));
        }
        return ok;
    };
    enter("whereIn \"Influence Sheet\" LoadComponent");
    const Rect load = rectOf(nextLine("where LoadComponent="));
    ASSERT_LT(load.x + load.width / 2, main.x + main.width) << "the button is not where the main window overlaps";
    // Raised once the button shows where the main window's view was.
    auto raiseEditor = [&] {
        ASSERT_TRUE(clickUntil(e.x + e.width - 6, e.y + e.height / 2, [&] {
            const Shot button = x.grab(Rect{load.x + load.width / 2, load.y + load.height / 2, 1, 1});
            const uint8_t* p = button.at(0, 0);
            return x.hasFocus(editor) && p[0] + p[1] + p[2] > 3 * 180;
        })) << "the editor was not raised";
    };
    raiseEditor();
    enter("whereIn \"Influence Sheet\" qt_scrollarea_viewport");
    const Rect empty = rectOf(nextLine("where qt_scrollarea_viewport="));
    raiseEditor();
    const Shot before = x.grab(empty);
    ASSERT_TRUE(clickUntil(load.x + load.width / 2, load.y + load.height / 2,
                           [&] { return x.grab(empty).rgb != before.rgb; }))
        << "the table did not load";
    // The cells' area, beside the headers the load gave the table.
    enter("whereIn \"Influence Sheet\" qt_scrollarea_viewport");
    const Rect cells = rectOf(nextLine("where qt_scrollarea_viewport="));
    const std::vector<double> unedited = [&] {
        enter("weightsOf 7");
        const std::string line = nextLine("weights7=");
        return numbers(line.substr(line.find('=') + 1));
    }();
    ASSERT_EQ(unedited.size(), 3u);
    ASSERT_GT(std::abs(unedited[1] - 0.5), 0.1);
    auto redOnTheMessageLine = [&] { return redPixels(x.grab(messages)); };
    enter("meshCube -foo 3");
    ASSERT_TRUE(x.waitFor([&] { return redOnTheMessageLine() > 10; }, &hevra)) << "no error shows";
    raiseEditor();
    // The cell of vtx[7] under elbow (rows 21 pixels high, columns 40
    // wide), clicked until it shows selected.
    const Rect cell{cells.x + 40 + 4, cells.y + 8 * 21 + 4, 32, 13};
    const Shot unselected = x.grab(cell);
    ASSERT_TRUE(clickUntil(cell.x + 16, cell.y + 6, [&] { return x.grab(cell).rgb != unselected.rgb; }))
        << "the cell was not selected";
    x.type("0.5\n");
    EXPECT_TRUE(x.waitFor([&] { return redOnTheMessageLine() == 0; }, &hevra))
        << "the error stays on the main window's line after a successful edit";
    x.grab(Rect{0, 0, 1280, 1024}).write(shotFolder() + "TheWeightEditorPlaced_edited.png");
    enter("weightsOf 7");
    const std::string line = nextLine("weights7=");
    const std::vector<double> after = numbers(line.substr(line.find('=') + 1));
    ASSERT_EQ(after.size(), 3u);
    EXPECT_NEAR(after[1], 0.5, 1e-9) << "the edit wrote nothing under elbow";
}

TEST_F(Desktop, CommandLineKeepsHistoryAndFailedTextQuitEnds)
{
    open("");
    ASSERT_FALSE(HasFatalFailure());
    enter("print \"one\\n\"");
    EXPECT_EQ(nextLine("one"), "one");
    // A text that fails stays, to be corrected: "prnt" becomes "print".
    enter("prnt \"two\\n\"");
    // The error shows on the message line, in red.
    EXPECT_TRUE(x.waitFor([&] { return redPixelsOnTheMessageLine() > 10; }, &hevra))
        << "the error is not marked on the message line";
    save("error");
    x.chord("Home");
    x.chord("Right");
    x.chord("Right");
    x.type("i\n");
    EXPECT_EQ(nextLine("two"), "two");
    // Up and Down walk through what was entered: the correct "two", the
    // failed one, "one", and back.
    for (const char* k : {"Up", "Up", "Up", "Down", "Down"}) x.chord(k);
    x.type("\n");
    EXPECT_EQ(nextLine("two"), "two");
    for (const char* k : {"Up", "Up", "Up"}) x.chord(k);
    x.type("\n");
    EXPECT_EQ(nextLine("one"), "one");
    enter("quit");
    EXPECT_EQ(hevra.wait(std::chrono::seconds(30)), 0) << "quit did not end the program";
}

// The line at the bottom names the current tool and shows its help; Delete,
// Return and Escape reach the tool while the command line (which keeps the
// focus after a text) holds no typing, and edit the line while it does. A
// message too long for the window ends in an ellipsis.
TEST_F(Desktop, TheCurrentToolShowsAndItsKeysWorkFromTheEmptyCommandLine)
{
    open("loadPlugin strokeCleaver; strokeCleaverContext; meshPlane -w 4 -h 4 -sx 4 -sy 4 -n grid;"
         "createNode transform -n " +
         std::string(120, 'n') + ";");
    ASSERT_FALSE(HasFatalFailure());
    // Each line's pixels are taken once the program has painted the change.
    enter("toolLine");
    EXPECT_EQ(nextLine("tool: "),
              "tool: Select Tool | Click an object to select it or drag a box over objects; Shift adds to the selection.");
    const std::vector<uint8_t> selectLine = settled([&] { return toolLinePixels(); });
    enter("setToolTo strokeCleaverContext1");
    enter("toolLine");
    EXPECT_EQ(nextLine("tool: "), "tool: Stroke Cleaver | draw over a selected mesh to split it with the drawn line.");
    const std::vector<uint8_t> cleaverLine = settled([&] { return toolLinePixels(); });
    EXPECT_TRUE(cleaverLine != selectLine) << "the tool line did not change";
    save("stroke_cleaver");

    // Escape, then Return, with the focus in the empty command line: the
    // tool ends (its abort and complete), the select tool shows again.
    x.chord("Escape");
    EXPECT_TRUE(x.waitFor([&] { return toolLinePixels() == selectLine; }, &hevra)) << "Escape did not reach the tool";
    EXPECT_EQ(field(state(), "tool"), "selectTool");
    enter("setToolTo strokeCleaverContext1");
    EXPECT_TRUE(x.waitFor([&] { return toolLinePixels() == cleaverLine; }, &hevra));
    x.chord("Return");
    EXPECT_TRUE(x.waitFor([&] { return toolLinePixels() == selectLine; }, &hevra)) << "Return did not reach the tool";
    save("select_again");

    // With typing of its own the keys are the line's.
    enter("setToolTo strokeCleaverContext1");
    x.type("print \"kept\\n\";x");
    x.chord("BackSpace");
    x.chord("Escape");
    x.chord("Delete");
    x.type("\n");
    EXPECT_EQ(nextLine("kept"), "kept");
    EXPECT_EQ(field(state(), "tool"), "strokeCleaverContext1");
    EXPECT_TRUE(settled([&] { return toolLinePixels(); }) == cleaverLine) << "the tool line changed";

    // "Undo: createNode transform -n nnn...", cut with an ellipsis; the
    // picture is taken once the line shows it, before a query's answer
    // takes its place.
    const std::vector<uint8_t> before = messageLinePixels();
    enter("undo");
    EXPECT_TRUE(x.waitFor([&] { return messageLinePixels() != before; }, &hevra));
    save("elided");
    enter("messageLine");
    const std::string line = nextLine("line: ");
    const std::string ellipsis = "\xE2\x80\xA6";
    EXPECT_EQ(line.rfind("line: Undo: createNode transform -n nnnn", 0), 0u) << line;
    ASSERT_GT(line.size(), ellipsis.size());
    EXPECT_EQ(line.substr(line.size() - ellipsis.size()), ellipsis) << line;
}

// A command that succeeds without a word takes a stale error off the
// message line; a click that leaves the selection as it was records no undo
// step, so Ctrl+Z gives back the last pick that changed it.
TEST_F(Desktop, SuccessClearsAStaleErrorAndAPickThatChangesNothingRecordsNothing)
{
    // From above, 64 pixels a unit: the ball at view (160, 240).
    open("viewCamera topCam; viewSize 640 480; meshSphere -r 1 -n ball; setAttr ball.tx -2.5; select -cl;");
    ASSERT_FALSE(HasFatalFailure());
    enter("meshCube -foo 3");
    EXPECT_TRUE(x.waitFor([&] { return redPixelsOnTheMessageLine() > 10; }, &hevra)) << "no error shows";
    save("stale_error");
    enter("select -r ball");
    EXPECT_TRUE(x.waitFor([&] { return redPixelsOnTheMessageLine() == 0; }, &hevra)) << "the error stays";
    save("error_cleared");

    click(160, 240);  // the ball again
    click(480, 60);   // empty space: the selection is cleared
    click(480, 60);   // and twice more, changing nothing
    click(500, 80);
    EXPECT_EQ(field(state(), "sel"), "");
    x.chord("Control_L+z");
    EXPECT_EQ(field(state(), "sel"), "ball");
    save("undone");
}

// The output pane under the view holds an answer whole (a two-line print,
// `help`), the message line its last line; a failure leaves its reason on
// the message line, not the plain "failed" after it; a plug-in's Info line
// wins over the bare result.
TEST_F(Desktop, ThePaneHoldsWholeAnswersAndTheLineAFailuresReason)
{
    open("meshCube -n c;");
    ASSERT_FALSE(HasFatalFailure());
    enter("print \"first line\\nsecond line\\n\"");
    EXPECT_EQ(nextLine("second line"), "second line");
    enter("messageLine");
    EXPECT_EQ(nextLine("line: "), "line: second line");
    std::string pane = paneText();
    EXPECT_NE(pane.find("print \"first line\\nsecond line\\n\"\nfirst line\nsecond line\n"), std::string::npos) << pane;
    save("two_lines");

    enter("help");
    const std::string helpStart = "Commands (help NAME says more";
    nextLine(helpStart);
    const size_t start = hevra.out().rfind(helpStart);
    const std::string help = hevra.out().substr(start, hevra.out().find("Plug-ins not loaded", start) - start);
    ASSERT_GT(help.size(), 300u);
    pane = paneText();
    EXPECT_NE(pane.find("help\n" + help), std::string::npos) << pane;
    save("help");

    enter("loadPlugin FacetKit");
    enter("messageLine");
    EXPECT_EQ(nextLine("line: ").rfind("line: Loaded plug-in FacetKit: ", 0), 0u);
    // Nothing selected: the command says why it fails.
    enter("select -cl; polySubdivideFaceAny -dv 2");
    EXPECT_TRUE(x.waitFor([&] { return redPixelsOnTheMessageLine() > 10; }, &hevra)) << "no error shows";
    save("reason");
    enter("messageLine");
    EXPECT_EQ(nextLine("line: "), "line: Error: polySubdivideFaceAny: Select a mesh.");
    enter("polyDigits -c -1234.5");
    enter("messageLine");
    const std::string digits = nextLine("line: ");
    EXPECT_NE(digits.find("whole number"), std::string::npos) << digits;
    pane = paneText();
    EXPECT_NE(pane.find("// Error: polySubdivideFaceAny: Select a mesh.\n"), std::string::npos) << pane;
}

// A selected object with history shows the edges of its result alone: no
// orange cage of the mesh it was made from around it.
TEST_F(Desktop, ASelectedObjectWithHistoryShowsNoCageOfItsOriginalShape)
{
    open("loadPlugin FacetKit; meshCube -n c -w 2 -h 2 -d 2; viewCamera eyeCam; viewSize 640 480; viewFit;");
    ASSERT_FALSE(HasFatalFailure());
    click(320, 240);  // the cube, in the middle of the view
    EXPECT_EQ(field(state(), "sel"), "c");
    enter("polySubdivideFaceAny -dv 2");
    enter("polyDual");
    EXPECT_NE(field(state(), "cShape"), "8") << "the history did not run";
    // Orange pixels (the selection's edges) all lie on what the view draws
    // with nothing selected.
    const Shot selected = settledView();
    save("selected");
    enter("select -cl");
    const Shot plain = settledView();
    save("plain");
    const uint8_t* background = plain.at(2, 2);
    int orange = 0, outside = 0;
    for (int y = 0; y < selected.height; ++y)
        for (int vx = 0; vx < selected.width; ++vx) {
            const uint8_t* p = selected.at(vx, y);
            if (!(p[0] > 230 && p[1] > 110 && p[1] < 170 && p[2] < 60)) continue;
            ++orange;
            outside += std::memcmp(plain.at(vx, y), background, 3) == 0;
        }
    EXPECT_GT(orange, 200) << "the selected result shows no orange edges";
    EXPECT_EQ(outside, 0) << "orange edges where nothing is drawn: the original cube's";
}

}  // namespace
}  // namespace hevra::desktop
