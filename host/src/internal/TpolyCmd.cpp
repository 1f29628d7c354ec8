/*
 * Joins framework command types to the host's command engine and runs the history commands. Types
 * are kept by name in one process-wide registry; registering a type with the host gives it one of
 * 64 fixed creator functions and records its plug-in and a help text built from its node type's
 * numeric attributes. doIt reads flags against those attributes, then goes to query, edit or the
 * subclass's makeHistory. Every scene change goes through the edit path into the command's own
 * EditRecord, which undoIt and redoIt replay and fail() rolls back. Modifiers splice a node in
 * front of each mesh shape; creators build a transform, shape and feeding node.
 */
#include "internal/TpolyCmd.h"

#include "internal/TmeshData.h"

#include "base/text.h"
#include "engine/Commands.h"
#include "engine/Selection.h"
#include "scene/Components.h"
#include "scene/Dag.h"
#include "scene/Edit.h"
#include "scene/MeshShape.h"
#include "scene/Scene.h"
#include "scene/SdkAccess.h"
#include "scene/SkinFollowing.h"

#include <hevra/HGlobal.h>

#include <array>
#include <cmath>
#include <map>
#include <utility>

namespace hevra::internal {

namespace {

// announced maps a name to the type last announced under it; registeredWith holds the plug-in that
// registered a name, for unloadCommand; slots[i] is the type that creator function i builds, or
// null once that type is destroyed.
struct CommandRegistry {
    std::map<std::string, TmetaCommand*> announced;
    std::map<std::string, HObject> registeredWith;  // command name -> plug-in object
    std::vector<TmetaCommand*> slots;
};

CommandRegistry& commands()
{
    // Allocated once and never deleted, so TmetaCommand destructors that run during static
    // destruction still find the registry.
    static CommandRegistry* r = new CommandRegistry;
    return *r;
}

// Host creators are plain functions: one per slot, each asking the command
// type in its slot for a new object.
constexpr int kSlots = 64;

// One instantiation per slot index. The slot is read at call time, so a freed slot later given to
// another type makes the same function build that type; past the end or on an empty slot it
// returns null.
template <int N>
void* createInSlot()
{
    const auto& slots = commands().slots;
    TmetaCommand* type = N < static_cast<int>(slots.size()) ? slots[N] : nullptr;
    // Converted to HPxCommand* before becoming void*, so the host receives a pointer to the
    // command base.
    return type ? static_cast<HPxCommand*>(type->createCommand()) : nullptr;
}

// Expands the index pack into one function pointer per index, for example indices 0 to 63 give
// &createInSlot<0> through &createInSlot<63>.
template <int... N>
constexpr std::array<HCreatorFunction, sizeof...(N)> slotCreators(std::integer_sequence<int, N...>)
{
    return {&createInSlot<N>...};
}

const std::array<HCreatorFunction, kSlots> kSlotCreators = slotCreators(std::make_integer_sequence<int, kSlots>());

// Gives a type its slot: the one it already holds, else the first slot a destroyed type emptied,
// else a new slot at the end; -1 once all kSlots are taken. Example: slots {A, null, C} and a new
// type B gives B slot 1; asking again for B returns 1.
int slotOf(TmetaCommand* type)
{
    auto& slots = commands().slots;
    for (size_t i = 0; i < slots.size(); ++i)
        if (slots[i] == type) return static_cast<int>(i);
    for (size_t i = 0; i < slots.size(); ++i)
        if (!slots[i]) {
            slots[i] = type;
            return static_cast<int>(i);
        }
    if (slots.size() >= static_cast<size_t>(kSlots)) return -1;
    slots.push_back(type);
    return static_cast<int>(slots.size()) - 1;
}

scene::Scene& theScene()
{
    return scene::Scene::active();
}

// A null node or a failed lookup leaves the default plug, so callers test valid() before using it.
scene::PlugRef plugOf(scene::Node* node, const char* attribute)
{
    scene::PlugRef plug;
    if (node) theScene().findPlug(node, attribute, &plug);
    return plug;
}

}  // namespace

namespace {

// A DAG node (with the geometry a shape starts with) made through the edit
// path into the command's record.
scene::Node* makeDagNode(const std::string& type, scene::Node* parent, const std::string& name, std::string& error,
                         scene::edit::ShapeGeometry geometry = {})
{
    scene::Node* n = nullptr;
    // The node is returned only when createDagNode reports success; otherwise error holds the
    // reason and the caller passes it to fail().
    return scene::edit::createDagNode(type, parent, name, &n, &error, std::move(geometry)) ? n : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// Syntax and command types

void Tsyntax::addFlag(TcommandSyntax* syntax, const char* shortName, const char* longName, int argType)
{
    // A null syntax takes no flags and is not an error.
    if (syntax) syntax->flags.push_back({shortName, longName, argType});
}

// Only stores the name; the syntax and the int are not kept, and the type enters the registry
// through pythonRegisterHevraCommand.
TmetaCommand::TmetaCommand(const char* name, TcommandSyntax*, int) : m_name(name) {}

TmetaCommand::~TmetaCommand()
{
    // The announcement is removed only while the name still maps to this object, so a type
    // announced later under the same name stays; the type's slots are emptied so createInSlot
    // returns null instead of calling a destroyed type, and slotOf can hand them out again.
    auto& r = commands();
    auto it = r.announced.find(m_name);
    if (it != r.announced.end() && it->second == this) r.announced.erase(it);
    for (TmetaCommand*& slot : r.slots)
        if (slot == this) slot = nullptr;
}

TmetaCommand* TmetaCommand::find(const std::string& name)
{
    auto& announced = commands().announced;
    auto it = announced.find(name);
    // Null when no type was announced under the name.
    return it == announced.end() ? nullptr : it->second;
}

bool TmetaCommand::unloadCommand(const char* name)
{
    auto& r = commands();
    // Only names registered through TpluginHevra::registerCommand are known here; anything else
    // returns false without calling the host.
    auto it = r.registeredWith.find(name);
    if (it == r.registeredWith.end()) return false;
    HFnPlugin plugin(it->second);
    const HStatus status = plugin.deregisterCommand(HString(name));
    // The entry goes even when the host refuses, so a second call for the same name returns false.
    r.registeredWith.erase(it);
    return static_cast<bool>(status);
}

bool pythonRegisterHevraCommand(TmetaCommand* command)
{
    if (!command) return false;
    // Announcing a name again replaces the earlier type.
    commands().announced[command->name()] = command;
    return true;
}

void pythonDispatchHevraCommand(void* arguments, void* result, TmetaCommand* command)
{
    if (!command) return;
    std::string text = command->name();
    // The arguments are taken as one NUL-terminated string appended after a space, for example a
    // type named cmd with arguments "-x 2" runs "cmd -x 2".
    if (arguments) text += std::string(" ") + static_cast<const char*>(arguments);
    const HStatus status = HGlobal::executeCommand(HString(text.c_str()), false, true);
    // result receives 0 when the host reports success and 1 otherwise.
    if (result) *static_cast<int*>(result) = status ? 0 : 1;
}

// ---------------------------------------------------------------------------
// History commands

TbaseHistoryCmdBase::TbaseHistoryCmdBase(TdependNode* node)
    : m_record(std::make_unique<scene::EditRecord>()), m_node(node)
{}

// Defined here, where EditRecord is complete, because a std::unique_ptr to an incomplete type
// cannot be destroyed in the header.
TbaseHistoryCmdBase::~TbaseHistoryCmdBase() = default;

// Shows "name: message", takes back every edit recorded so far, settles skinned history again,
// empties the record and marks the command not undoable; every early return in doIt and
// makeHistory goes through here.
HStatus TbaseHistoryCmdBase::fail(const std::string& message)
{
    HPxCommand::displayError(HString((m_name + ": " + message).c_str()));
    // Nothing of a refused command stays.
    std::string ignored;
    // Undo errors are not shown: the command is failing already.
    m_record->undo(ignored);
    scene::settleSkinnedHistory(true);
    *m_record = scene::EditRecord();
    m_undoable = false;
    return HStatus::statusFailure;
}

TdependNode* TbaseHistoryCmdBase::makeNode(Tmetaclass* metaclass, const std::string& name)
{
    // Null for a null metaclass, a failed creation, or a created node whose impl is not a
    // TdependNode.
    if (!metaclass) return nullptr;
    scene::Node* node = nullptr;
    if (!scene::edit::createNode(metaclass->name(), name, &node) || !node) return nullptr;
    return dynamic_cast<TdependNode*>(node->impl);
}

HStatus TbaseHistoryCmdBase::doIt(const HArgList& args)
{
    // Changes go through the edit path into this command's own record.
    scene::RecordingScope recording(m_record.get());
    Tmetaclass* meta = commandMetaclass();
    const TnodeTypeAttributes* attributes = meta ? nodeTypeAttributes(meta->name()) : nullptr;
    // The node type's attributes are the only flags a history command knows; without them nothing
    // can be read.
    if (!attributes) return fail("the node type is not registered.");
    // Edit mode starts from setEditFlag, so a command the framework marked as editing acts as if
    // -e were given.
    bool editMode = m_edit, queryMode = false;
    Tattribute* queried = nullptr;
    std::vector<std::string> objects;
    // Cleared so a command object run again does not keep flags from an earlier doIt.
    m_values.clear();
    const unsigned n = args.length();
    for (unsigned i = 0; i < n; ++i) {
        const std::string text = args.asString(i).asChar();
        // Words that are not flags are object names, kept in the order given.
        if (!args.isFlag(i)) {
            objects.push_back(text);
            continue;
        }
        // Drops the first character, the flag's dash: "-edit" becomes "edit".
        const std::string flag = text.substr(1);
        if (flag == "e" || flag == "edit") {
            editMode = true;
            continue;
        }
        if (flag == "q" || flag == "query") {
            queryMode = true;
            continue;
        }
        Tattribute* a = attributes->findByName(flag);
        if (!a || !a->isNumeric()) return fail("Unknown flag " + text + ".");
        // Once -q has been seen a flag names what to query and takes no value, and only one may be
        // named; a flag written before -q is still read with a value.
        if (queryMode) {
            if (queried) return fail("Query one flag at a time.");
            queried = a;
            continue;
        }
        if (i + 1 >= n || args.isFlag(i + 1)) return fail("The flag " + text + " needs a value.");
        HStatus status;
        double v = 0.0;
        // Moves past the value so the loop does not read it as an object name.
        ++i;
        // Int32 and boolean attributes are read as such; every other numeric kind is read as a
        // double.
        switch (a->kind()) {
            case Tattribute::kInt32:
                v = args.asInt(i, &status);
                break;
            case Tattribute::kBoolean:
                v = args.asBool(i, &status) ? 1.0 : 0.0;
                break;
            default:
                v = args.asDouble(i, &status);
                break;
        }
        // Example: an int32 flag -w given "abc" fails with: The flag -w takes a whole number, not
        // "abc".
        if (!status) {
            const char* what = a->kind() == Tattribute::kInt32     ? "a whole number"
                               : a->kind() == Tattribute::kBoolean ? "true or false"
                                                                   : "a number";
            return fail("The flag " + text + " takes " + what + ", not \"" + args.asString(i).asChar() + "\".");
        }
        // Only double and float values can be infinite or NaN; int and bool reads cannot give
        // them.
        if (a->kind() == Tattribute::kDouble || a->kind() == Tattribute::kFloat) {
            if (!std::isfinite(v)) return fail("The flag " + text + " takes a finite number.");
        }
        // Values are clamped to the attribute's limits and kept in command-line order; a flag
        // given twice is set twice, so the later value wins when applied.
        m_values.emplace_back(a, a->clamp(v));
    }
    // Query is checked before edit, so -q wins when both are given.
    if (queryMode) {
        if (!queried) return fail("Name the flag to query.");
        return query(queried, objects);
    }
    if (editMode) return edit(objects);
    HStatus status;
    {
        // Skin weights follow the new history once, from the mesh shown
        // before to the one shown after, recorded with it.
        scene::FollowingOnceAfterRewiring once;
        status = makeHistory(objects);
        // Skin settling runs only on success; on failure fail() has already taken everything back.
        if (status) scene::settleSkinnedHistory(false);
    }
    // A command that changed nothing is reported as not undoable, so the host does not keep it for
    // undo.
    m_undoable = static_cast<bool>(status) && !m_record->empty();
    return status;
}

namespace {

// The nodes named, which must be nodes of the type.
bool nodesOfType(const std::vector<std::string>& objects, const Tmetaclass* meta, std::vector<scene::Node*>& out,
                 std::string& error)
{
    // All or nothing: the first name that is missing or of another type ends the search with its
    // error, while out may already hold earlier nodes. An empty list succeeds with nothing added.
    for (const std::string& name : objects) {
        scene::Node* node = theScene().findNode(name);
        if (!node) {
            error = "No object matches name: " + name + ".";
            return false;
        }
        // The type test compares the node's type name with the metaclass name.
        if (node->type->name != meta->name()) {
            error = "\"" + name + "\" is not a " + meta->name() + " node.";
            return false;
        }
        out.push_back(node);
    }
    return true;
}

}  // namespace

HStatus TbaseHistoryCmdBase::edit(const std::vector<std::string>& objects)
{
    std::vector<std::string> names(objects);
    // Without names the command falls back to its own node, when it has one in the host scene.
    if (names.empty() && m_node && m_node->hostNode()) names.push_back(m_node->hostNode()->name());
    if (names.empty()) return fail("Name the node to edit.");
    std::vector<scene::Node*> nodes;
    std::string error;
    if (!nodesOfType(names, commandMetaclass(), nodes, error)) return fail(error);
    // Every flag is set on every node in order; the first failure makes fail() take back the
    // values already set.
    for (scene::Node* node : nodes) {
        for (const auto& [attribute, value] : m_values) {
            scene::PlugRef plug = plugOf(node, attribute->name().c_str());
            if (!plug.valid() || !scene::edit::setNumbers(plug, &value, 1, &error)) return fail(error);
        }
    }
    scene::settleSkinnedHistory(false);
    // Edit with no flags records nothing and so is not undoable.
    m_undoable = !m_record->empty();
    return HStatus::statusSuccess;
}

HStatus TbaseHistoryCmdBase::query(Tattribute* flag, const std::vector<std::string>& objects)
{
    std::vector<std::string> names(objects);
    if (names.empty() && m_node && m_node->hostNode()) names.push_back(m_node->hostNode()->name());
    // Exactly one node, either named or the command's own.
    if (names.size() != 1) return fail("Name one node to query.");
    std::vector<scene::Node*> nodes;
    std::string error;
    if (!nodesOfType(names, commandMetaclass(), nodes, error)) return fail(error);
    std::vector<double> values;
    scene::PlugRef plug = plugOf(nodes[0], flag->name().c_str());
    if (!plug.valid() || !theScene().getNumbers(plug, values, &error) || values.empty())
        return fail(error.empty() ? "cannot read " + flag->name() + "." : error);
    // The stored value is clamped before it is returned, so a value outside the limits is reported
    // at the limit; an int32 attribute holding 3.0 returns the integer 3.
    const double v = flag->clamp(values[0]);
    switch (flag->kind()) {
        case Tattribute::kInt32:
            setResult(static_cast<int>(v));
            break;
        case Tattribute::kBoolean:
            setResult(v != 0.0);
            break;
        default:
            setResult(v);
            break;
    }
    return HStatus::statusSuccess;
}

bool TbaseHistoryCmdBase::applyFlags(TdependNode* node, std::string& error)
{
    // Sets the flags on one new node in the order given; stops at the first missing plug or
    // refused value and leaves what was set for fail() to take back.
    for (const auto& [attribute, value] : m_values) {
        scene::PlugRef plug = plugOf(node->hostNode(), attribute->name().c_str());
        if (!plug.valid() || !scene::edit::setNumbers(plug, &value, 1, &error)) return false;
    }
    return true;
}

HStatus TbaseHistoryCmdBase::undoIt()
{
    std::string error;
    // Replays the record that doIt filled; a failure is shown under the command's name.
    if (m_record->undo(error)) return HStatus::statusSuccess;
    HPxCommand::displayError(HString((m_name + ": " + error).c_str()));
    return HStatus::statusFailure;
}

HStatus TbaseHistoryCmdBase::redoIt()
{
    std::string error;
    // Puts back the edits undoIt took out, from the same record.
    if (m_record->redo(error)) return HStatus::statusSuccess;
    HPxCommand::displayError(HString((m_name + ": " + error).c_str()));
    return HStatus::statusFailure;
}

// ---------------------------------------------------------------------------
// Modifiers

TpolyModifierCmd::TpolyModifierCmd(TdependNode* node, TpolyGrpType group, bool)
    : TbaseHistoryCmdBase(node), m_group(group)
{}

namespace {

// One mesh shape to modify; faces lists the selected face ids and is used only when whole is
// false.
struct MeshTarget {
    scene::Node* shape = nullptr;
    std::vector<int> faces;  // the selected faces; empty with `whole`
    bool whole = true;
};

bool addTarget(scene::Node* node, const HObject& component, std::vector<MeshTarget>& out)
{
    // With a component the node must be a mesh shape, and the component must be all of it or
    // faces; edges or vertices are refused.
    if (!component.isNull()) {
        scene::ComponentRecord* rec = scene::componentOf(component);
        if (!scene::MeshShapeNode::of(node) || !rec) return false;
        MeshTarget t;
        t.shape = node;
        t.whole = rec->complete;
        if (!t.whole) {
            if (rec->kind() != scene::ComponentKind::face) return false;
            t.faces = rec->elements;
        }
        out.push_back(t);
        return true;
    }
    bool any = false;
    // Without a component each mesh shape of the node becomes a whole target unless its
    // intermediate plug reads nonzero; a plug that cannot be read counts as not intermediate.
    for (scene::Node* s : scene::shapesOf(node)) {
        scene::MeshShapeNode* m = scene::MeshShapeNode::of(s);
        if (!m) continue;
        scene::PlugRef io = plugOf(s, "intermediate");
        std::vector<double> v;
        // Skipping intermediate shapes keeps a second modifier away from the hidden Orig shape an
        // earlier one made.
        if (io.valid() && theScene().getNumbers(io, v) && !v.empty() && v[0] != 0.0) continue;
        out.push_back(MeshTarget{s, {}, true});
        any = true;
    }
    // False when the node has no usable mesh shape.
    return any;
}

bool meshTargets(const std::vector<std::string>& objects, std::vector<MeshTarget>& out, std::string& error)
{
    if (objects.empty()) {
        // With no names the active selection is used; items that are not meshes are skipped
        // quietly, and only a selection giving no target at all is an error.
        for (const engine::SelectionItem& item : engine::activeSelection()) {
            scene::Node* n = scene::liveNode(item.node);
            if (n) addTarget(n, item.component, out);
        }
        if (out.empty()) {
            error = "Select a mesh.";
            return false;
        }
        return true;
    }
    for (const std::string& text : objects) {
        HObject node, component;
        bool isComponent = false;
        scene::Node* n = nullptr;
        // A name that resolves to a component, such as MESH.f[N], uses its node; anything else is
        // looked up as a plain node name.
        if (scene::resolveComponentName(text, node, component, isComponent, nullptr) && isComponent)
            n = scene::liveNode(node);
        else
            n = theScene().findNode(text);
        if (!n) {
            error = "No object matches name: " + text + ".";
            return false;
        }
        // Named objects, unlike the selection, must each give a target.
        if (!addTarget(n, isComponent ? component : HObject(), out)) {
            error = "\"" + text + "\" is not a mesh or faces of one.";
            return false;
        }
    }
    return true;
}

}  // namespace

HStatus TpolyModifierCmd::makeHistory(const std::vector<std::string>& objects)
{
    std::vector<MeshTarget> targets;
    std::string error;
    if (!meshTargets(objects, targets, error)) return fail(error);
    HStringArray made;
    // One new node is made and wired per target; a failure at any target takes back the nodes made
    // for earlier ones.
    for (const MeshTarget& t : targets) {
        scene::PlugRef shapeIn = plugOf(t.shape, "inMesh");
        if (!shapeIn.valid()) return fail("\"" + t.shape->name() + "\" has no mesh input.");
        TdependNode* node = createNode();
        if (!node || !node->hostNode()) return fail("cannot make a " + commandMetaclass()->name() + " node.");
        scene::Node* hn = node->hostNode();
        // Flags are applied before wiring, on the node just made.
        if (!applyFlags(node, error)) return fail(error);
        // Only commands whose group is not polyGroup0 act on part of a mesh; for them a target
        // with selected faces gets those faces as the node's input components.
        if (m_group != polyGroup0 && !t.whole) {
            scene::PlugValue text;
            text.kind = scene::PlugValue::kTyped;
            text.data.str = HString(faceComponentText(t.faces).c_str());
            if (!scene::edit::setValue(plugOf(hn, "inputComponents"), text, &error)) return fail(error);
        }
        scene::PlugRef nodeIn = plugOf(hn, "inMesh"), nodeOut = plugOf(hn, "outMesh");
        // When the shape already has an input, the node goes between: the old source feeds the
        // node, and the connect after this branch feeds the shape from the node. The old
        // connection is removed first.
        if (const scene::Connection* upstream = theScene().incoming(shapeIn)) {
            const scene::PlugRef src = upstream->src;
            if (!scene::edit::disconnect(src, shapeIn, &error)) return fail(error);
            if (!scene::edit::connect(src, nodeIn, &error)) return fail(error);
        } else {
            // A hidden intermediate shape holds the mesh as it was (undoing
            // the connection into the shape gives the shape its mesh back).
            // The two shapes share it: each copies it before changing it.
            scene::edit::ShapeGeometry geometry;
            geometry.mesh = scene::MeshShapeNode::of(t.shape)->sharedMesh();
            scene::Node* orig =
                makeDagNode("mesh", scene::dagParent(t.shape), t.shape->name() + "Orig", error, std::move(geometry));
            if (!orig) return fail(error);
            const double on = 1.0;
            // Marked intermediate so it stays hidden and addTarget skips it later.
            if (!scene::edit::setNumbers(plugOf(orig, "intermediate"), &on, 1, &error)) return fail(error);
            if (!scene::edit::connect(plugOf(orig, "outMesh"), nodeIn, &error)) return fail(error);
        }
        if (!scene::edit::connect(nodeOut, shapeIn, &error)) return fail(error);
        made.append(HString(hn->name().c_str()));
    }
    // The result lists the name of each node made, in target order.
    setResult(made);
    return HStatus::statusSuccess;
}

// ---------------------------------------------------------------------------
// Creators

TpolyCreateCmd::TpolyCreateCmd(TdependNode* node) : TbaseHistoryCmdBase(node) {}

HStatus TpolyCreateCmd::makeHistory(const std::vector<std::string>& objects)
{
    // Creators take no object names.
    if (!objects.empty()) return fail("Unexpected argument \"" + objects[0] + "\".");
    std::string error;
    // The stem is the requested result name, or else the node type's name.
    const std::string stem = requestedResultName().empty() ? commandMetaclass()->name() : requestedResultName();
    scene::Node* transform = makeDagNode("transform", nullptr, stem + "1", error);
    if (!transform) return fail(error);
    // The shape takes the transform's number: "Digits3", "DigitsShape3".
    const std::string number = transform->name().substr(std::min(stem.size(), transform->name().size()));
    scene::Node* shape = makeDagNode("mesh", transform, stem + "Shape" + number, error);
    if (!shape) return fail(error);
    // The new shape joins the default shading group before its creator node is made.
    if (!scene::edit::joinDefaultShadingGroup(shape, &error)) return fail(error);
    TdependNode* node = createNode();
    if (!node || !node->hostNode()) return fail("cannot make a " + commandMetaclass()->name() + " node.");
    scene::Node* hn = node->hostNode();
    if (!applyFlags(node, error)) return fail(error);
    const scene::PlugRef out = plugOf(hn, "outMesh"), in = plugOf(shape, "inMesh");
    if (!in.valid()) return fail("the mesh shape has no mesh input.");
    // The node's output feeds the new shape; there is no upstream to splice.
    if (!scene::edit::connect(out, in, &error)) return fail(error);
    HStringArray made;
    // The result is the transform's name, then the creator node's name.
    made.append(HString(transform->name().c_str()));
    made.append(HString(hn->name().c_str()));
    setResult(made);
    return HStatus::statusSuccess;
}

// ---------------------------------------------------------------------------
// Registration

HStatus TpluginHevra::registerNode(const Tstring& typeName, const TiffTag* tag, HCreatorFunction creator,
                                   Tmetaclass* metaclass, int kind, const Tstring* classification)
{
    TdependNodeMetaClass* type = TdependGraph::findNodeType(metaclass);
    // Only node types known to TdependGraph and given a tag can be registered.
    if (!type || !tag) return HStatus::statusFailure;
    // The type being registered is set just around the host call and cleared after it, whatever
    // the status.
    setTypeBeingRegistered(type);
    // A missing classification is passed to the host as a null pointer, not an empty string.
    HString cls(classification ? classification->c_str() : "");
    const HStatus status =
        HFnPlugin::registerNode(HString(typeName.c_str()), HTypeId(tag->value), creator, &initializeNodeType,
                                static_cast<HPxNode::Type>(kind), classification ? &cls : nullptr);
    setTypeBeingRegistered(nullptr);
    return status;
}

namespace {

std::string valueText(const Tattribute& a, double v)
{
    // Booleans read as true or false; every other kind goes through formatDouble.
    if (a.kind() == Tattribute::kBoolean) return v != 0.0 ? "true" : "false";
    return text::formatDouble(v);
}

// What `help` says of a history command: its flags are the numeric
// attributes of its node type (those doIt takes), with their defaults and
// limits.
engine::CommandSyntax historySyntax(TmetaCommand* type)
{
    engine::CommandSyntax s;
    // A throwaway command object is made only to learn its node type, and the unique_ptr deletes
    // it.
    const std::unique_ptr<TbaseHistoryCmdBase> command(type->createCommand());
    const Tmetaclass* meta = command ? command->commandMetaclass() : nullptr;
    const TnodeTypeAttributes* attributes = meta ? nodeTypeAttributes(meta->name()) : nullptr;
    // A type with no registered attributes gets an empty syntax.
    if (!attributes) return s;
    const std::string& node = meta->name();
    if (const auto* modifier = dynamic_cast<const TpolyModifierCmd*>(command.get())) {
        s.words = "inserts a " + node + " node into the history of each named (or selected) mesh" +
                  (modifier->groupType() == polyGroupFaces ? ", on its named (or selected) faces if any" : "") +
                  "; the flags set the node's attributes";
        s.usage = "[flags] [MESH | MESH.f[N]]...\n-e [flags] NODE...\n-q -FLAG NODE";
    } else {
        s.words = "makes a new mesh fed by a " + node + " node; the flags set the node's attributes";
        s.usage = "[flags]\n-e [flags] NODE...\n-q -FLAG NODE";
    }
    s.query = s.edit = true;
    for (const auto& handle : attributes->handles) {
        const Tattribute& a = *handle.first;
        // Non-numeric attributes are left out, as doIt refuses them as flags.
        if (!a.isNumeric()) continue;
        std::string range = "default " + valueText(a, a.defaultValue());
        // Example: default 2, minimum 1 and no maximum give "(default 2, at least 1)"; both limits
        // give "default 2, 1 to 10".
        if (a.minimum() && a.maximum())
            range += ", " + valueText(a, *a.minimum()) + " to " + valueText(a, *a.maximum());
        else if (a.minimum())
            range += ", at least " + valueText(a, *a.minimum());
        else if (a.maximum())
            range += ", at most " + valueText(a, *a.maximum());
        const char* type = a.kind() == Tattribute::kInt32 ? "int" : a.kind() == Tattribute::kBoolean ? "bool" : "float";
        s.flags.push_back({a.shortName(), a.name(), type,
                           (a.description().empty() ? "" : a.description() + " ") + "(" + range + ")",
                           engine::kCreate | engine::kEdit | engine::kQuery});
    }
    return s;
}

}  // namespace

HStatus TpluginHevra::registerCommand(const Tstring& name)
{
    // Only announced types can be registered.
    TmetaCommand* type = TmetaCommand::find(name);
    if (!type) return HStatus::statusFailure;
    const int slot = slotOf(type);
    if (slot < 0) return HStatus::statusFailure;
    // The host gets the creator function of the type's slot.
    const HStatus status = HFnPlugin::registerCommand(HString(name.c_str()), kSlotCreators[static_cast<size_t>(slot)]);
    if (status) {
        commands().registeredWith[name] = m_plugin;
        // The help text is built from the type when asked for, not now; the lambda keeps the type
        // pointer.
        engine::describePluginCommand(name, [type] { return historySyntax(type); });
    }
    return status;
}

}  // namespace hevra::internal
