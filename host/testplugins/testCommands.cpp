// Commands for the host's own tests of its command engine (not one of the
// suite's plug-ins).
//
//   testNested [-restore] PLUG VALUE  undoable; doIt runs "setAttr PLUG VALUE"
//                                     with undo on. undoIt does nothing, or
//                                     with -restore sets the old value back
//                                     (again through command text, undo on);
//                                     redoIt sets VALUE again.
//   testCount [-fail] [-by N]        undoable; adds N (default 1) to a
//                                     counter and gives it; -fail fails
//                                     without a change.
//   testCounter                       the counter (not undoable).
//   testResult -int | -double | -string | -strings | -ints | -doubles | -error
//                                     sets a result of that type (-error shows
//                                     an error and fails).
//   testIdle TEXT                     queues TEXT with executeCommandOnIdle.
//   testWatch [-stop] [-counts]        adds callbacks for "SelectionChanged"
//                                     and "SceneOpened" that count their
//                                     calls, removes them, or gives the
//                                     counts "selection scene".
//   testUndoInside                    runs "undo" from inside its doIt and
//                                     gives the status it got (0 or 1).
//   testUnloadSelf                    tries to unload its plug-in and to
//                                     deregister itself from inside its doIt;
//                                     gives both statuses ("1 1": refused).
#include <hevra/HArgParser.h>
#include <hevra/HEventMessage.h>
#include <hevra/HFnPlugin.h>
#include <hevra/HGlobal.h>
#include <hevra/HPxCommand.h>
#include <hevra/HSyntax.h>

namespace {

// Shared by testCount, which adds and subtracts its step, and testCounter, which reads it. It
// keeps its value while the library stays loaded, so counts carry from one test into the next
// unless they are undone.
int g_counter = 0;
// Call counts that onSelection and onScene bump through the data pointer each callback was added
// with. A starting testWatch zeroes both.
int g_selectionCalls = 0, g_sceneCalls = 0;
// Ids returned by addEventCallback, kept so that "testWatch -stop" can remove both callbacks. Both
// are zeroed after removal.
HCallbackId g_selectionId = 0, g_sceneId = 0;

// Changes a plug only by running setAttr as command text with undo on (the third argument of
// executeCommand), never by writing the plug directly.
class testNestedCmd : public HPxCommand {
public:
    HStatus doIt(const HArgList& args) override
    {
        HStatus st;
        // A parse error, such as an unknown flag, returns before anything is read or changed.
        HArgParser parser(syntax(), args, &st);
        if (!st) return st;
        m_restore = parser.isFlagSet("restore");
        HStringArray objects;
        parser.getObjects(objects);
        // The objects are the non-flag arguments, plug first and then value: "testNested -r
        // ball.tx 5" gives plug "ball.tx" and value "5".
        if (objects.length() != 2) {
            displayError("testNested needs a plug and a value.");
            return HStatus::statusInvalidParameter;
        }
        m_plug = objects[0];
        m_value = objects[1];
        // The old value is read as getAttr's double result before the first setAttr. A failed
        // getAttr ends the command before any change. Only undoIt with -restore uses it.
        st = HGlobal::executeCommand("getAttr " + m_plug, m_old, false, true);
        if (!st) return st;
        // doIt and redoIt share one set, so the first run and every redo make the same change.
        return redoIt();
    }
    HStatus redoIt() override { return HGlobal::executeCommand("setAttr " + m_plug + " " + m_value, false, true); }
    HStatus undoIt() override
    {
        // Without -restore, undo reports success and the plug keeps VALUE.
        if (!m_restore) return HStatus::statusSuccess;
        HString text = "setAttr " + m_plug + " ";
        // HString += double appends m_old's number as text after the plug name.
        text += m_old;
        return HGlobal::executeCommand(text, false, true);
    }
    bool isUndoable() const override { return true; }

