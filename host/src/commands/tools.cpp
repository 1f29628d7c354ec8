// Built-in commands of tools and the view: toolEvent, setToolTo, currentCtx,
// selectType, contextInfo, hilite, polyOptions, viewCamera, viewSize,
// viewFit, viewSnapshot, and the tool-window stand-ins deleteUI and
// toolPropertyWindow.
#include "commands/Builtins.h"
#include "engine/ViewPicking.h"
#include "engine/Contexts.h"
#include "engine/Selection.h"
#include "engine/Tools.h"
#include "scene/Dag.h"

#include <cmath>

namespace hevra::commands {

namespace {

using engine::SelectionItem;

// Gets the number through toInt, then rejects anything outside the 16-bit range before narrowing,
// so the cast never wraps. For example, 40000 fails with the message naming `what`, while -32768
// is stored as is.
bool toShort(Invocation& c, const lang::Value& v, const std::string& what, short& out)
{
    int i;
    if (!toInt(c, v, what, i)) return false;
    if (i < -32768 || i > 32767) return c.fail(what + " must fit in 16 bits (-32768 to 32767).");
    out = static_cast<short>(i);
    return true;
}

// toolEvent -press|-drag|-hold|-release X Y [-button left|middle] [-shift] [-ctrl]
// toolEvent -delete|-complete|-abort
const CommandSyntax kToolEvent{
    "hands one event to the current tool, as the view does (view pixels from the bottom left)",
    "-press|-drag|-hold|-release X Y [-button left|middle] [-shift] [-ctrl]\n-delete|-complete|-abort",
    {
        {"press", "press", "int int", "a mouse button goes down at X Y"},
        {"drag", "drag", "int int", "the mouse moves to X Y with the button down"},
        {"hold", "hold", "int int", "the mouse stays at X Y with the button down"},
        {"release", "release", "int int", "the button comes up at X Y"},
        {"delete", "delete", "", "the Delete key"},
        {"complete", "complete", "", "the Return key"},
        {"abort", "abort", "", "the Escape key"},
        {"button", "button", "string", "left (the default) or middle"},
        {"shift", "shift", "", "with Shift held"},
        {"ctrl", "ctrl", "", "with Ctrl held"},
    }};

// Exactly one event flag must be given. Mouse events take their X and Y as the two values of that
// same flag, and only mouse events may carry -button, -shift or -ctrl. An event the tool ignores
// is reported as a warning, and the command still succeeds.
bool toolEvent(Invocation& c)
{
    Flags f;
    if (!readFlags(c, f)) return false;
    if (!f.objects.empty()) return c.fail("Unexpected \"" + f.objects[0].toString() + "\".");
    // Maps each event flag to its kind. The loop below counts how many of these flags are present
    // and remembers the last one found.
    const std::pair<const char*, engine::ToolEvent> kinds[] = {
        {"press", engine::ToolEvent::press},      {"drag", engine::ToolEvent::drag},
        {"hold", engine::ToolEvent::hold},        {"release", engine::ToolEvent::release},
        {"delete", engine::ToolEvent::deleteKey}, {"complete", engine::ToolEvent::completeKey},
        {"abort", engine::ToolEvent::abortKey},
    };
    // `kind` starts as press only as a placeholder. It is used only after the check below proves
    // that exactly one flag set it.
    int given = 0;
    engine::ToolEvent kind = engine::ToolEvent::press;
    std::string flag;
    for (auto& [name, k] : kinds)
        if (f.has(name)) ++given, kind = k, flag = name;
    // For example, "-press 1 2 -drag 3 4" makes given 2 and fails, and a call with no event flag
    // makes given 0 and fails.
    if (given != 1)
        return c.fail("Give one event: -press, -drag, -hold or -release with X Y, or -delete, -complete or -abort.");
    HEvent::State e;
    // The four mouse events carry coordinates. The three key events carry none.
    bool mouse = kind == engine::ToolEvent::press || kind == engine::ToolEvent::drag ||
                 kind == engine::ToolEvent::hold || kind == engine::ToolEvent::release;
    if (mouse) {
        // Both numbers come from the one flag: "-press 10 20" gives x 10 and y 20. Each must fit
        // in a short.
        if (!toShort(c, f.value(flag, 0), "X", e.x) || !toShort(c, f.value(flag, 1), "Y", e.y)) return false;
    } else if (f.has("button") || f.has("shift") || f.has("ctrl")) {
        return c.fail("-button, -shift and -ctrl go with mouse events only.");
    }
    // Without -button, e.button keeps the value HEvent::State starts with. Only the words left and
    // middle are accepted.
    if (f.has("button")) {
        std::string b = f.text("button");
        if (b == "left")
            e.button = HEvent::mouseButtonLeft;
        else if (b == "middle")
            e.button = HEvent::mouseButtonMiddle;
        else
            return c.fail("The -button must be left or middle.");
    }
    e.shift = f.has("shift");
    e.control = f.has("ctrl");
    // Buttons held: the gesture's, except at its release.
    bool held = kind != engine::ToolEvent::release;
    // A button counts as held only during a mouse gesture before its release. With "-drag 5 5
    // -button middle", middleHeld is true and leftHeld is false. With -release, or with any key
    // event, neither is held.
    e.leftHeld = held && mouse && e.button == HEvent::mouseButtonLeft;
    e.middleHeld = held && mouse && e.button == HEvent::mouseButtonMiddle;
    std::string error;
    bool ignored = false;
    // A failed delivery turns the engine's error text into the command's failure. A delivered but
    // ignored event only posts a warning, whose wording depends on whether the event was a press.
    if (!engine::deliverToolEvent(kind, e, &error, &ignored)) return c.fail(error);
    if (ignored)
        engine::postMessage(engine::MessageKind::warning,
                            "toolEvent: the " + flag +
                                (kind == engine::ToolEvent::press ? " is ignored: a mouse button is down already."
                                                                  : " is ignored: no mouse button is down."));
    return true;
}

// contextInfo -ex CTX | -c CTX (the class name)
const CommandSyntax kContextInfo{"answers a question about a tool context",
                                 "-ex|-c CONTEXT",
                                 {
                                     {"ex", "exists", "", "1 when a tool context of that name exists, else 0"},
                                     {"c", "class", "", "the context's class name"},
                                 }};

// When both flags are given, -c is answered and -ex is not. -c fails for an unknown context, while
// -ex never fails on a missing one and answers 0.
bool contextInfo(Invocation& c)
{
    Flags f;
    if (!readFlags(c, f)) return false;
    if (f.objects.size() != 1) return c.fail("Name one tool context.");
    std::string name = f.objects[0].toString();
    engine::ToolContext* ctx = engine::findContext(name);
    if (f.has("class")) {
        if (!ctx) return c.fail("No tool context named \"" + name + "\".");
        // The result is the context's `kind` string, which serves as its class name.
        c.result = lang::Value(ctx->kind);
        return true;
    }
    // With neither -ex nor -c the command fails, even when the named context exists.
    if (!f.has("exists")) return c.fail("Use -ex or -c.");
    c.result = lang::Value(ctx ? 1 : 0);
    return true;
}

// hilite [-r | -u] [NAME ...]: without names the selected objects.
const CommandSyntax kHilite{
    "hilites the named (or selected) objects: their components can be picked and their edges show",
    "[-r | -u] [NAME]...",
    {
        {"r", "replace", "", "the named become the hilite list"},
        {"u", "unHilite", "", "takes the named out of the hilite list"},
    }};

// Builds the named objects, either from the arguments or from the selection, then edits a copy of
// the hilite list and stores it once at the end. Because of that, a name that fails to resolve
// leaves the hilite list as it was.
bool hilite(Invocation& c)
{
    Flags f;
    if (!readFlags(c, f)) return false;
    if (f.has("replace") && f.has("unHilite")) return c.fail("Use only one of -r and -u.");
    std::vector<SelectionItem> named;
    // With no names, each selected item is reduced to its whole node with an empty component, and
    // repeats are dropped. For example, three picked vertices of one mesh become a single entry.
    if (f.objects.empty()) {
        for (const SelectionItem& item : engine::activeSelection())
            if (std::find(named.begin(), named.end(), SelectionItem{item.node, HObject()}) == named.end())
                named.push_back(SelectionItem{item.node, HObject()});
    }
    for (const lang::Value& v : f.objects) {
        std::string error;
        // Each name is resolved and its items are appended to `named`. The first name that fails
        // ends the command before anything changes.
        if (!engine::resolveSelectionName(v.toString(), named, &error)) return c.fail(error);
    }
    // With -r the list starts empty, so it ends up holding exactly the named objects. For example,
    // if the list holds {a, b}, "hilite -r c" gives {c} and "hilite -u a" gives {b}.
    std::vector<SelectionItem> list = f.has("replace") ? std::vector<SelectionItem>{} : engine::hiliteList();
    for (const SelectionItem& item : named) {
        // Hiliting works on whole nodes: a component item is compared and stored as its node
        // alone. Adding a node already in the list changes nothing, and removing an absent one is
        // not an error.
        SelectionItem whole{item.node, HObject()};
        auto at = std::find(list.begin(), list.end(), whole);
        if (f.has("unHilite")) {
            if (at != list.end()) list.erase(at);
        } else if (at == list.end()) {
            list.push_back(whole);
        }
    }
    engine::setHiliteList(list);
    return true;
}

// polyOptions [-global] [-fullBack | -backCulling] [-r] [-dv BOOL]: display
// settings of meshes in the view.
const CommandSyntax kPolyOptions{"sets how the view draws meshes",
                                 "[flags]",
                                 {
                                     {"gl", "global", "", "for every mesh (the only way here)"},
                                     {"fb", "fullBack", "", "draw back faces"},
                                     {"bc", "backCulling", "", "leave back faces out"},
                                     {"r", "relative", "", "accepted"},
                                     {"dv", "displayVertex", "bool", "draw the vertices"},
                                 }};

// -gl and -r are read by readFlags but change nothing here. -fb and -bc set the same boolean
// opposite ways, which is why they cannot be given together.
bool polyOptions(Invocation& c)
{
    Flags f;
    if (!readFlags(c, f)) return false;
    if (!f.objects.empty()) return c.fail("Unexpected \"" + f.objects[0].toString() + "\".");
    if (f.has("fullBack") && f.has("backCulling")) return c.fail("Use only one of -fullBack and -backCulling.");
    bool dv = false;
    // The -dv value is converted before any setting is touched, so a bad value leaves the display
    // settings unchanged.
    if (f.has("displayVertex") && !toBool(c, f.value("displayVertex"), "The -dv value", dv)) return false;
    engine::DisplaySettings& d = engine::displaySettings();
    if (f.has("fullBack")) d.fullBack = true;
    if (f.has("backCulling")) d.fullBack = false;
    if (f.has("displayVertex")) d.displayVertices = dv;
    return true;
}

// viewCamera [CAMERA]: the camera of the active view (set or given).
const CommandSyntax kViewCamera{
    "gives the camera the active view looks through; with a name, makes the view look through that one",
    "[CAMERA]",
    {}};

// Without arguments, the command gives the name of the active camera's parent transform. If the
// camera has no parent it gives the camera's own name, and if there is no active camera it gives
// an empty string.
bool viewCamera(Invocation& c)
{
    if (c.args.empty()) {
        scene::Node* cam = engine::activeViewCamera();
        c.result =
            lang::Value(cam ? (scene::dagParent(cam) ? scene::dagParent(cam)->name() : cam->name()) : std::string());
        return true;
    }
    if (c.args.size() != 1 || c.args[0].isFlag) return c.fail("Name one camera.");
    scene::Node* n = nullptr;
    if (!findNode(c, c.args[0].value.toString(), n)) return false;
    // The node given may itself be a camera shape, or a node whose shapes include one. The node
    // itself is preferred, then the first camera among its shapes.
    scene::Node* shape = n->type && n->type->name == "camera" ? n : nullptr;
    for (scene::Node* s : scene::shapesOf(n))
        if (!shape && s->type && s->type->name == "camera") shape = s;
    if (!shape) return c.fail("\"" + n->name() + "\" is not a camera.");
    // The view moves and locks a camera through its transform.
    if (!scene::dagParent(shape))
        return c.fail("The camera \"" + n->name() + "\" has no transform; a view looks through a camera below one.");
    // The view stores the name of the node as given, not the name of the camera shape found for
    // it.
    engine::activeViewSettings().camera = n->name();
    return true;
}

// viewSize [W H]: the size of the active view in pixels (1 to 8192 each).
const CommandSyntax kViewSize{
    "gives the active view's width and height in pixels; with two numbers, sets them (1 to 8192)", "[W H]", {}};

// Without arguments, the command gives the active view's width and height as a two-element array.
// With two whole numbers it sets both through setViewSize, which checks them and supplies the
// error text.
bool viewSize(Invocation& c)
{
    engine::ViewSettings& v = engine::activeViewSettings();
    if (c.args.empty()) {
        c.result = lang::Value(std::vector<int>{v.width, v.height});
        return true;
    }
    // Both arguments must be plain values. "viewSize 800" and "viewSize -w 800" fail before any
    // number is read.
    if (c.args.size() != 2 || c.args[0].isFlag || c.args[1].isFlag) return c.fail("Give the width and the height.");
    int w, h;
    if (!toInt(c, c.args[0].value, "The width", w) || !toInt(c, c.args[1].value, "The height", h)) return false;
    std::string error;
    if (!engine::setViewSize(w, h, &error)) return c.fail(error);
    return true;
}

// viewFit: frames the selection in the active view (everything when
// nothing is selected). The camera's moves are not undone, as the mouse's.
const CommandSyntax kViewFit{"frames the selection in the active view, or everything when nothing is selected", "", {}};

// Takes no arguments. The framing, including the choice between the selection and everything, is
// done by frameView, whose error becomes the command's failure.
bool viewFit(Invocation& c)
{
    if (!c.args.empty()) return c.fail("viewFit takes no arguments.");
    std::string error;
    if (!engine::frameView(&error)) return c.fail(error);
    return true;
}

// viewSnapshot -file PATH: what the active view shows (png, jpg or tif).
const CommandSyntax kViewSnapshot{"writes what the active view shows (with what a tool draws over it); gives the path",
                                  "-file PATH",
                                  {
                                      {"f", "file", "path", "the picture to write: .png, .jpg or .tif"},
                                  }};

// Gets the active view's picture from the engine and writes it to the path. Errors from getting
// the picture or writing the file become the command's failure. On success the result is the path.
bool viewSnapshot(Invocation& c)
{
    Flags f;
    if (!readFlags(c, f)) return false;
    if (!f.has("file") || !f.objects.empty()) return c.fail("Give the image file with -file.");
    std::string path = f.text("file"), error;
    // A -file flag with an empty value fails here, before any picture is taken.
    if (path.empty()) return c.fail("The file name is empty.");
    geometry::Image image;
    if (!engine::viewPicture(image, &error)) return c.fail(error);
    if (!image.write(path, "", &error)) return c.fail(error);
    c.result = lang::Value(path);
    return true;
}

// selectType [-q] -ocm (-alc | -vertex) [true | false | 1 | 0]
const CommandSyntax kSelectType{
    "sets or reads which components a click selects (only the component types are kept here)",
    "-ocm -alc|-vertex true|false\n-q -ocm -alc|-vertex",
    {
        {"ocm", "objectComponent", "", "the component selection types", engine::kCreate | engine::kQuery},
        {"alc", "allComponents", "", "every component type", engine::kCreate | engine::kQuery},
        {"v", "vertex", "", "vertices", engine::kCreate | engine::kQuery},
    },
    true};

// Reads its arguments by hand rather than through readFlags, because the bare true/false value
// stands apart from the flags. A value is accepted only once, and only after -alc or -vertex. For
// example, "-ocm -vertex true" works, while "-ocm true -vertex" fails on "true".
bool selectType(Invocation& c)
{
    bool isQuery = false, ocm = false;
    bool* target = nullptr;
    const lang::Value* given = nullptr;
    engine::SelectTypes& types = engine::selectTypes();
    for (size_t i = 0; i < c.args.size(); ++i) {
        const lang::Arg& a = c.args[i];
        std::string t = a.value.toString();
        if (!a.isFlag) {
            // The value is taken as the first plain argument that comes after a type flag. A
            // second plain argument fails as unexpected.
            if (!given && target) {
                given = &a.value;
                continue;
            }
            return c.fail("Unexpected \"" + t + "\".");
        }
        // -q and -query are recognised before the declared-flag lookup is consulted. When both
        // -alc and -vertex appear, the later one sets `target`.
        const FlagSyntax* flag = declaredFlag(c, t);
        if (t == "-q" || t == "-query")
            isQuery = true;
        else if (!flag)
            return failUnknownFlag(c, t);
        else if (flag->longName == "objectComponent")
            ocm = true;
        else
            target = flag->longName == "allComponents" ? &types.allComponents : &types.vertex;
    }
    // -ocm is required, for both setting and querying.
    if (!ocm) return c.fail("Only the component selection types (-ocm) are kept by this host.");
    if (!target) return c.fail("Name the type: -alc or -vertex.");
    if (isQuery) {
        if (given) return c.fail("A query takes no value.");
        // A query answers 1 or 0 from the stored flag.
        c.result = lang::Value(*target ? 1 : 0);
        return true;
    }
    if (!given) return c.fail("Give the type's value (true, false, 1 or 0).");
    bool on = false;
    // If the value does not convert to a boolean, the command fails and the stored flag is not
    // changed.
    if (!toBool(c, *given, "The selection type's value", on)) return false;
    *target = on;
    return true;
}

const CommandSyntax kCurrentCtx{"gives the current tool context", "", {}};

// Takes no arguments and gives the current context as engine::currentContext returns it.
bool currentCtx(Invocation& c)
{
    if (!c.args.empty()) return c.fail("currentCtx takes no arguments.");
    c.result = lang::Value(engine::currentContext());
    return true;
}

const CommandSyntax kSetToolTo{"makes a tool context the current tool", "CONTEXT", {}};

// Needs exactly one plain argument. setCurrentContext checks the name, and its error text becomes
// the command's failure.
bool setToolTo(Invocation& c)
{
    if (c.args.size() != 1 || c.args[0].isFlag) return c.fail("Name one tool context.");
    std::string error;
    if (!engine::setCurrentContext(c.args[0].value.toString(), &error)) return c.fail(error);
    return true;
}

// The tool property window does not exist here: closing and opening it do
// nothing and succeed.
bool nothing(Invocation&)
{
    // Ignores its arguments, so deleteUI succeeds with any names.
    return true;
}

const CommandSyntax kDeleteUI{"deletes a window or control: accepted, does nothing here", "[NAME]...", {}};
const CommandSyntax kToolPropertyWindow{"opens the tool's settings: accepted, does nothing here", "", {}};

// addBuiltins runs while static objects are initialised, so the mere presence of this file
// registers every command listed here under the group "tools". The bool exists only to make that
// call.
[[maybe_unused]] const bool registered =
    engine::addBuiltins("tools", {
                                     {"toolEvent", toolEvent, kToolEvent},
                                     {"setToolTo", setToolTo, kSetToolTo},
                                     {"currentCtx", currentCtx, kCurrentCtx},
                                     {"selectType", selectType, kSelectType},
                                     {"contextInfo", contextInfo, kContextInfo},
                                     {"hilite", hilite, kHilite},
                                     {"polyOptions", polyOptions, kPolyOptions},
                                     {"viewCamera", viewCamera, kViewCamera},
                                     {"viewSize", viewSize, kViewSize},
                                     {"viewSnapshot", viewSnapshot, kViewSnapshot},
                                     {"viewFit", viewFit, kViewFit},
                                     {"deleteUI", nothing, kDeleteUI},
                                     {"toolPropertyWindow", nothing, kToolPropertyWindow},
                                 });

}  // namespace

}  // namespace hevra::commands
