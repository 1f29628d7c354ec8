/*
 * Turns a finished stroke into one command text that reduces the mesh. Each press and drag decides
 * whether snapping is active, and segmentRecorded stores that choice as one flag per stroke
 * segment. At release, crossingScan reads those flags to choose each crossed edge's parameter. The
 * text then moves vertices when collapsing, selects edges or vertices, and appends the reducing
 * command. clearStrokeData empties the flags between strokes.
 */
#include "strokeDecimator.h"

#include <hevra/HGlobal.h>

#include <cmath>

namespace {

const strokeToolTexts kTexts = {"Stroke Decimator", "drawReduceIcon.xpm", "reduce",
                                "reduced",          "Line Mode",          kReduceOptions};
const char* const kSnapOn = "\"Edge-Snapping\" turned *ON* for next edges drawn over.";
const char* const kSnapOff = "\"Edge-Snapping\" turned *OFF* for next edges drawn over.";

// The leading space lets calls be appended one after another straight after "select -r".
HString vertexName(const HString& mesh, int vertex)
{
    HString s(" ");
    s += mesh;
    s += ".vtx[";
    s += vertex;
    s += "]";
    return s;
}

// "setAttr MESH.pt[V] X Y Z; ": the vertex offset by `scale` times `v`.
void appendOffset(HString& text, const HString& mesh, int vertex, double scale, const HVector& v)
{
    text += "setAttr ";
    text += mesh;
    text += ".pt[";
    text += vertex;
    text += "] ";
    text += scale * v.x;
    text += " ";
    text += scale * v.y;
    text += " ";
    text += scale * v.z;
    text += "; ";
}

}  // namespace

strokeDecimator::strokeDecimator() : strokeContext(kTexts) {}

void strokeDecimator::readOptions()
{
    // Each as set, its default when never set. Every value has a meaning
    // (other reduction types only select, other merge choices do not move,
    // other snapping choices never snap, a snapping type other than 1 or 2
    // has its own error, an offset outside 0 to 1 places the meeting point
    // beyond the edge's ends) but a snapping interval count of 0, which
    // divides by zero, and an offset that is not a finite number: those warn
    // and give the default.
    minSampleSize = intOption("MinSampleSize");
    reductionType = intOption("ReductionType");
    mergeVerticesAt = intOption("MergeVerticesAt");
    edgeSnappingWhen = intOption("EdgeSnappingWhen");
    edgeSnappingType = intOption("EdgeSnappingType");
    edgeSnappingIntervals = intOption("EdgeSnappingIntervals", kIntervals);
    edgeSnappingOffset = floatOption("EdgeSnappingOffset");
}

void strokeDecimator::pressDone(HEvent& event)
{
    // Snapping turns on at the press only for the left button with Ctrl, and only when
    // EdgeSnappingWhen is 1. Any other press clears it, so a previous stroke's state never carries
    // over.
    if (event.mouseButton() == HEvent::mouseButtonLeft && edgeSnappingWhen == 1 && event.isModifierControl()) {
        HGlobal::displayInfo(kSnapOn);
        snapActive = 1;
    } else {
        snapActive = 0;
    }
}

void strokeDecimator::dragPositionRead(HEvent& event)
{
    // Only the collapse type keeps per-drag snapping. Every other type turns it off at the first
    // drag without a message, even after a Ctrl press.
    if (reductionType != 1) {
        snapActive = 0;
    } else if (edgeSnappingWhen == 1) {
        if (event.isModifierControl()) {
            // Messages appear only when the state changes, not on every drag.
            if (!snapActive) HGlobal::displayInfo(kSnapOn);
            snapActive = 1;
        } else {
            if (snapActive) HGlobal::displayInfo(kSnapOff);
            snapActive = 0;
        }
    }
}

void strokeDecimator::segmentRecorded(bool replaced)
{
    // A replaced segment overwrites its own flag rather than adding one. This keeps one flag per
    // segment so the release lambda can index segmentSnapFlags by segment number.
    if (replaced && segmentSnapFlags.length() > 0)
        segmentSnapFlags[segmentSnapFlags.length() - 1] = snapActive;
    else
        segmentSnapFlags.append(snapActive);
}

void strokeDecimator::clearStrokeData()
{
    segmentSnapFlags.clear();
}

