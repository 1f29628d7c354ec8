// The framework's modelling body and modifier factories.
//
// A TmidBody owns the geometry a modifier works on and knows the active
// component group: the faces the operation applies to. A modifier factory
// (TmidModifierFty) runs on a body through doAction and returns 0, or -1
// when it cannot work (the caller then passes its input through).
#pragma once

#include "internal/TpolyGeom.h"
#include "internal/TresultMesh.h"

#include <memory>
#include <string>
#include <vector>

namespace hevra::geometry {
struct MeshLineage;
struct VertexSources;
}  // namespace hevra::geometry

namespace hevra::internal {

// Component groups a modifier command asks for.
enum TpolyGrpType {
    polyGroup0 = 0,      // always the whole mesh
    polyGroupFaces = 3,  // the selected faces (every face when the whole mesh is selected)
};

// The most vertices or faces a modifier makes; a larger result is refused
// before anything is allocated.
constexpr long long kMaxResultElements = 1LL << 24;

// Where each vertex of a geometry a factory makes comes from: vertex i
// mixes the vertices of the body's geometry before it in run i of `from`
// (from[offsets[i]] up to from[offsets[i + 1]]), in the `shares` beside
// them, or as their mean when there are none; an empty run: not known.
struct TvertexSources {
    std::vector<int> offsets{0};
    std::vector<int> from;
    std::vector<double> shares;  // one per entry of `from`, or none

    int count() const { return static_cast<int>(offsets.size()) - 1; }
    // Appends a vertex made as the mean of `n` vertices.
    void add(const int* vertices, int n)
    {
        from.insert(from.end(), vertices, vertices + n);
        offsets.push_back(static_cast<int>(from.size()));
    }
    // Appends a vertex made of `n` vertices in the shares given (every
    // vertex of one geometry so, or none).
    void add(const int* vertices, const double* parts, int n)
    {
        shares.insert(shares.end(), parts, parts + n);
        add(vertices, n);
    }
};

class TmidBody {
public:
    TmidBody() = default;
    explicit TmidBody(std::unique_ptr<TpolyGeom> geom) : m_geom(std::move(geom)) {}
    // A body over a host mesh, which it never changes: the geometry is made
    // from it when first asked for, and a factory that works on host
    // meshes takes it as it is.
    explicit TmidBody(std::shared_ptr<const geometry::Mesh> mesh) : m_mesh(std::move(mesh)) {}

    // The geometry, made from the host mesh on the first call (numbering
    // kept); null for none. Which vertices the body holds is not followed
    // after it was asked for (it may be changed in place), unless a factory
    // then sets what it made from it with its sources.
    TpolyGeom* geom() const;
    bool hasGeometry() const { return m_geom || m_mesh; }
    int faceCount() const;
    // Makes `geom` the body's geometry; the body owns it from now on.
    void setMidBody(std::unique_ptr<TpolyGeom> geom)
    {
        m_geom = std::move(geom);
        m_mesh.reset();
        m_traced = false;
        m_opened = false;
    }
    void setMidBody(TpolyGeom* geom) { setMidBody(std::unique_ptr<TpolyGeom>(geom)); }
    // The same for a factory that says where the new geometry's vertices
    // came from: `sources` (one run per vertex of `geom`) name vertices of
    // what the body held, as the factory read it, unchanged.
    void setMidBody(std::unique_ptr<TpolyGeom> geom, TvertexSources sources);
    std::unique_ptr<TpolyGeom> releaseGeom()
    {
        geom();
        return std::move(m_geom);
    }

    // The host mesh the body holds while no geometry has been made from it
    // (null otherwise), and the door for factories that make host meshes.
    const std::shared_ptr<const geometry::Mesh>& hostMesh() const { return m_mesh; }
    void setHostMesh(std::shared_ptr<const geometry::Mesh> mesh)
    {
        m_mesh = std::move(mesh);
        m_geom.reset();
        m_traced = false;
        m_opened = false;
    }
    // The same, for a factory that says where the new mesh's vertices came
    // from: `steps` lead from what the body held to `mesh` (none while the
    // vertices are not followed).
    void setHostMesh(std::shared_ptr<const geometry::Mesh> mesh, std::vector<geometry::VertexSources> steps);

