// The framework's modelling body and modifier factories.
//
// A TmidBody owns the geometry a modifier works on and knows the active
// component group: the faces the operation applies to. A modifier factory
// (TmidModifierFty) runs on a body through doAction and returns 0, or -1
// when it cannot work (the caller then passes its input through).
#pragma once

#include "internal/TpolyGeom.h"

#include <memory>
#include <vector>

namespace hevra::internal {

// Component groups a modifier command asks for.
enum TpolyGrpType {
    polyGroup0 = 0,      // always the whole mesh
    polyGroupFaces = 3,  // the selected faces (every face when the whole mesh is selected)
};

// The most vertices or faces a modifier makes; a larger result is refused
// before anything is allocated.
constexpr long long kMaxResultElements = 1LL << 24;

class TmidBody {
public:
    TmidBody() = default;
    explicit TmidBody(std::unique_ptr<TpolyGeom> geom) : m_geom(std::move(geom)) {}

    TpolyGeom* geom() const { return m_geom.get(); }
    // Makes `geom` the body's geometry; the body owns it from now on.
    void setMidBody(std::unique_ptr<TpolyGeom> geom) { m_geom = std::move(geom); }
    void setMidBody(TpolyGeom* geom) { m_geom.reset(geom); }
    std::unique_ptr<TpolyGeom> releaseGeom() { return std::move(m_geom); }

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
    std::unique_ptr<TpolyGeom> m_geom;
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
// their midpoint too, so a closed mesh stays closed. Uvs are interpolated.
// `divisions` of 0 or less changes nothing.
class TpolySubdFaceAnyFty : public TmidModifierFty {
public:
    void setDivisions(int divisions) { m_divisions = divisions; }
    int divisions() const { return m_divisions; }

    // One round on `source` over the faces marked in `inGroup`; the faces
    // made from group faces are marked in `outGroup`.
    static std::unique_ptr<TpolyGeom> subdivideOnce(const TpolyGeom& source, const std::vector<char>& inGroup,
                                                    std::vector<char>& outGroup);
    // The vertex and face counts `rounds` rounds give (exact).
    static void predictCounts(const TpolyGeom& source, const std::vector<char>& inGroup, int rounds,
                              long double& vertices, long double& faces);

protected:
    int action(TmidBody* body, const void* component) override;

private:
    int m_divisions = 1;
};

}  // namespace hevra::internal
