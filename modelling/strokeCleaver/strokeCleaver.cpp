#include "strokeCleaver.h"

#include <hevra/HFnNurbsCurve.h>
#include <hevra/HGlobal.h>
#include <hevra/HItMeshEdge.h>
#include <hevra/HItMeshPolygon.h>
#include <hevra/HItMeshVertex.h>

#include <cmath>
#include <unordered_map>

namespace {

const strokeToolTexts kTexts = {"drawSplit", "Stroke Cleaver", "drawSplitIcon.xpm", "split", "split", "Line mode"};

bool contains(const HIntArray& list, int value)
{
    for (unsigned int i = 0; i < list.length(); ++i)
        if (list[i] == value) return true;
    return false;
}

// Entries separated by ", ".
template <class Array>
HString joined(const Array& list)
{
    HString text;
    for (unsigned int i = 0; i < list.length(); ++i) {
        if (i) text += ", ";
        text += list[i];
    }
    return text;
}

// Mesh topology queries by index.
struct Topology {
    explicit Topology(const HDagPath& mesh) : edges(mesh), faces(mesh), vertices(mesh) {}
    HIntArray edgeFaces(int e)
    {
        int prev;
        edges.setIndex(e, prev);
        HIntArray out;
        edges.getConnectedFaces(out);
        return out;
    }
    bool onBoundary(int e)
    {
        int prev;
        edges.setIndex(e, prev);
        return edges.onBoundary();
    }
    void edgeVertices(int e, int& v0, int& v1)
    {
        int prev;
        edges.setIndex(e, prev);
        v0 = edges.index(0);
        v1 = edges.index(1);
    }
    HPoint edgePoint(int e, int end)
    {
        int prev;
        edges.setIndex(e, prev);
        return edges.point(end, HSpace::spaceObject);
    }
    HIntArray faceEdges(int f)
    {
        HIntArray out;
        int prev;
        if (f < 0 || !faces.setIndex(f, prev)) return out;
        faces.getEdges(out);
        return out;
    }
    HIntArray faceVertices(int f)
    {
        HIntArray out;
        int prev;
        if (f < 0 || !faces.setIndex(f, prev)) return out;
        faces.getVertices(out);
        return out;
    }
    HIntArray vertexNeighbours(int v)
    {
        int prev;
        vertices.setIndex(v, prev);
        HIntArray out;
        vertices.getConnectedVertices(out);
        return out;
    }
    HIntArray vertexEdges(int v)
    {
        int prev;
        vertices.setIndex(v, prev);
        HIntArray out;
        vertices.getConnectedEdges(out);
        return out;
    }
    HItMeshEdge edges;
    HItMeshPolygon faces;
    HItMeshVertex vertices;
};

// One step around a face: the first neighbour of `cur` that is not `prev`
// and is a vertex of the face (none: stay).
void stepAround(Topology& topo, const HIntArray& faceVertices, int& cur, int& prev)
{
    HIntArray n = topo.vertexNeighbours(cur);
    for (unsigned int k = 0; k < n.length(); ++k)
        if (n[k] != prev && contains(faceVertices, n[k])) {
            prev = cur;
            cur = n[k];
            return;
        }
}

}  // namespace

strokeCleaver::strokeCleaver() : strokeContext(kTexts) {}

void strokeCleaver::readOptions()
{
    // Each with the default the reset writes and the values that work: at
    // most 1000 slices or subdivisions (the split's own limit). A snapping
    // type other than 1 or 2 keeps its own error at every crossing, and
    // fewer than one snapping interval count as one.
    minSampleSize = intOption("MinSampleSize", 25, 1, 32767);
    multiSlices = intOption("MultiSlices", 1, 1, 1000);
    dropoffPower = floatOption("MultiSliceDropoffPower", 1.0, 0.0, 1e6);
    subdivisions = intOption("Subdivisions", 1, 1, 1000);
    edgeSnapping = intOption("EdgeSnapping", 0, 0, 1);
    edgeSnappingType = intOption("EdgeSnappingType");
    edgeSnappingIntervals = intOption("EdgeSnappingIntervals");
    edgeSnappingOffset = floatOption("EdgeSnappingOffset", 0.5, 0.0, 1.0);
    selectNewVertsUponExit = intOption("SelectNewVertsUponExit", 1, 0, 2);
}