    // Where the vertices come from (geometry/MeshLineage.h). Followed while
    // asked for (a skinned mesh may read the result: scene/Skin.h) and while
    // every factory that changed the body said it. A body starts over the
    // input mesh it was made with, which `sourceLineage` says how it was
    // made.
    void traceVertices(bool on, std::shared_ptr<const geometry::MeshLineage> sourceLineage);
    // Whether what the body holds is followed now (its geometry not asked
    // for since it was set).
    bool tracesVertices() const { return m_trace && m_traced && !m_opened; }
    // Whether a factory making new vertices from what the body holds should
    // say where they come from (setMidBody or setHostMesh with sources):
    // followed, and the geometry not changed in place by another factory.
    bool followsVertices() const { return m_trace && m_traced; }
    // The lineage of what the body holds now (null when not followed); it
    // moves out of the body.
    std::shared_ptr<const geometry::MeshLineage> takeLineage();
    // The host mesh of what the body holds (its geometry moves into it):
    // null when the body has no geometry or the geometry is malformed.
    std::shared_ptr<const geometry::Mesh> takeMesh(std::string* error = nullptr);

    // The active face group: the faces set, or every face when none is set
    // (the whole mesh).
    void setFaceGroup(std::vector<int> faces)
    {
        m_faces = std::move(faces);
        m_hasFaces = true;
    }
    void clearFaceGroup()
    {
        m_faces.clear();
        m_hasFaces = false;
    }
    bool hasFaceGroup() const { return m_hasFaces; }
    const std::vector<int>& faceGroup() const { return m_faces; }

private:
    mutable std::unique_ptr<TpolyGeom> m_geom;
    mutable std::shared_ptr<const geometry::Mesh> m_mesh;
    std::shared_ptr<geometry::MeshLineage> m_trace;  // while followed: the steps so far
    bool m_traced = true;                            // the steps lead to what the body holds
    mutable bool m_opened = false;                   // its geometry was asked for since
    std::vector<int> m_faces;
    bool m_hasFaces = false;
};

// A face group as the iterators see it.
struct TpolyGroup {
    std::vector<int> faces;
};

class TmidModifierFty {
public:
    virtual ~TmidModifierFty() = default;
    // prepareForAction, then the subclass's action; returns what action returned.
    int doAction(TmidBody* body, const void* component = nullptr);
    // The body's active group of the kind asked for (polyGroup0 is always
    // the whole mesh), or null when the body has no geometry.
    const TpolyGroup* getActiveGrpName(TmidBody* body, TpolyGrpType type);

protected:
    virtual int prepareForAction(TmidBody*) { return 0; }
    virtual int action(TmidBody* body, const void* component) = 0;

private:
    TpolyGroup m_group;
};

// Iterates the faces of a group.
class TpolyIter {
public:
    // False for an empty group.
    bool grpInit(const TpolyGroup* group, TpolyGrpType type);
    bool isDone() const { return !m_group || m_pos >= m_group->faces.size(); }
    int face() const { return m_group->faces[m_pos]; }
    void grpFwd() { ++m_pos; }

private:
    const TpolyGroup* m_group = nullptr;
    size_t m_pos = 0;
};

// The host's face subdivision: each of `divisions` rounds cuts every face of
// the active face group into quads through its centre and its edges'
// midpoints (no smoothing). Edges shared with faces outside the group get
// their midpoint too, so a closed mesh stays closed. Uvs and colours are
// interpolated: a new corner on an edge takes the mean of the edge's ends
// in that face, a face's centre the mean of its corners (none when a corner
// it mixes has none); faces that shared a uv before share it after.
// `divisions` of 0 or less changes nothing. Works on host meshes.
class TpolySubdFaceAnyFty : public TmidModifierFty {
public:
    void setDivisions(int divisions) { m_divisions = divisions; }
    int divisions() const { return m_divisions; }

    // One round on `source` over the faces marked in `inGroup`; the faces
    // made from group faces are marked in `outGroup`. Faces keep their order,
    // each group face replaced by its quads in place; new vertices follow
    // the old ones, the edges' midpoints first.
    // With `sources`, it is told where the new vertices came from.
    static std::shared_ptr<geometry::Mesh> subdivideOnce(const geometry::Mesh& source, const BigTable<char>& inGroup,
                                                         BigTable<char>& outGroup,
                                                         geometry::VertexSources* sources = nullptr);
    // The vertex and face counts `rounds` rounds give (exact).
    static void predictCounts(const geometry::Mesh& source, const BigTable<char>& inGroup, int rounds,
                              long double& vertices, long double& faces);

protected:
    int action(TmidBody* body, const void* component) override;

private:
    int m_divisions = 1;
};

}  // namespace hevra::internal
