// The walk of a stroke over the mesh: the crossings the stroke made,
// grouped into chains that run face by face, and the two sides of a chain
// that parallel slices keep apart. It reads the mesh only through
// `chainTopology` and writes no command text (strokeCleaver.cpp writes it).
#pragma once

#include <vector>

// What the walk asks of the mesh, by index; lists in the mesh's own order.
class chainTopology {
public:
    virtual ~chainTopology() = default;
    virtual std::vector<int> edgeFaces(int edge) = 0;
    virtual bool onBoundary(int edge) = 0;
    virtual void edgeVertices(int edge, int& v0, int& v1) = 0;
    // Empty for a face that does not exist (-1).
    virtual std::vector<int> faceEdges(int face) = 0;
    virtual std::vector<int> faceVertices(int face) = 0;
    virtual std::vector<int> vertexNeighbours(int vertex) = 0;
};

// One crossing of the stroke: the edge, the position along it (0 at its
// vertex 0, 1 at its vertex 1) and along the stroke (segment index plus
// the position along the segment).
struct strokeCrossing {
    int edge;
    double param;
    double position;
};

// A chain of crossings in cutting order. Face i lies between edges i - 1
// and i; face 0 is the one beyond edge 0, -1 when that edge is on the
// boundary. A loop ends with its first crossing again, across the face
// where its ends meet.
struct strokeChain {
    std::vector<int> edges, faces;
    std::vector<double> params, positions;
    bool loop = false;
    bool touchesSnap = false;  // holds an edge of a snapped end
};

// The edges of the stroke's snapped ends (-1 where an end is not snapped).
struct snappedEnds {
    bool start = false, end = false;
    int startEdge = -1, endEdge = -1;
};

// Takes the crossings (in the order the stroke made them) apart into
// chains. Each chain is seeded by the last crossing left and walked from
// face to face across the faces of its edges, forward through the seed's
// first face and back through its second; an edge crossed more than once
// joins a chain once, with its last crossing (an earlier crossing of the
// seed's own edge met going forward ends that walk, as a chain come back
// to where it started). A chain of more than two edges
// whose ends lie on one face it does not cross closes into a loop there,
// unless it holds an edge of a snapped end.
std::vector<strokeChain> walkChains(std::vector<strokeCrossing> crossings, const snappedEnds& snapped,
                                    chainTopology& topology);

// One step around a face: `cur` moves to its first neighbour that is not
// `prev` and is one of `faceVertices`, and `prev` to the old `cur`; with
// no such neighbour both stay.
void stepAround(chainTopology& topology, const std::vector<int>& faceVertices, int& cur, int& prev);

// The ends of chain edges first to last sorted into the two sides of the
// cut: vertex0 lists each edge's vertex 0; sideA and sideB its ends, side A
// all on one side. Side A of the first edge is its vertex 0; on each later
// edge each side is found by walking from the side's vertex on the edge
// before round the face between them until it reaches the edge.
struct sliceSides {
    std::vector<int> vertex0, sideA, sideB;
};
sliceSides walkSides(const strokeChain& chain, int first, int last, chainTopology& topology);