void strokeCleaver::pressSetup(HEvent&)
{
    meshMatrix = meshPath.inclusiveMatrix();
}

void strokeCleaver::markerPressed(bool)
{
    endVertexRecorded = false;
}

void strokeCleaver::pressModeSet(HEvent& event)
{
    snapStart = marqueeMode ? false : event.isModifierControl();
}

HPoint strokeCleaver::nearPoint(coord sample)
{
    HPoint point;
    HVector direction;
    activeView.viewToWorld(sample.x, sample.y, point, direction);
    return point;
}

int strokeCleaver::faceUnder(short x, short y)
{
    HPoint source;
    HVector direction;
    activeView.viewToWorld(x, y, source, direction);
    HPointArray hits;
    HIntArray faces;
    if (meshFn.intersect(source, direction, hits, 0.0, HSpace::spaceWorld, &faces) && faces.length() > 0)
        return faces[0];
    return -1;
}

coord strokeCleaver::firstSample(HEvent& event, short x, short y)
{
    worldPointCount = 0;
    strokeWorldPoints.clear();
    strokeKnots.clear();
    pressFace = faceUnder(x, y);
    if (pressFace == -1) snapStart = false;
    if (snapStart && event.mouseButton() == HEvent::mouseButtonLeft && pressFace != -1) {
        coord snapped{x, y};
        findSnappedVertex(pressFace, coord{x, y}, snapped, startEdge, startParam, startVertex);
        crossedEdges.append(startEdge);
        edgeParams.append(startParam);
        strokePositions.append(0.0);
        return snapped;
    }
    startEdge = -1;
    startParam = -1.0;
    startVertex = -1;
    return coord{x, y};
}

void strokeCleaver::pressSamplesDone(HEvent& event, short x, short y)
{
    if (!snapStart) return;
    bool wasLineMode = lineMode;
    lineMode = false;
    appendDrawPoint(event, x, y);
    if (wasLineMode) appendDrawPoint(event, short(x + 1), short(y + 1));
    lineMode = wasLineMode;
}

void strokeCleaver::sampleAppended()
{
    strokeWorldPoints.append(nearPoint(samples[sampleCount - 1]));
    strokeKnots.append(double(worldPointCount));
    ++worldPointCount;
}

void strokeCleaver::sampleReplaced()
{
    // The stroke curve follows the sample where it now is.
    if (strokeWorldPoints.length() > 0)
        strokeWorldPoints[strokeWorldPoints.length() - 1] = nearPoint(samples[sampleCount - 1]);
}

bool strokeCleaver::keepSegmentPick()
{
    return !((snapStart && sampleCount == 2) || snapEnd);
}

bool strokeCleaver::releaseIsClick()
{
    if (snapStart && sampleCount == 2) sampleCount = 1;
    return sampleCount == 1;
}

void strokeCleaver::clearNewVertexRecord()
{
    firstNewVertex = lastFirstNewVertex = lastLastNewVertex = -1;
    snappedVertices.clear();
}

void strokeCleaver::clearStrokeData()
{
    strokeWorldPoints.clear();
    strokeKnots.clear();
    strokePositions.clear();
    worldPointCount = 0;
    snapEnd = false;
}