    static void* creator() { return new testNestedCmd; }
    static HSyntax newSyntax()
    {
        HSyntax s;
        s.addFlag("-r", "-restore");
        return s;
    }

private:
    bool m_restore = false;
    HString m_plug, m_value;
    // Stays 0.0 until getAttr's numeric result is stored in doIt.
    double m_old = 0.0;
};

class testCountCmd : public HPxCommand {
public:
    HStatus doIt(const HArgList& args) override
    {
        HStatus st;
        HArgParser parser(syntax(), args, &st);
        if (!st) return st;
        // -fail is checked before -by is read or the counter is touched, so a failed run leaves
        // g_counter unchanged.
        if (parser.isFlagSet("fail")) {
            displayError("testCount failed on purpose.", true);
            return HStatus::statusFailure;
        }
        // Without -by, m_by keeps 1. Example: with the counter at 3, "testCount -by 5" gives 8,
        // undo subtracts the same 5 back to 3, and redo gives 8 again.
        if (parser.isFlagSet("by")) parser.getFlagArgument("by", 0, m_by);
        return redoIt();
    }
    HStatus redoIt() override
    {
        g_counter += m_by;
        // The result is the counter after the add. undoIt sets no result.
        setResult(g_counter);
        return HStatus::statusSuccess;
    }
    HStatus undoIt() override
    {
        g_counter -= m_by;
        return HStatus::statusSuccess;
    }
    bool isUndoable() const override { return true; }

    static void* creator() { return new testCountCmd; }
    static HSyntax newSyntax()
    {
        HSyntax s;
        s.addFlag("-f", "-fail");
        s.addFlag("-b", "-by", HSyntax::argLong);
        return s;
    }

private:
    // Stored on the object so that undo and redo use the step that doIt parsed.
    int m_by = 1;
};

class testCounterCmd : public HPxCommand {
public:
    HStatus doIt(const HArgList&) override
    {
        setResult(g_counter);
        return HStatus::statusSuccess;
    }
    static void* creator() { return new testCounterCmd; }
};

class testResultCmd : public HPxCommand {
public:
    HStatus doIt(const HArgList& args) override
    {
        // hasSyntax is false, so the arguments arrive unparsed. The first one picks the result
        // type, and any other text returns invalid parameter with no result set.
        HString kind = args.asString(0);
        if (kind == "-int")
            setResult(42);
        else if (kind == "-double")
            setResult(0.25);
        else if (kind == "-string")
            setResult("text \"quoted\"");
        else if (kind == "-strings") {
            // Builds a string array one element at a time: "a" and "b c", with the space kept
            // inside one element.
            appendToResult("a");
            appendToResult("b c");
        } else if (kind == "-ints") {
            HIntArray a;
            a.append(1);
            a.append(-2);
            // Both ints go in one setResult call, unlike -strings and -doubles, which append.
            setResult(a);
        } else if (kind == "-doubles") {
            appendToResult(0.5);
            appendToResult(1e-05);
        } else if (kind == "-error") {
            displayError("an error of testResult", true);
            return HStatus::statusFailure;
        } else {
            return HStatus::statusInvalidParameter;
        }
        return HStatus::statusSuccess;
    }
    bool hasSyntax() const override { return false; }
    static void* creator() { return new testResultCmd; }
};

class testIdleCmd : public HPxCommand {
public:
    HStatus doIt(const HArgList& args) override
    {
        HStatus st;
        HString text = args.asString(0, &st);
        if (!st) return st;
        // The status says only whether TEXT was queued. TEXT itself runs later, so its outcome is
        // not known here.
        return HGlobal::executeCommandOnIdle(text);
    }
    static void* creator() { return new testIdleCmd; }
};

void onSelection(void* data)
{
    // data is the pointer given at registration: &g_selectionCalls for onSelection, &g_sceneCalls
    // for onScene.
    ++*static_cast<int*>(data);
}
void onScene(void* data)
{
    ++*static_cast<int*>(data);
}

class testWatchCmd : public HPxCommand {
public:
    HStatus doIt(const HArgList& args) override
    {
        HStatus st;
        HArgParser parser(syntax(), args, &st);
        if (!st) return st;
        // -counts is checked first, so "-counts -stop" only reports. After three selection changes
        // and one scene open the result is "3 1".
        if (parser.isFlagSet("counts")) {
            HString counts;
            counts += g_selectionCalls;
            counts += " ";
            counts += g_sceneCalls;
            setResult(counts);
            return HStatus::statusSuccess;
        }
        if (parser.isFlagSet("stop")) {
            HStatus a = HMessage::removeCallback(g_selectionId);
            HStatus b = HMessage::removeCallback(g_sceneId);
            g_selectionId = g_sceneId = 0;
            // Returns the first failure: a's status if that removal failed, otherwise b's.
            return a ? b : a;
        }
        // Starting resets both counts. If the first add fails, the second is not tried and its
        // failing status is returned.
        g_selectionCalls = g_sceneCalls = 0;
        g_selectionId = HEventMessage::addEventCallback("SelectionChanged", onSelection, &g_selectionCalls, &st);
        if (!st) return st;
        g_sceneId = HEventMessage::addEventCallback("SceneOpened", onScene, &g_sceneCalls, &st);
        return st;
    }
    static void* creator() { return new testWatchCmd; }
    static HSyntax newSyntax()
    {
        HSyntax s;
        s.addFlag("-s", "-stop");
        s.addFlag("-c", "-counts");
        return s;
    }
};

class testUndoInsideCmd : public HPxCommand {
public:
    HStatus doIt(const HArgList&) override
    {
        HStatus st = HGlobal::executeCommand("undo", false, true);
        // The result is 0 when the undo run from inside doIt succeeded and 1 when it failed. The
        // command itself always succeeds, so the test reads the outcome from the result.
        setResult(st ? 0 : 1);
        return HStatus::statusSuccess;
    }
    static void* creator() { return new testUndoInsideCmd; }
};

// Set by initializePlugin and cleared by uninitializePlugin. testUnloadSelf builds its HFnPlugin
// from it.
HObject g_plugin;

class testUnloadSelfCmd : public HPxCommand {
public:
    HStatus doIt(const HArgList&) override
    {
        HString result;
        // Each attempt becomes 0 on success or 1 on failure, joined as "a b", so "1 1" means both
        // were refused.
        result += HGlobal::executeCommand("unloadPlugin testCommands") ? 0 : 1;
        result += " ";
        result += HFnPlugin(g_plugin).deregisterCommand("testUnloadSelf") ? 0 : 1;
        setResult(result);
        return HStatus::statusSuccess;
    }
    static void* creator() { return new testUnloadSelfCmd; }
};

}  // namespace

