// The split tool: splits a mesh along a stroke (polySplit, or
// multiSliceSplit for several parallel cuts), or with the middle button
// inserts vertices on the crossed edges; Ctrl snaps the stroke's ends to
// vertices. The vertices made are selected when the tool is left.
#pragma once

#include "strokeChains.h"
#include "strokeContext.h"

#include <hevra/HMatrix.h>

class strokeCleaver : public strokeContext {
public:
    strokeCleaver();
    static void* creator() { return new strokeCleaver; }

    void findSnappedVertex(int face, coord point, coord& snapped, int& edge, double& param, int& vertex);
    void readjustSnappedVertexForMultiSlice(int face, int current, int previous, int target, int& edge, double& param);

    HMatrix meshMatrix;
    HDoubleArray strokePositions;
    unsigned int worldPointCount = 0;
    HPointArray strokeWorldPoints;
    HDoubleArray strokeKnots;
    int multiSlices = 0;
    double dropoffPower = 0.0;
    int subdivisions = 0;
    bool snapStart = false;
    int pressFace = -1;
    int startEdge = -1;
    double startParam = -1.0;
    int startVertex = -1;
    bool snapEnd = false;
    int endFace = -1, endEdge = -1;
    double endParam = -1.0;
    int endVertex = -1;
    bool endVertexRecorded = false;
    int edgeSnapping = 0;
    int selectNewVertsUponExit = 0;
    int firstNewVertex = -1, lastFirstNewVertex = -1, lastLastNewVertex = -1;
    HIntArray snappedVertices;

protected:
    void readOptions() override;
    void pressSetup(HEvent& event) override;
    void markerPressed(bool marquee) override;
    void pressModeSet(HEvent& event) override;
    coord firstSample(HEvent& event, short x, short y) override;
    void pressSamplesDone(HEvent& event, short x, short y) override;
    void sampleAppended() override;
    void sampleReplaced() override;
    bool keepSegmentPick() override;
    bool releaseIsClick() override;
    void clearNewVertexRecord() override;
    void clearStrokeData() override;
    void cleanupDone() override;
    void strokeRelease(HEvent& event, HStatus& releaseStatus) override;

private:
    // The mesh's topology by index, through the mesh iterators.
    struct Topology;

    HPoint nearPoint(coord sample);
    // The first face the ray under (x, y) hits, -1 when it misses.
    int faceUnder(short x, short y);
    HStatus runText(const HString& text);
    HString subdivideText();
    // The command text of one chain of the walk: a polySplit through its
    // crossings (face points from the stroke curve between them), or a
    // multiSliceSplit call, "" when its snapped ends have no edge between
    // them.
    HString splitStatement(const strokeChain& chain, const HObject& curve, Topology& topo);
    HString multiSliceStatement(const strokeChain& chain, Topology& topo);
};