void strokeCleaver::cleanupDone()
{
    if (selectNewVertsUponExit == 0) return;
    HSelectionList list;
    if (lastFirstNewVertex != -1 && lastLastNewVertex != -1) {
        HString name(meshName);
        name += ".vtx[";
        name += selectNewVertsUponExit == 2 ? firstNewVertex : lastFirstNewVertex;
        name += ":";
        name += lastLastNewVertex;
        name += "]";
        list.add(name);
    }
    if (snappedVertices.length() > 0) {
        int start = 0;
        if (selectNewVertsUponExit != 2) {
            int recorded = int(snapStart) + int(endVertexRecorded);
            start = int(snappedVertices.length()) - recorded;
        }
        for (unsigned int i = unsigned(start < 0 ? 0 : start); i < snappedVertices.length(); ++i) {
            HString name(meshName);
            name += ".vtx[";
            name += snappedVertices[i];
            name += "]";
            list.add(name);
        }
    }
    HGlobal::selectCommand(list, HGlobal::listAdjustReplace);
    snappedVertices.clear();
}

void strokeCleaver::findSnappedVertex(int face, coord point, coord& snapped, int& edge, double& param, int& vertex)
{
    Topology topo(meshPath);
    HIntArray vertices = topo.faceVertices(face);
    HIntArray edges = topo.faceEdges(face);
    int best = -1;
    double bestDistance = 1000000;
    for (unsigned int i = 0; i < vertices.length(); ++i) {
        int prev;
        topo.vertices.setIndex(vertices[i], prev);
        HPoint p = topo.vertices.position(HSpace::spaceWorld);
        short vx = 0, vy = 0;
        activeView.worldToView(p, vx, vy);
        double d = std::sqrt(std::pow(double(point.x) - vx, 2) + std::pow(double(point.y) - vy, 2));
        if (d < bestDistance) {
            best = vertices[i];
            snapped = coord{vx, vy};
            bestDistance = d;
        }
    }
    edge = -1;
    param = -1.0;
    vertex = best;
    for (unsigned int i = 0; i < edges.length(); ++i) {
        edge = edges[i];
        int v0, v1;
        topo.edgeVertices(edges[i], v0, v1);
        if (v0 == best) {
            param = 0;
            break;
        }
        if (v1 == best) {
            param = 1;
            break;
        }
    }
}

void strokeCleaver::readjustSnappedVertexForMultiSlice(int face, int current, int previous, int target, int& edge,
                                                       double& param)
{
    Topology topo(meshPath);
    HIntArray faceVertices = topo.faceVertices(face);
    for (unsigned int step = 0; step < faceVertices.length(); ++step) {
        if (previous == target) {
            HIntArray edges = topo.vertexEdges(current);
            for (unsigned int k = 0; k < edges.length(); ++k) {
                int v0, v1;
                topo.edgeVertices(edges[k], v0, v1);
                if (v0 == target && v1 == current) {
                    edge = edges[k];
                    param = 0;
                    return;
                }
                if (v1 == target && v0 == current) {
                    edge = edges[k];
                    param = 1;
                    return;
                }
            }
            return;
        }
        stepAround(topo, faceVertices, current, previous);
    }
}

HStatus strokeCleaver::runText(const HString& text)
{
    int before = meshFn.numVertices();
    const HStatus status = HGlobal::executeCommand(text, true, true);
    HSelectionList list;
    HGlobal::getActiveSelectionList(list);
    if (list.length() > 0 && list.getDagPath(0, meshPath)) {
        meshPath.extendToShape();
        meshFn.setObject(meshPath);
        meshName = meshFn.name();
    }
    int count = meshFn.numVertices();
    if (count != before) {
        lastFirstNewVertex = before;
        lastLastNewVertex = count - 1;
        if (firstNewVertex == -1) firstNewVertex = before;
    }
    return status;
}