void strokeDecimator::strokeRelease(HEvent& event, HStatus& releaseStatus)
{
    bool middle = event.mouseButton() == HEvent::mouseButtonMiddle;
    bool ctrl = event.isModifierControl();
    crossingScan(
        false, releaseStatus,
        [&](unsigned int segment, double t) {
            // EdgeSnappingWhen 2 snaps every segment; 1 snaps only segments whose flag was set. A
            // middle-button Ctrl release with the collapse type keeps the raw crossing.
            bool snapped = edgeSnappingWhen == 2 || (edgeSnappingWhen == 1 && segmentSnapFlags[segment] != 0);
            if (!snapped) return t;
            if (reductionType == 1 && middle && ctrl) return t;
            return snappedParam(t);
        },
        [](unsigned int, double) {});
    // The mesh becomes the selection again before any early return. A cancelled or empty stroke
    // therefore leaves the mesh selected rather than the picked edges.
    HGlobal::select(meshPath, HObject::kNullObj, HGlobal::listAdjustReplace);
    if (crossedEdges.length() == 0 || !releaseStatus) return;

    const bool collapse = reductionType == 1 && !middle;
    HString text;
    if (collapse) {
        text += "polyMoveVertex;\n";
        for (unsigned int i = 0; i < crossedEdges.length(); ++i) {
            double p = edgeParams[i];
            const HVector& v = edgeVectors[i];
            appendOffset(text, meshName, edgeStartVertices[i], p, v);
            // With p = 0.3125 and v = (-1, 0, 0), the offsets are -0.3125 and 0.6875. If v runs
            // from the start vertex to the end vertex, both land at start + p v and the collapse
            // happens there.
            appendOffset(text, meshName, edgeEndVertices[i], -(1.0 - p), v);
        }
        text += "\n";
    }
    text += "select -r";
    // Collapse and edge deletion select the crossed edges. Every other case selects vertices.
    if (collapse || (reductionType == 2 && !ctrl)) {
        for (unsigned int i = 0; i < crossedEdges.length(); ++i) {
            text += " ";
            text += meshName;
            text += ".e[";
            text += crossedEdges[i];
            text += "]";
        }
    } else {
        for (unsigned int i = 0; i < crossedEdges.length(); ++i) {
            double p = edgeParams[i];
            // Merging takes both ends of an edge when p is above 0. Otherwise only the end nearer
            // the crossing is taken: |p| = 0.3125 picks the start, and 0.5 picks the end.
            if (reductionType == 1 && middle && !ctrl && p > 0) {
                text += vertexName(meshName, edgeStartVertices[i]);
                text += vertexName(meshName, edgeEndVertices[i]);
            } else {
                text += vertexName(meshName, std::fabs(p) < 0.5 ? edgeStartVertices[i] : edgeEndVertices[i]);
            }
        }
    }
    text += ";\n";
    HString closing;
    if (reductionType == 1 && !middle) {
        text += "polyCollapseEdge -ch on;";
        closing = ";\nprint \"// Result: Performed a polyCollapseEdge.\\n\"";
    } else if (reductionType == 1) {
        // The ray through the release pixel moves the selection to its first surface hit before
        // the merge. Any failure of the ray or the hit test is kept in releaseStatus.
        if (mergeVerticesAt == 1) {
            short x, y;
            event.getPosition(x, y);
            HPoint source;
            HVector direction;
            HStatus st = activeView.viewToWorld(x, y, source, direction);
            if (!st) releaseStatus = st;
            HPointArray hits;
            HIntArray faces;
            bool hit = meshFn.intersect(source, direction, hits, 0.0, HSpace::spaceWorld, &faces, &st);
            if (!st) releaseStatus = st;
            if (hit && hits.length() > 0) {
                text += "move -a -ws ";
                text += hits[0].x;
                text += " ";
                text += hits[0].y;
                text += " ";
                text += hits[0].z;
                text += ";\n";
            }
        }
        // The very large distance merges all selected vertices into one.
        text += "polyMergeVertex -d 1000000 -ch on;";
        closing = ";\nprint \"// Result: Performed a polyMergeVert.\\n\"";
    } else if (reductionType == 2 && !ctrl) {
        text += middle ? "polyDelEdge -ch on -cv on;" : "polyDelEdge -ch on -cv off;";
        closing = ";\nprint \"// Result: Performed a polyDelEdge.\\n\"";
    } else if (reductionType == 2) {
        text += middle ? "polyDeleteVertex;" : "polyDelVertex -ch on;";
        closing = ";\nprint \"// Result: Performed a polyDelVertex.\\n\"";
    }
    text += "\nselect -r ";
    text += meshName;
    text += closing;
    // Nothing runs unless every step succeeded. One failure gives the error message instead.
    if (releaseStatus)
        HGlobal::executeCommand(text, true, true);
    else
        HGlobal::displayError("Reduction failed to compute!  Please try again.");
}
