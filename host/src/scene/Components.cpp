/*
 * Maps SDK component types to face, edge or vertex and builds component records. It also converts
 * between element lists and command-text names. elementCount reads the shape's current mesh, which
 * resolved uses to expand a complete component into explicit indices. componentNames and
 * parseComponentName are the two directions of the text form: runs of indices out, one index or
 * range in.
 */
#include "scene/Components.h"

#include "scene/MeshShape.h"

#include <algorithm>
#include <cstdlib>

namespace hevra::scene {

// Every type other than edge and vertex maps to face, including typeComponent546 and types that
// are no component at all.
ComponentKind componentKindOf(HFn::Type type)
{
    switch (type) {
        case HFn::typeMeshEdgeComponent:
            return ComponentKind::edge;
        case HFn::typeMeshVertexComponent:
            return ComponentKind::vertex;
        default:
            return ComponentKind::face;
    }
}

ComponentKind ComponentRecord::kind() const
{
    return componentKindOf(type);
}

bool isComponentType(HFn::Type type)
{
    return type == HFn::typeMeshFaceComponent || type == HFn::typeComponent546 || type == HFn::typeMeshEdgeComponent ||
           type == HFn::typeMeshVertexComponent;
}

HObject makeComponent(HFn::Type type)
{
    if (!isComponentType(type)) return HObject();
    return HObject(std::make_shared<ComponentRecord>(type));
}

// Non-mesh nodes and nodes no longer live give 0.
int elementCount(Node* shape, ComponentKind kind)
{
    MeshShapeNode* m = MeshShapeNode::of(shape);
    if (!m) return 0;
    // The mesh shown: a shape fed by its history evaluates it first.
    const geometry::Mesh& mesh = m->current();
    switch (kind) {
        case ComponentKind::face:
            return mesh.numFaces();
        case ComponentKind::edge:
            return mesh.numEdges();
        case ComponentKind::vertex:
            return mesh.numVertices();
    }
    return 0;
}

// A partial component returns its elements as stored. A complete one counts from the shape if
// given, else from completeCount. A count of -1 clamps to 0 and gives an empty list, while
// completeCount 3 gives {0, 1, 2}.
std::vector<int> ComponentRecord::resolved(Node* shape) const
{
    if (!complete) return elements;
    int n = shape ? elementCount(shape, kind()) : completeCount;
    if (n < 0) n = 0;
    std::vector<int> all(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) all[static_cast<size_t>(i)] = i;
    return all;
}

const char* componentLetters(ComponentKind kind)
{
    switch (kind) {
        case ComponentKind::face:
            return "f";
        case ComponentKind::edge:
            return "e";
        case ComponentKind::vertex:
            return "vtx";
    }
    return "f";
}

// elements is taken by value, so sorting leaves the caller's copy alone. For example, {5, 1, 0, 2,
// 1} becomes {0, 1, 2, 5}, which gives "m.f[0:2]" and "m.f[5]". An empty list gives no names.
std::vector<std::string> componentNames(const std::string& nodeName, ComponentKind kind, std::vector<int> elements)
{
    if (!std::is_sorted(elements.begin(), elements.end())) std::sort(elements.begin(), elements.end());
    elements.erase(std::unique(elements.begin(), elements.end()), elements.end());
    std::vector<std::string> out;
    const std::string prefix = nodeName + "." + componentLetters(kind) + "[";
    for (size_t i = 0; i < elements.size();) {
        size_t j = i;
        while (j + 1 < elements.size() && elements[j + 1] == elements[j] + 1) ++j;
        std::string item = prefix + std::to_string(elements[i]);
        if (j > i) item += ":" + std::to_string(elements[j]);
        out.push_back(item + "]");
        i = j + 1;
    }
    return out;
}

namespace {

// Only digits are allowed, and at most ten of them, so atoll cannot overflow. Values above the int
// maximum are still rejected. A sign, empty text or any other character fails.
bool parseIndex(const std::string& s, long long& v)
{
    if (s.empty() || s.size() > 10) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    v = std::atoll(s.c_str());
    return v <= 0x7fffffffLL;
}

}  // namespace

bool parseComponentName(const std::string& text, std::string& nodeName, ComponentKind& kind, std::vector<int>& elements,
                        bool& all, bool& isComponent, std::string* error)
{
    elements.clear();
    all = false;
    isComponent = false;
    // Uses the last dot and the first bracket. Without both, or with the bracket before the dot,
    // the text is a plain name: the result is true and isComponent false.
    size_t dot = text.rfind('.');
    size_t bracket = text.find('[');
    if (dot == std::string::npos || bracket == std::string::npos || bracket < dot) {
        nodeName = text;
        return true;
    }
    std::string letters = text.substr(dot + 1, bracket - dot - 1);
    if (letters == "f")
        kind = ComponentKind::face;
    else if (letters == "e")
        kind = ComponentKind::edge;
    else if (letters == "vtx")
        kind = ComponentKind::vertex;
    else {
        nodeName = text;
        return true;  // not a component: an attribute such as "node.array[0]"
    }
    isComponent = true;
    nodeName = text.substr(0, dot);
    // For example, "m.f[1" or ".f[1]" fails here.
    if (text.back() != ']' || nodeName.empty()) {
        if (error) *error = "\"" + text + "\" is not a component name.";
        return false;
    }
    // Drops the opening bracket and the final "]".
    std::string inside = text.substr(bracket + 1, text.size() - bracket - 2);
    if (inside == "*") {
        all = true;
        return true;
    }
    size_t colon = inside.find(':');
    long long a = 0, b = 0;
    // A single index sets b to a through the comma expression, so "m.e[5]" is the range 5 to 5.
    bool ok = colon == std::string::npos
                  ? parseIndex(inside, a) && (b = a, true)
                  : parseIndex(inside.substr(0, colon), a) && parseIndex(inside.substr(colon + 1), b);
    if (!ok || b < a) {
        if (error) *error = "\"" + text + "\" has a bad index range.";
        return false;
    }
    // Caps a range at 100000000 elements before reserving memory: "0:99999999" passes, but
    // "0:100000000" fails.
    if (b - a >= 100000000LL) {
        if (error) *error = "\"" + text + "\" names too many elements.";
        return false;
    }
    elements.reserve(static_cast<size_t>(b - a + 1));
    for (long long i = a; i <= b; ++i) elements.push_back(static_cast<int>(i));
    return true;
}

}  // namespace hevra::scene