HString strokeCleaver::subdivideText()
{
    HString text("polySubdivideEdge -ch 1 -ws 0 -s 0 -dv ");
    text += multiSlices;
    for (unsigned int i = 0; i < crossedEdges.length(); ++i) {
        text += " ";
        text += meshName;
        text += ".e[";
        text += crossedEdges[i];
        text += "]";
    }
    if (multiSlices == 1) {
        text += ";\n";
        for (unsigned int i = 0; i < crossedEdges.length() && i < edgeVectors.length(); ++i) {
            double f = edgeParams[i] - 0.5;
            const HVector& v = edgeVectors[i];
            text += "select -r `polyListComponentConversion -fe -tv \"";
            text += meshName;
            text += ".e[";
            text += crossedEdges[i];
            text += "]\"`; select -d ";
            text += meshName;
            text += ".vtx[";
            text += edgeStartVertices[i];
            text += "] ";
            text += meshName;
            text += ".vtx[";
            text += edgeEndVertices[i];
            text += "]; move -r -os ";
            text += f * v.x;
            text += " ";
            text += f * v.y;
            text += " ";
            text += f * v.z;
            text += "; ";
        }
    } else {
        text += ";";
    }
    text += "\nselect -r ";
    text += meshName;
    text += ";";
    return text;
}

void strokeCleaver::strokeRelease(HEvent& event, HStatus& releaseStatus)
{
    const bool middle = event.mouseButton() == HEvent::mouseButtonMiddle;
    const bool ctrl = event.isModifierControl();
    snapEnd = false;
    if (ctrl && !middle) {
        short x, y;
        event.getPosition(x, y);
        int face = faceUnder(x, y);
        if (face != -1) {
            snapEnd = true;
            endFace = face;
            coord snapped{x, y};
            findSnappedVertex(endFace, coord{x, y}, snapped, endEdge, endParam, endVertex);
            appendDrawPoint(event, snapped.x, snapped.y);
        }
    } else {
        endFace = endEdge = endVertex = -1;
        endParam = -1.0;
    }

    HObject curve;
    HString curveName;
    if (!middle && edgeSnapping == 0 && subdivisions > 1) {
        HFnNurbsCurve fn;
        HStatus st;
        curve = fn.create(strokeWorldPoints, strokeKnots, 1, HFnNurbsCurve::curveForm1, false, false, HObject::kNullObj,
                          &st);
        if (!st) releaseStatus = st;
        if (!curve.isNull()) curveName = HFnDagNode(curve).name();
    }

    crossingScan(
        true, releaseStatus, [&](unsigned int, double t) { return edgeSnapping != 0 ? snappedParam(t) : t; },
        [&](unsigned int segment, double s) { strokePositions.append(double(segment) + s); });

    if (snapEnd && !middle && crossedEdges.length() > 0 && endEdge != crossedEdges[crossedEdges.length() - 1]) {
        crossedEdges.append(endEdge);
        edgeParams.append(endParam);
        strokePositions.append(double(worldPointCount) - 1.0);
    } else {
        snapEnd = false;
    }
    const bool single = multiSlices == 1 || (snapStart && snapEnd && crossedEdges.length() == 2);
    HGlobal::select(meshPath, HObject::kNullObj, HGlobal::listAdjustReplace);

    // A command that failed said so itself; it is never reported as performed.
    if (middle && crossedEdges.length() > 0 && releaseStatus) {
        if (runText(subdivideText())) HGlobal::displayInfo("Result: Performed a \"polySubdivideEdge\".");
    } else if (!middle &&
               !((snapStart && crossedEdges.length() == 1) || crossedEdges.length() == 0 || !releaseStatus)) {
        HString text;
        // How often each edge is still listed, so that a face edge that is
        // not is passed over without a scan of the list.
        std::unordered_map<int, int> listed;
        for (unsigned int i = 0; i < crossedEdges.length(); ++i) ++listed[crossedEdges[i]];
        while (crossedEdges.length() > 0) text += chainStatement(single, curve, curveName, listed);
        // Every chain skipped (snapped ends with nothing between them): no
        // command, no result line, no snapped vertex to select.
        if (text.length() > 0) {
            if (runText(text) && !single) HGlobal::displayInfo("Result: Performed a \"multiSliceSplit\".");
            if (snapStart) snappedVertices.append(startVertex);
            if (snapEnd) {
                snappedVertices.append(endVertex);
                endVertexRecorded = true;
            }
        }
    }
    HGlobal::deleteNode(curve);
}

