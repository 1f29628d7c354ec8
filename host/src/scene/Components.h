// Components: sets of faces, edges or vertices of one mesh, and their names
// in command text ("mesh.f[0:2]", "mesh.e[5]", "mesh.vtx[3]", "mesh.f[*]").
#pragma once

#include "scene/ObjectRecord.h"

#include <hevra/HObject.h>

#include <memory>
#include <string>
#include <vector>

namespace hevra::scene {

class Node;

enum class ComponentKind { face, edge, vertex };

// What an HObject of a component points at. Elements keep the order in
// which they were added (duplicates included). A complete component stands
// for every element of the shape it is used with.
class ComponentRecord : public ObjectRecord {
public:
    explicit ComponentRecord(HFn::Type t) : ObjectRecord(RecordKind::other), type(t) {}
    HFn::Type apiType() const override { return type; }

    ComponentKind kind() const;
    // The elements, with a complete component resolved against `shape`.
    std::vector<int> resolved(Node* shape) const;

    HFn::Type type;
    std::vector<int> elements;
    bool complete = false;
    int completeCount = -1;  // element count given with setComplete, -1 when none
};

inline ComponentRecord* componentOf(const HObject& object)
{
    ObjectRecord* r = object.record();
    if (!r || r->recordKind != RecordKind::other) return nullptr;
    return dynamic_cast<ComponentRecord*>(r);
}

// A new component object of a kind (typeMeshFaceComponent, typeComponent546
// and typeMeshEdgeComponent, typeMeshVertexComponent); null for other kinds.
// typeComponent546 components hold faces.
HObject makeComponent(HFn::Type type);
bool isComponentType(HFn::Type type);
ComponentKind componentKindOf(HFn::Type type);

// The number of elements of a kind that a shape has (faces, edges or
// vertices of a mesh; 0 for other shapes).
int elementCount(Node* shape, ComponentKind kind);

// "f", "e" or "vtx".
const char* componentLetters(ComponentKind kind);

// Names of a component of `nodeName`: one item per run of consecutive
// elements, in ascending order, duplicates merged ("mesh.f[0:2]", "mesh.f[5]").
std::vector<std::string> componentNames(const std::string& nodeName, ComponentKind kind, std::vector<int> elements);

// Splits "node.f[1:3]" (also "f[*]", "vtx[2]", "e[0]") into the node name,
// the kind and the elements; `all` is set for "[*]". Returns false with a
// message when the text names no component; `isComponent` tells whether the
// text had a component part at all (a plain node name has none).
bool parseComponentName(const std::string& text, std::string& nodeName, ComponentKind& kind, std::vector<int>& elements,
                        bool& all, bool& isComponent, std::string* error);

}  // namespace hevra::scene

namespace hevra::scene {

// The names of a selection item as command text reads them back: the node's
// name for a whole object, one "shape.f[a:b]" per run of elements for a
// component (a complete component resolved against the shape).
std::vector<std::string> selectionItemNames(const HObject& node, const HObject& component);

// The item a component name stands for: "mesh.f[0:2]" (a transform's
// components are those of its one shape), "mesh.f[*]" (complete). Returns
// false with a message for an unknown node, a node without such elements or
// an index beyond them; `isComponent` false means the text is no component
// name (nothing is set then, and the result is true).
// The shape of each node name and its element counts are kept until a
// change notice says what DAG names stand for may have changed
// (Change::changesDag in scene/Edit.h): many names read while the scene
// stays as it is (one command's arguments) look their shape up once.
bool resolveComponentName(const std::string& text, HObject& node, HObject& component, bool& isComponent,
                          std::string* error);

}  // namespace hevra::scene