HEVRA_PLUGIN_EXPORT const char HApiVersion[] = "20180000";

HEVRA_PLUGIN_EXPORT HStatus initializePlugin(HObject plugin)
{
    HFnPlugin p(plugin, "Hevra tests", "1.0", "Any");
    HStatus st = p.registerCommand("testNested", testNestedCmd::creator, testNestedCmd::newSyntax);
    // Each registration runs only if all earlier ones succeeded. The first failure stops the chain
    // and is printed and returned below.
    if (st) st = p.registerCommand("testCount", testCountCmd::creator, testCountCmd::newSyntax);
    if (st) st = p.registerCommand("testCounter", testCounterCmd::creator);
    if (st) st = p.registerCommand("testResult", testResultCmd::creator);
    if (st) st = p.registerCommand("testIdle", testIdleCmd::creator);
    if (st) st = p.registerCommand("testWatch", testWatchCmd::creator, testWatchCmd::newSyntax);
    if (st) st = p.registerCommand("testUndoInside", testUndoInsideCmd::creator);
    if (st) st = p.registerCommand("testUnloadSelf", testUnloadSelfCmd::creator);
    // Set even when a registration failed.
    g_plugin = plugin;
    if (!st) st.perror("registerCommand");
    return st;
}

HEVRA_PLUGIN_EXPORT HStatus uninitializePlugin(HObject plugin)
{
    HFnPlugin p(plugin);
    g_plugin = HObject();
    // testWatch's callbacks, testUndoInside and testUnloadSelf are left for the host to remove.
    for (const char* name : {"testNested", "testCount", "testCounter", "testResult", "testIdle", "testWatch"}) {
        // Stops at the first failed deregistration, printing and returning it, which leaves the
        // later names registered.
        HStatus st = p.deregisterCommand(name);
        if (!st) {
            st.perror("deregisterCommand");
            return st;
        }
    }
    return HStatus::statusSuccess;
}
