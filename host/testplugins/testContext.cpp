// A tool context for the host's own tests (not one of the suite's plug-ins):
// every call the host makes of it is logged, also as an information line
// "testContext: <line>" (so that calls made while it unloads can be seen).
//
//   testContextCmd [name] / -e name / -q name   the context command
//   testContextLog [-clear]                     the log, one line a call
//
// The context:
//   - logs "<call> <context>" for setup, cleanup and the actions, and
//     "<call> <context> X Y <button> s<shift> c<ctrl> l<left held> m<middle held>"
//     for the mouse events;
//   - at a release runs the text of the option variable "testContextRelease"
//     (when set) with display and undo on, then the text of
//     "testContextRelease2" the same way: two commands in one event;
//   - completeAction and abortAction run "setToolTo $gSelect".
// doEditFlags logs "editFlags <context>" and sets the option variable
// "testContextEdits" to the number of calls so far.
#include <hevra/HEvent.h>
#include <hevra/HFnPlugin.h>
#include <hevra/HGlobal.h>
#include <hevra/HPxCommand.h>
#include <hevra/HPxContext.h>
#include <hevra/HPxContextCommand.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> g_log;
int g_edits = 0;

void log(const std::string& line)
{
    g_log.push_back(line);
    HGlobal::displayInfo(HString(("testContext: " + line).c_str()));
}

std::string describe(const HEvent& e)
{
    short x, y;
    e.getPosition(x, y);
    std::string button = e.mouseButton() == HEvent::mouseButtonMiddle ? "middle" : "left";
    return " " + std::to_string(x) + " " + std::to_string(y) + " " + button + " s" +
           std::to_string(e.isModifierShift()) + " c" + std::to_string(e.isModifierControl()) + " l" +
           std::to_string(e.isModifierLeftMouseButton()) + " m" + std::to_string(e.isModifierMiddleMouseButton());
}

class testContext : public HPxContext {
public:
    testContext()
    {
        setTitleString("Test Context");
        setCursor(HCursor::pencilCursor);
        setImage("testContext.xpm", imageIndex0);
    }
    ~testContext() override { log("destroy"); }

    void toolOnSetup(HEvent&) override
    {
        log("setup");
        setHelpString("test help");
    }
    void toolOffCleanup() override { log("cleanup"); }
    HStatus doPress(HEvent& e) override
    {
        log("press" + describe(e));
        return HStatus::statusSuccess;
    }
    HStatus doDrag(HEvent& e) override
    {
        log("drag" + describe(e));
        return HStatus::statusSuccess;
    }
    HStatus doHold(HEvent& e) override
    {
        log("hold" + describe(e));
        return HStatus::statusSuccess;
    }
    HStatus doRelease(HEvent& e) override
    {
        log("release" + describe(e));
        for (const char* var : {"testContextRelease", "testContextRelease2"}) {
            HString text;
            HGlobal::executeCommand(HString("optionVar -q ") + var, text);
            if (text.length() > 1) HGlobal::executeCommand(text, true, true);
        }
        return HStatus::statusSuccess;
    }
    void deleteAction() override { log("delete"); }
    void completeAction() override
    {
        log("complete");
        HGlobal::executeCommand("setToolTo $gSelect");
    }
    void abortAction() override
    {
        log("abort");
        HGlobal::executeCommand("setToolTo $gSelect");
    }
    void getClassName(HString& name) const override { name = "testTool"; }
};

class testContextCmd : public HPxContextCommand {
public:
    HPxContext* makeObj() override
    {
        log("makeObj");
        return new testContext;
    }
    HStatus doEditFlags() override
    {
        log("editFlags " + std::string(contextName().asChar()));
        HGlobal::executeCommand(HString("optionVar -iv testContextEdits ") +
                                HString(std::to_string(++g_edits).c_str()));
        return HStatus::statusSuccess;
    }
    HStatus doQueryFlags() override
    {
        log("queryFlags " + std::string(contextName().asChar()));
        return HStatus::statusSuccess;
    }
    static void* creator() { return new testContextCmd; }
};

class testContextLogCmd : public HPxCommand {
public:
    HStatus doIt(const HArgList& args) override
    {
        if (args.length() == 1 && args.asString(0) == "-clear") {
            g_log.clear();
            return HStatus::statusSuccess;
        }
        HStringArray lines;
        for (const std::string& l : g_log) lines.append(HString(l.c_str()));
        setResult(lines);
        return HStatus::statusSuccess;
    }
    static void* creator() { return new testContextLogCmd; }
};

}  // namespace

HEVRA_PLUGIN_EXPORT HStatus initializePlugin(HObject obj)
{
    HFnPlugin plugin(obj, "Hevra tests", "1.0", "Any");
    HStatus st = plugin.registerContextCommand("testContextCmd", testContextCmd::creator);
    if (!st) return st;
    return plugin.registerCommand("testContextLog", testContextLogCmd::creator);
}

HEVRA_PLUGIN_EXPORT HStatus uninitializePlugin(HObject obj)
{
    HFnPlugin plugin(obj);
    log("uninitialize");
    plugin.deregisterCommand("testContextLog");
    return plugin.deregisterContextCommand("testContextCmd");
}

HEVRA_PLUGIN_EXPORT const char HApiVersion[] = "20180000";
