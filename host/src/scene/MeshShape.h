// Mesh and camera shape nodes.
#pragma once

#include "scene/Dag.h"
#include "geometry/Mesh.h"
#include "geometry/MeshLineage.h"

#include <memory>

namespace hevra::scene {

struct Change;

// A mesh shape: owns its geometry. Its read-only attributes vertexCount,
// edgeCount, faceCount, uvCount (of the current UV set) and softEdgeCount
// follow the geometry after every change made through refresh().
//
// In the graph: outMesh gives the mesh (object space) and worldOutMesh a
// copy with the points in world space, as mesh data. The shape keeps its
// own mesh (what the edit path writes, undo puts back and the scene holds)
// apart from what it shows: with inMesh connected it shows the evaluated
// input, which current() pulls and keeps beside its own mesh, sharing the
// upstream data; without, or once the input is gone, its own mesh.
// Evaluation never writes the shape's own mesh, so what a command pulls
// through the history leaves no trace in the scene. An `intermediate`
// shape is neither drawn nor picked.
class MeshShapeNode : public DagNode {
public:
    MeshShapeNode() : m_mesh(std::make_shared<geometry::Mesh>()) {}
    ~MeshShapeNode() override;
    bool isShape() const override { return true; }

    static void* creator();
    static HStatus initialize();
    static MeshShapeNode* of(const Node* node);
    HStatus compute(const HPlug& plug, HDataBlock& block) override;

    // The mesh as it is to be read: the evaluated inMesh when connected.
    const geometry::Mesh& current();
    bool inputConnected() const;
    bool isIntermediate() const;

    // Updates the count attributes after the shape's own mesh changed.
    void refresh();

    // The mesh the shape shows, as last read (current() pulls the input
    // first): the input it took while inMesh is connected, else its own.
    const geometry::Mesh& mesh() const { return m_input ? *m_input : *m_mesh; }
    // Its own mesh, and the same to keep beside it (an intermediate shape's
    // mesh, an undo step's before).
    const geometry::Mesh& ownMesh() const { return *m_mesh; }
    std::shared_ptr<const geometry::Mesh> sharedMesh() const { return m_mesh; }
    // Offset of each vertex from its base position (set through MESH.pt[V];
    // missing entries are 0). A topology edit sets them all back to 0.
    const std::vector<HVector>& tweaks() const { return m_tweaks; }

    // How the history made the mesh the shape shows from its input (null:
    // not known, or the shape's own mesh): valid while the shape shows that
    // very mesh unchanged.
    std::shared_ptr<const geometry::MeshLineage> lineage() const;

    // A shape whose inMesh lost its connection shows its own mesh again.
    static void hearChange(const Change& change);

    // The shape's own mesh is held elsewhere too (an intermediate shape, an
    // undo step): writableMesh copies it first while others hold it.
    bool ownMeshShared = false;

    static HObject aVisibility, aVertexCount, aEdgeCount, aFaceCount, aUVCount, aSoftEdgeCount, aInMesh, aOutMesh,
        aWorldOutMesh, aIntermediate, aInstObjGroups;

private:
    // Shows the mesh of the evaluated input; the watchers hear of it
    // (scene/Edit.h, inputTaken: what is kept per vertex follows it).
    void adopt(const std::shared_ptr<geometry::Mesh>& shown, std::shared_ptr<const geometry::MeshLineage> lineage);
    // Shows its own mesh again once its input is gone: when current() finds
    // it so, and at once for each disconnection the edit path makes or
    // takes back (hearChange, a watcher of its notices).
    void showOwn();

    // Written by the class, the edit path and the scene's own files alone
    // (scene/NodeWrites.h).
    friend class NodeWrites;
    // The shape's own mesh to change in place (copied first while others
    // hold it).
    geometry::Mesh& writableMesh();
    // The mesh it shows, to change in place as the SDK's writers do: a
    // private copy of its input while it shows that (the next evaluation
    // that gives another mesh replaces it), else its own mesh.
    geometry::Mesh& writableShown();

    std::shared_ptr<geometry::Mesh> m_mesh;   // its own
    std::shared_ptr<geometry::Mesh> m_input;  // taken from the evaluated inMesh (null: shows its own)
    std::vector<HVector> m_tweaks;
    bool m_pulling = false;
    std::shared_ptr<const geometry::MeshLineage> m_lineage;
    const geometry::Mesh* m_lineageOf = nullptr;  // the input m_lineage describes
};

// A camera shape: lens and film settings; where it stands and looks comes
// from the transform above it (it looks down its local -z axis, local +y up).
class CameraShapeNode : public DagNode {
public:
    bool isShape() const override { return true; }
    static void* creator();
    static HStatus initialize();
    static CameraShapeNode* of(const Node* node);

    static HObject aVisibility, aFocalLength, aHorizontalFilmAperture, aVerticalFilmAperture, aNearClipPlane,
        aFarClipPlane, aCenterOfInterest, aOrthographic, aOrthoWidth;
};

}  // namespace hevra::scene
