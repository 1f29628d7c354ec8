// Built-in commands of attributes: setAttr, getAttr, connectAttr,
// disconnectAttr, listAttr, attributeQuery.
#include "commands/Builtins.h"
#include "commands/MeshEditing.h"

#include <hevra/HFnData.h>
#include <hevra/HFnNumericData.h>

#include <algorithm>
#include <cmath>

namespace hevra::commands {

namespace {

using scene::Attribute;
using scene::AttrKind;
using scene::Node;
using scene::PlugRef;
using scene::PlugValue;

// True when getAttr reports a single value as an int: enum attributes, and bool, char, short and
// int numeric leaves.
bool isIntegral(const Attribute* leaf)
{
    using namespace hevra::sdk;
    return leaf->kind == AttrKind::enumeration || leaf->valueKind == vkBool || leaf->valueKind == vkChar ||
           leaf->valueKind == vkShort || leaf->valueKind == vkInt;
}

// Gives the type name that getAttr -type and attributeQuery -attributeType report and that setAttr
// -type is compared with. Typed attributes are named by their data type ("typed" for any other
// data type), and other kinds by their kind.
std::string typeName(const Attribute* a)
{
    switch (a->kind) {
        case AttrKind::enumeration:
            return "enum";
        case AttrKind::matrix:
            return a->floatMatrix ? "fltMatrix" : "matrix";
        case AttrKind::message:
            return "message";
        case AttrKind::compound:
            return "compound";
        case AttrKind::typed:
            switch (a->dataType) {
                case HFnData::dataString:
                    return "string";
                case HFnData::dataStringArray:
                    return "stringArray";
                case HFnData::dataMatrix:
                    return "matrix";
                case HFnData::dataDoubleArray:
                    return "doubleArray";
                case HFnData::dataFloatArray:
                    return "floatArray";
                case HFnData::dataIntArray:
                    return "Int32Array";
                default:
                    return "typed";
            }
        default:
            break;
    }
    // Indexed by the attribute's numericType; index 0 and any index past the end of the table fall
    // back to "double".
    static const char* numeric[] = {"",       "bool",   "byte",    "char",    "short",   "short2",
                                    "short3", "long",   "long2",   "long3",   "float",   "float2",
                                    "float3", "double", "double2", "double3", "double4", "addr"};
    int t = a->numericType;
    return t > 0 && t < static_cast<int>(sizeof numeric / sizeof *numeric) ? numeric[t] : "double";
}

// Converts an evaluated plug value into a language value. One number stays a scalar and several
// become an array; a matrix becomes 16 numbers and a string array stays a string array. Any other
// typed data becomes a string, and anything else an empty Value.
lang::Value toLang(const PlugRef& plug, const PlugValue& v)
{
    switch (v.kind) {
        case PlugValue::kNumbers: {
            std::vector<const Attribute*> leaves;
            plug.attr->leaves(leaves);
            if (v.numbers.size() == 1) {
                double d = v.numbers[0];
                // Only the first leaf decides. The number is truncated to an int, while NaN and
                // infinities stay doubles.
                if (!leaves.empty() && isIntegral(leaves[0]) && std::isfinite(d))
                    return lang::Value(static_cast<int>(d));
                return lang::Value(d);
            }
            return lang::Value(v.numbers);
        }
        case PlugValue::kMatrix: {
            std::vector<double> m;
            // Values go row by row, element r * 4 + k, the same order in which setAttr reads its
            // 16 values.
            for (int r = 0; r < 4; ++r)
                for (int k = 0; k < 4; ++k) m.push_back(v.matrix[r][k]);
            return lang::Value(std::move(m));
        }
        case PlugValue::kTyped:
            if (plug.attr->dataType == HFnData::dataStringArray) {
                std::vector<std::string> out;
                for (unsigned int i = 0; i < v.data.strings.length(); ++i) out.push_back(v.data.strings[i].str());
                return lang::Value(std::move(out));
            }
            return lang::Value(v.data.str.str());
        default:
            return lang::Value();
    }
}

// setAttr [-type TYPE] [-lock BOOL] PLUG [VALUE ...]
const CommandSyntax kSetAttr{
    "sets an attribute's value (a compound's children in order) or its lock",
    "[flags] NODE.ATTRIBUTE [VALUE]...",
    {
        {"typ", "type", "string", "the value's type: string, stringArray (a count, then the strings), matrix"},
        {"l", "lock", "bool", "locks or unlocks the attribute"},
    }};

// Works in this order: read the flags, resolve the plug, check that it is writable, build and
// check the new value, then unlock, write and lock.
bool setAttr(Invocation& c)
{
    Flags f;
    if (!readFlags(c, f)) return false;
    // The objects are the plug name followed by the values; readFlags has already taken out the
    // flags.
    if (f.objects.empty()) return c.fail("Name the attribute to set (setAttr NODE.ATTRIBUTE VALUE ...).");
    scene::Node* mesh = nullptr;
    int vertex = 0;
    // A vertex offset name (MESH.pt[V]) is handled before plug lookup unless -lock is given; with
    // -lock the name goes through findPlug like any other plug.
    if (!f.has("lock") && isVertexOffsetName(f.objects[0].toString(), mesh, vertex))
        return setVertexOffset(c, mesh, vertex, std::vector<lang::Value>(f.objects.begin() + 1, f.objects.end()));
    PlugRef plug;
    if (!findPlug(c, f.objects[0].toString(), plug)) return false;
    std::vector<lang::Value> values(f.objects.begin() + 1, f.objects.end());
    bool lockGiven = f.has("lock"), lock = false;
    // The lock value, and whether any value was given at all, are both checked before anything
    // changes, so a bad -lock leaves the scene untouched.
    if (lockGiven && !toBool(c, f.value("lock"), "The -lock value", lock)) return false;
    if (values.empty() && !lockGiven) return c.fail("No value given for \"" + f.objects[0].toString() + "\".");

    scene::Scene& sc = activeScene();
    const Attribute* a = plug.attr;
    std::string plugText = sc.plugName(plug);
    // An empty type means no -type was given, and the attribute's kind then decides how the values
    // are read.
    std::string type = f.has("type") ? f.text("type") : std::string();
    // Read-only attributes (outputs, counts the node keeps itself) take no
    // value, nor do the children of a read-only compound or array.
    if (!values.empty()) {
        if (!a->writable) return c.fail("\"" + plugText + "\" is read-only; its value cannot be set.");
        // Every enclosing compound or array is checked, because a child of a read-only parent
        // cannot be set either.
        for (const Attribute* p = a->parent; p; p = p->parent)
            if (!p->writable)
                return c.fail("\"" + plugText + "\" is part of \"" + sc.plugName(PlugRef{plug.node, p, plug.element}) +
                              "\", which is read-only; its value cannot be set.");
    }
    // What to write, checked before anything changes.
    PlugValue next;
    // The new value is built in full first, and every refusal below returns before the scene is
    // touched.
    if (!values.empty()) {
        if (type == "string") {
            if (a->kind != AttrKind::typed || a->dataType != HFnData::dataString)
                return c.fail("\"" + plugText + "\" does not hold a string.");
            if (values.size() != 1) return c.fail("-type \"string\" takes one value.");
            next.kind = PlugValue::kTyped;
            // The single value is converted to text, whatever its language type.
            next.data.str = HString(values[0].toString());
        } else if (type == "stringArray") {
            // -type "stringArray" COUNT STRING ...
            if (a->kind != AttrKind::typed || a->dataType != HFnData::dataStringArray)
                return c.fail("\"" + plugText + "\" does not hold a string array.");
            double count = 0.0;
            // The first value must equal the number of strings after it: setAttr n.a -type
            // stringArray 2 x y passes, and 3 x y fails.
            if (!values[0].toNumber(count) || count != static_cast<double>(values.size() - 1))
                return c.fail("-type \"stringArray\" takes the number of strings, then the strings.");
            next.kind = PlugValue::kTyped;
            for (size_t i = 1; i < values.size(); ++i) next.data.strings.append(HString(values[i].toString()));
        } else if (type == "matrix" || a->kind == AttrKind::matrix) {
            // Any matrix attribute takes this branch even without -type, and -type matrix on any
            // other kind is refused here.
            if (a->kind != AttrKind::matrix) return c.fail("\"" + plugText + "\" does not hold a matrix.");
            if (values.size() != 16) return c.fail("A matrix takes 16 values.");
            next.kind = PlugValue::kMatrix;
            for (int i = 0; i < 16; ++i) {
                double d;
                if (!toNumber(c, values[i], "A matrix value", d)) return false;
                // The values fill the matrix row by row: value 5 lands at row 1, column 1.
                next.matrix[i / 4][i % 4] = d;
            }
        } else if (a->kind == AttrKind::typed) {
            // Typed attributes reach this point only without a -type of string, stringArray or
            // matrix, and the refusal names the -type to give.
            return c.fail("\"" + plugText + "\" holds " + typeName(a) + " data: give its type with -type \"" +
                          typeName(a) + "\".");
        } else if (!type.empty() && type != typeName(a)) {
            // A -type on a numeric attribute must match its own type name exactly: -type double3
            // on a float3 attribute fails.
            return c.fail("\"" + plugText + "\" is of type " + typeName(a) + ", not " + type + ".");
        } else {
            std::vector<const Attribute*> leaves;
            a->leaves(leaves);
            next.kind = PlugValue::kNumbers;
            for (size_t i = 0; i < values.size(); ++i) {
                double d;
                bool b;
                // Each value is tried as a number first; a bool leaf also accepts a true or false
                // value, stored as 1 or 0. Values past the last leaf must be numbers.
                if (values[i].toNumber(d)) {
                    next.numbers.push_back(d);
                } else if (i < leaves.size() && leaves[i]->valueKind == hevra::sdk::vkBool && values[i].toBool(b)) {
                    next.numbers.push_back(b ? 1.0 : 0.0);
                } else {
                    return c.fail("\"" + values[i].toString() + "\" is not a value for \"" + plugText + "\".");
                }
            }
        }
    }

    // Locks in an outer array are kept on element 0 only, so a lock on a plug inside a later
    // element is refused before any change.
    if (lockGiven && plug.outer > 0 && scene::Scene::outerArray(a->arrayRoot))
        return c.fail("\"" + plugText + "\" lies in an array inside element " + std::to_string(plug.outer) +
                      "; only element 0 keeps locks there.");
    // Unlocking comes before the value, locking after it.
    if (lockGiven && !lock && sc.isLocked(plug)) scene::edit::setLocked(plug, false);
    // Unlocking before the write lets one command unlock and set a locked attribute, and locking
    // after it lets one command set and lock. Each lock call is skipped when the lock state
    // already matches.
    if (!values.empty()) {
        std::string error;
        if (!scene::edit::setValue(plug, next, &error)) return c.fail(error);
    }
    if (lockGiven && lock && !sc.isLocked(plug)) scene::edit::setLocked(plug, true);
    return true;
}

// getAttr [-lock] [-type] PLUG: the value (int, float, string, or an array
// for compounds and matrices), the lock state, or the type name.
const CommandSyntax kGetAttr{"gives an attribute's value (an array for a compound or a matrix), its lock or its type",
                             "[flags] NODE.ATTRIBUTE",
                             {
                                 {"l", "lock", "", "1 when the attribute is locked, else 0"},
                                 {"typ", "type", "", "the attribute's type name (float3, string, matrix, ...)"},
                             }};

// Answers exactly one thing per call, in this order of precedence: vertex offset, lock, type, then
// the evaluated value.
bool getAttr(Invocation& c)
{
    Flags f;
    if (!readFlags(c, f)) return false;
    if (f.objects.size() != 1) return c.fail("Name one attribute (getAttr NODE.ATTRIBUTE).");
    scene::Node* mesh = nullptr;
    int vertex = 0;
    // Only a plain value request takes the vertex-offset path; -lock and -type go through the
    // plug.
    if (!f.has("lock") && !f.has("type") && isVertexOffsetName(f.objects[0].toString(), mesh, vertex))
        return getVertexOffset(c, mesh, vertex);
    PlugRef plug;
    if (!findPlug(c, f.objects[0].toString(), plug)) return false;
    // When both -lock and -type are given, -lock wins.
    if (f.has("lock")) {
        // The lock is reported as 1 or 0.
        c.result = lang::Value(activeScene().isLocked(plug) ? 1 : 0);
        return true;
    }
    if (f.has("type")) {
        c.result = lang::Value(typeName(plug.attr));
        return true;
    }
    // Message attributes are refused before evaluation because they have no value to report.
    if (plug.attr->kind == AttrKind::message) return c.fail("\"" + f.objects[0].toString() + "\" has no value.");
    PlugValue v;
    std::string error;
    if (!activeScene().evaluate(plug, v, &error)) return c.fail(error);
    c.result = toLang(plug, v);
    return true;
}

const CommandSyntax kConnectAttr{"connects one attribute to another; gives both names",
                                 "[flags] SOURCE DESTINATION",
                                 {
                                     {"f", "force", "", "replace a connection the destination has"},
                                 }};

bool connectAttr(Invocation& c)
{
    Flags f;
    if (!readFlags(c, f)) return false;
    // Both names must resolve to plugs before -force disconnects anything.
    if (f.objects.size() != 2) return c.fail("Give the source and the destination (connectAttr SRC DST).");
    PlugRef src, dst;
    if (!findPlug(c, f.objects[0].toString(), src) || !findPlug(c, f.objects[1].toString(), dst)) return false;
    scene::Scene& sc = activeScene();
    std::string error;
    // With -force, any connection already coming into the destination is removed first.
    if (f.has("force")) {
        if (const scene::Connection* old = sc.incoming(dst)) {
            // The connection is copied before disconnecting, so disconnect receives plugs that do
            // not point into the record it removes.
            scene::Connection was = *old;
            if (!scene::edit::disconnect(was.src, was.dst, &error)) return c.fail(error);
        }
    }
    if (!scene::edit::connect(src, dst, &error)) return c.fail(error);
    // The result names both plugs as the scene writes them, separated by a space.
    c.result = lang::Value(sc.plugName(src) + " " + sc.plugName(dst));
    return true;
}

const CommandSyntax kDisconnectAttr{"breaks the connection between two attributes", "SOURCE DESTINATION", {}};

bool disconnectAttr(Invocation& c)
{
    Flags f;
    if (!readFlags(c, f)) return false;
    if (f.objects.size() != 2) return c.fail("Give the source and the destination (disconnectAttr SRC DST).");
    PlugRef src, dst;
    if (!findPlug(c, f.objects[0].toString(), src) || !findPlug(c, f.objects[1].toString(), dst)) return false;
    std::string error;
    if (!scene::edit::disconnect(src, dst, &error)) return c.fail(error);
    return true;
}

// listAttr [-k] [-w] [-r] NODE: long names in the node type's order.
const CommandSyntax kListAttr{"gives the long names of a node's attributes, in its type's order",
                              "[flags] NODE",
                              {
                                  {"k", "keyable", "", "only the keyable ones"},
                                  {"w", "write", "", "only those that can be set"},
                                  {"r", "read", "", "only those that can be read"},
                              }};

bool listAttr(Invocation& c)
{
    Flags f;
    if (!readFlags(c, f)) return false;
    if (f.objects.size() != 1) return c.fail("Name one node (listAttr NODE).");
    Node* node;
    if (!findNode(c, f.objects[0].toString(), node)) return false;
    std::vector<std::string> out;
    // Attributes come in the node type's declared order. -k, -w and -r combine, so every filter
    // given must pass.
    for (const Attribute* a : node->type->attributes) {
        if (f.has("keyable") && !a->keyable) continue;
        if (f.has("write") && !a->writable) continue;
        if (f.has("read") && !a->readable) continue;
        out.push_back(a->longName);
    }
    c.result = lang::Value(std::move(out));
    return true;
}

// attributeQuery -node NODE -<question> ATTRIBUTE
const CommandSyntax kAttributeQuery{
    "answers one question about an attribute of a node (the first question given)",
    "-n NODE -QUESTION ATTRIBUTE",
    {
        {"n", "node", "name", "the node whose attribute is asked about"},
        {"ex", "exists", "", "1 when the node has the attribute, else 0"},
        {"ln", "longName", "", "its long name"},
        {"sn", "shortName", "", "its short name"},
        {"at", "attributeType", "", "its type name"},
        {"lc", "listChildren", "", "the long names of its children"},
        {"lp", "listParent", "", "the long name of its parent (none for a top attribute)"},
        {"mne", "minExists", "", "1 when it has a minimum, else 0"},
        {"mxe", "maxExists", "", "1 when it has a maximum, else 0"},
        {"min", "minimum", "", "its minimum (per child)"},
        {"max", "maximum", "", "its maximum (per child)"},
        {"smn", "softMin", "", "its soft minimum (per child)"},
        {"smx", "softMax", "", "its soft maximum (per child)"},
        {"uac", "usedAsColor", "", "1 when it holds a colour, else 0"},
        {"k", "keyable", "", "1 when it is keyable, else 0"},
        {"h", "hidden", "", "1 when it is hidden, else 0"},
        {"r", "readable", "", "1 when it can be read, else 0"},
        {"w", "writable", "", "1 when it can be set, else 0"},
        {"s", "storable", "", "1 when it is saved with the scene, else 0"},
    }};

bool attributeQuery(Invocation& c)
{
    Flags f;
    if (!readFlags(c, f)) return false;
    if (!f.has("node")) return c.fail("Name the node with -node.");
    if (f.objects.size() != 1) return c.fail("Name one attribute.");
    std::string question;
    // The question is the first flag given other than -node, in order of appearance; any later
    // questions are ignored.
    for (const std::string& flag : f.order)
        if (flag != "node") {
            question = flag;
            break;
        }
    // With only -node given, there is no question to answer.
    if (question.empty()) return c.fail("Ask one question (-exists, -longName, -minimum, ...).");
    Node* node;
    if (!findNode(c, f.text("node"), node)) return false;
    std::string name = f.objects[0].toString();
    PlugRef plug;
    // findPlug is called without an error string, so a missing attribute is only a false result
    // here, and -exists answers 0 rather than failing.
    bool exists = static_cast<bool>(activeScene().findPlug(node, name, &plug, nullptr));
    if (question == "exists") {
        c.result = lang::Value(exists ? 1 : 0);
        return true;
    }
    // Every question except -exists needs the attribute to exist.
    if (!exists) return c.fail("Node \"" + node->name() + "\" has no attribute \"" + name + "\".");
    const Attribute* a = plug.attr;
    // flag stores a 1 or 0 result for the yes-or-no questions.
    auto flag = [&](bool v) { c.result = lang::Value(v ? 1 : 0); };
    std::vector<const Attribute*> leaves;
    // The range questions and minExists and maxExists look at the leaves, so a compound such as a
    // float3 answers per child. minExists and maxExists need at least one leaf and a limit on
    // every leaf.
    a->leaves(leaves);
    // what[0] picks the side, 'n' for minimum and 'x' for maximum, and hasIt picks hard or soft
    // limits. Every leaf must have the limit, and the first leaf without it fails the whole
    // question.
    auto range = [&](bool hasIt, double Attribute::*field, const char* what) {
        std::vector<double> out;
        for (const Attribute* l : leaves) {
            bool has =
                hasIt ? (what[0] == 'n' ? l->hasMin : l->hasMax) : (what[0] == 'n' ? l->hasSoftMin : l->hasSoftMax);
            if (!has)
                return c.fail("\"" + name + "\" has no " + std::string(hasIt ? "" : "soft ") +
                              (what[0] == 'n' ? "minimum." : "maximum."));
            out.push_back(l->*field);
        }
        c.result = lang::Value(std::move(out));
        return true;
    };
    if (question == "longName")
        c.result = lang::Value(a->longName);
    else if (question == "shortName")
        c.result = lang::Value(a->shortName);
    else if (question == "attributeType")
        c.result = lang::Value(typeName(a));
    else if (question == "listChildren") {
        std::vector<std::string> out;
        // Only direct children are listed, by long name.
        for (auto& child : a->children) out.push_back(child->longName);
        c.result = lang::Value(std::move(out));
    } else if (question == "listParent") {
        // The parent comes back as an array of one name, or as an empty array for a top attribute.
        c.result = a->parent ? lang::Value(std::vector<std::string>{a->parent->longName})
                             : lang::Value(std::vector<std::string>{});
    } else if (question == "minExists")
        flag(!leaves.empty() && std::all_of(leaves.begin(), leaves.end(), [](auto l) { return l->hasMin; }));
    else if (question == "maxExists")
        flag(!leaves.empty() && std::all_of(leaves.begin(), leaves.end(), [](auto l) { return l->hasMax; }));
    else if (question == "minimum")
        return range(true, &Attribute::minValue, "n");
    else if (question == "maximum")
        return range(true, &Attribute::maxValue, "x");
    else if (question == "softMin")
        return range(false, &Attribute::softMinValue, "n");
    else if (question == "softMax")
        return range(false, &Attribute::softMaxValue, "x");
    else if (question == "usedAsColor")
        flag(a->usedAsColor);
    else if (question == "keyable")
        flag(a->keyable);
    else if (question == "hidden")
        flag(a->hidden);
    else if (question == "readable")
        flag(a->readable);
    else if (question == "writable")
        flag(a->writable);
    else if (question == "storable")
        flag(a->storable);
    // Every other branch has either set c.result or returned above; the range questions return
    // their own outcome.
    return true;
}

// Registration happens when this file's static objects are initialized; the bool exists only so
// that the call is made.
[[maybe_unused]] const bool registered =
    engine::addBuiltins("attributes", {
                                          {"setAttr", setAttr, kSetAttr},
                                          {"getAttr", getAttr, kGetAttr},
                                          {"connectAttr", connectAttr, kConnectAttr},
                                          {"disconnectAttr", disconnectAttr, kDisconnectAttr},
                                          {"listAttr", listAttr, kListAttr},
                                          {"attributeQuery", attributeQuery, kAttributeQuery},
                                      });

}  // namespace

}  // namespace hevra::commands
