// What the polygon editing commands share with other built-ins: the
// refusal of meshes fed by a connected inMesh and the vertex offsets that
// setAttr and getAttr read and write as MESH.pt[V].
#pragma once

#include "commands/Builtins.h"

#include <string>
#include <vector>

namespace hevra::commands {

// -ch, which the polygon commands accept and which makes no history here.
inline FlagSyntax historyFlag()
{
    return {"ch", "constructionHistory", "bool", "accepted; this host keeps no construction history"};
}

// Fails the command (naming bakeHistory) when the shape's inMesh is connected.
bool meshIsEditable(Invocation& c, scene::Node* shape);

// "MESH.pt[V]" or "MESH.pnts[V]" of a mesh (or of the transform above one).
bool isVertexOffsetName(const std::string& text, scene::Node*& shape, int& vertex);
// Sets the offset of vertex V from its base position: the point moves by the change.
bool setVertexOffset(Invocation& c, scene::Node* shape, int vertex, const std::vector<lang::Value>& values);
// The offset as a float array {x, y, z}.
bool getVertexOffset(Invocation& c, scene::Node* shape, int vertex);

}  // namespace hevra::commands