HString strokeCleaver::chainStatement(bool single, const HObject& curve, const HString& curveName,
                                      std::unordered_map<int, int>& listed)
{
    Topology topo(meshPath);
    HIntArray chainEdges, chainFaces;
    HDoubleArray chainParams, chainPositions;
    bool touchesSnap = false;
    auto joins = [&](int edge) {
        if ((snapStart || snapEnd) && (edge == startEdge || edge == endEdge)) touchesSnap = true;
    };
    // Takes out every entry equal to an edge of face f (the first face
    // edge with one); the highest such entry is the one found.
    auto search = [&](const HIntArray& faceEdges, int& edge, double& param, double& position) {
        for (unsigned int k = 0; k < faceEdges.length(); ++k) {
            auto count = listed.find(faceEdges[k]);
            if (count == listed.end() || count->second == 0) continue;
            count->second = 0;  // every entry of it goes now
            bool found = false;
            for (int c = int(crossedEdges.length()) - 1; c >= 0; --c) {
                if (crossedEdges[unsigned(c)] != faceEdges[k]) continue;
                if (!found) {
                    edge = crossedEdges[unsigned(c)];
                    param = edgeParams[unsigned(c)];
                    position = strokePositions[unsigned(c)];
                    found = true;
                }
                crossedEdges.remove(unsigned(c));
                edgeParams.remove(unsigned(c));
                strokePositions.remove(unsigned(c));
            }
            if (found) return true;
        }
        return false;
    };

    const unsigned int lastIndex = crossedEdges.length() - 1;
    const int seed = crossedEdges[lastIndex];
    chainEdges.append(seed);
    chainParams.append(edgeParams[lastIndex]);
    chainPositions.append(strokePositions[lastIndex]);
    crossedEdges.remove(lastIndex);
    edgeParams.remove(lastIndex);
    strokePositions.remove(lastIndex);
    --listed[seed];
    joins(seed);
    const HIntArray seedFaces = topo.edgeFaces(seed);
    chainFaces.append(seedFaces.length() >= 2 ? seedFaces[1] : -1);

    int forwardLast = -1, backwardLast = -1;
    int f = seedFaces.length() > 0 ? seedFaces[0] : -1;
    while (crossedEdges.length() > 0) {
        const HIntArray faceEdges = topo.faceEdges(f);
        int edge;
        double param, position;
        if (faceEdges.length() == 0 || !search(faceEdges, edge, param, position)) break;
        chainEdges.append(edge);
        chainFaces.append(f);
        chainParams.append(param);
        chainPositions.append(position);
        joins(edge);
        if (edge == seed) break;
        forwardLast = edge;
        if (topo.onBoundary(edge)) break;
        HIntArray faces = topo.edgeFaces(edge);
        f = faces.length() > 0 && faces[0] == f ? (faces.length() > 1 ? faces[1] : -1) : faces[0];
    }
    if (seedFaces.length() >= 2) {
        f = seedFaces[1];
        while (crossedEdges.length() > 0) {
            const HIntArray faceEdges = topo.faceEdges(f);
            int edge;
            double param, position;
            if (faceEdges.length() == 0 || !search(faceEdges, edge, param, position)) break;
            chainEdges.insert(edge, 0);
            chainParams.insert(param, 0);
            chainPositions.insert(position, 0);
            joins(edge);
            backwardLast = edge;
            if (topo.onBoundary(edge)) {
                chainFaces.insert(-1, 0);
                break;
            }
            HIntArray faces = topo.edgeFaces(edge);
            f = faces.length() > 0 && faces[0] == f ? (faces.length() > 1 ? faces[1] : -1) : faces[0];
            chainFaces.insert(f, 0);
        }
    }

    // A loop: the chain's two ends meet in a face. When both walks found
    // edges the seed lies inside the chain and the ends are the first and
    // the last edge; otherwise the seed is one end.
    bool loop = false;
    // A face the chain already crosses between two of its edges.
    auto crossedFace = [&](int face) {
        for (unsigned int k = 1; k < chainFaces.length(); ++k)
            if (chainFaces[k] == face) return true;
        return false;
    };
    const int reference = backwardLast != -1 ? backwardLast : forwardLast;
    const bool seedInside = backwardLast != -1 && forwardLast != -1;
    const HIntArray endFaces = seedInside ? topo.edgeFaces(chainEdges[chainEdges.length() - 1]) : seedFaces;
    if (chainEdges.length() > 2 && !touchesSnap && reference != -1) {
        HIntArray referenceFaces = topo.edgeFaces(reference);
        for (unsigned int k = 0; k < endFaces.length(); ++k)
            if (contains(referenceFaces, endFaces[k]) && !crossedFace(endFaces[k])) {
                loop = true;
                chainEdges.append(chainEdges[0]);
                chainFaces.append(endFaces[k]);
                chainParams.append(chainParams[0]);
                chainPositions.append(chainPositions[0]);
                HGlobal::executeCommand(HString("closeCurve -ch 0 -ps 1 -rpo 1 -bb 0.5 -bki 0 -p 0.1 ") + curveName);
                HGlobal::select(meshPath, HObject::kNullObj, HGlobal::listAdjustReplace);
                break;
            }
    }

    // The object-space point of chain entry i.
    auto chainPoint = [&](unsigned int i) {
        HPoint p0 = topo.edgePoint(chainEdges[i], 0), p1 = topo.edgePoint(chainEdges[i], 1);
        return p0 + (p1 - p0) * chainParams[i];
    };

    HString text;
    if (single) {
        text += "polySplit -ch on -s ";
        text += edgeSnapping != 0 ? subdivisions : 1;
        HFnNurbsCurve curveFn;
        if (!curve.isNull()) curveFn.setObject(curve);
        // Read when the first face point needs them.
        bool haveEye = false;
        HPoint eye;
        HMatrix toObject;
        for (unsigned int i = 0; i < chainEdges.length(); ++i) {
            if (edgeSnapping == 0 && subdivisions > 1 && i > 0) {
                double start = chainPositions[i - 1], end = chainPositions[i];
                bool wrap = loop && std::fabs(end - start) > worldPointCount * 0.5;
                double delta = wrap ? (worldPointCount - start) + end : end - start;
                double step = delta / subdivisions;
                double u = start;
                for (int j = 1; j < subdivisions; ++j) {
                    u += step;
                    if (wrap && u > worldPointCount) u -= (worldPointCount - 1);
                    HPoint p;
                    curveFn.getPointAtParam(u, p, HSpace::spaceWorld);
                    if (!haveEye) {
                        eye = cameraFn.eyePoint(HSpace::spaceWorld);
                        toObject = meshMatrix.inverse();
                        haveEye = true;
                    }
                    HPoint source;
                    HVector direction;
                    if (cameraFn.isOrtho()) {
                        short sx = 0, sy = 0;
                        activeView.worldToView(p, sx, sy);
                        HPoint nearP, farP;
                        activeView.viewToWorld(sx, sy, nearP, farP);
                        source = nearP;
                        direction = farP - nearP;
                    } else {
                        source = eye;
                        direction = p - eye;
                    }
                    HPointArray hits;
                    HIntArray faces;
                    meshFn.intersect(source, direction, hits, 0.0, HSpace::spaceWorld, &faces);
                    bool found = false;
                    HPoint fp;
                    for (unsigned int h = 0; h < hits.length() && h < faces.length(); ++h)
                        if (faces[h] == chainFaces[i]) {
                            fp = hits[h] * toObject;
                            found = true;
                            break;
                        }
                    if (!found) {
                        HPoint a = chainPoint(i - 1), b = chainPoint(i);
                        fp = a + (b - a) * (double(j) / subdivisions);
                    }
                    text += " -fp ";
                    text += chainFaces[i];
                    text += " ";
                    text += fp.x;
                    text += " ";
                    text += fp.y;
                    text += " ";
                    text += fp.z;
                }
            }
            text += " -ep ";
            text += chainEdges[i];
            text += " ";
            text += chainParams[i];
        }
        text += ";\n";
        return text;
    }

    int first = 0, last = int(chainEdges.length()) - 1;
    int startRecordEdge = -1, endRecordEdge = -1;
    double startRecordParam = -1.0, endRecordParam = -1.0;
    int startRecordFace = -1, startRecordVertex = -1, endRecordFace = -1, endRecordVertex = -1;
    bool startSnapped = false, endSnapped = false;
    if (touchesSnap) {
        if (chainEdges[0] == startEdge) {
            startRecordFace = pressFace, startRecordVertex = startVertex, startRecordParam = startParam;
            startRecordEdge = startEdge, first = 1, startSnapped = true;
        } else if (chainEdges[0] == endEdge) {
            startRecordFace = endFace, startRecordVertex = endVertex, startRecordParam = endParam;
            startRecordEdge = endEdge, first = 1, startSnapped = true;
        }
        int lastEdge = chainEdges[chainEdges.length() - 1];
        if (lastEdge == startEdge) {
            endRecordFace = pressFace, endRecordVertex = startVertex, endRecordParam = startParam;
            endRecordEdge = startEdge, last = int(chainEdges.length()) - 2, endSnapped = true;
        } else if (lastEdge == endEdge) {
            endRecordFace = endFace, endRecordVertex = endVertex, endRecordParam = endParam;
            endRecordEdge = endEdge, last = int(chainEdges.length()) - 2, endSnapped = true;
        }
    }
    // Snapped ends with no edge between them: nothing to cut.
    if (first > last) return HString();

    text = "multiSliceSplit(\"";
    text += meshName;
    text += "\", ";
    text += multiSlices;
    text += ", ";
    text += dropoffPower;
    text += ", ";
    text += subdivisions;
    text += ", {";
    HIntArray vertex0, sideA, sideB;
    HDoubleArray params;
    for (int u = first; u <= last; ++u) {
        const unsigned int U = unsigned(u);
        text += chainEdges[U];
        text += u == last ? "}, " : ", ";
        int w0, w1;
        topo.edgeVertices(chainEdges[U], w0, w1);
        vertex0.append(w0);
        params.append(chainParams[U]);
        if (u == first) {
            sideA.append(w0);
            sideB.append(w1);
            continue;
        }
        HIntArray faceVertices = topo.faceVertices(chainFaces[U]);
        int curA = sideA[sideA.length() - 1], prevA = sideB[sideB.length() - 1];
        int curB = sideB[sideB.length() - 1];
        int prevB = sideA.length() >= 2 ? sideA[sideA.length() - 2] : curA;
        for (unsigned int s = 0; s < faceVertices.length() && curA != w0 && curA != w1; ++s)
            stepAround(topo, faceVertices, curA, prevA);
        sideA.append(curA);
        prevB = sideA.length() >= 2 ? sideA[sideA.length() - 2] : prevB;
        for (unsigned int s = 0; s < faceVertices.length() && curB != w0 && curB != w1; ++s)
            stepAround(topo, faceVertices, curB, prevB);
        sideB.append(curB);
    }
    text += "{";
    text += joined(vertex0);
    text += "}, {";
    text += joined(sideA);
    text += "}, {";
    text += joined(sideB);
    text += "}, {";
    text += joined(params);
    text += "}, ";
    if (startSnapped)
        readjustSnappedVertexForMultiSlice(startRecordFace, sideA[0], sideB[0], startRecordVertex, startRecordEdge,
                                           startRecordParam);
    if (endSnapped)
        readjustSnappedVertexForMultiSlice(endRecordFace, sideA[sideA.length() - 1], sideB[sideB.length() - 1],
                                           endRecordVertex, endRecordEdge, endRecordParam);
    text += startRecordEdge;
    text += ", ";
    text += startRecordParam;
    text += ", ";
    text += endRecordEdge;
    text += ", ";
    text += endRecordParam;
    text += ");\n";
    return text;
}
