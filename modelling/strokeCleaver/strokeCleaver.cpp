/*
 * Turns a finished stroke into mesh-splitting commands. While the stroke is drawn, each sample
 * becomes a world point of a degree-1 curve; Control on press or release snaps that end to the
 * nearest vertex of the face under the cursor. On release, the crossings are grouped into chains
 * by walkChains through the Topology adapter. Each chain becomes a polySplit or multiSliceSplit
 * statement, or the middle button writes one polySubdivideEdge. crossedEdges, edgeParams and
 * strokePositions build up over the stroke and are cleared once chains are made. runText records
 * each command's new vertex range, which cleanupDone later selects along with the snapped
 * vertices.
 */
#include "strokeCleaver.h"

#include <hevra/HFnNurbsCurve.h>
#include <hevra/HGlobal.h>
#include <hevra/HItMeshEdge.h>
#include <hevra/HItMeshPolygon.h>
#include <hevra/HItMeshVertex.h>

#include <cmath>
#include <vector>

namespace {

const strokeToolTexts kTexts = {"Stroke Cleaver", "drawSplitIcon.xpm", "split", "split", "Line mode", kSplitOptions};

// Entries separated by ", ".
template <class List>
HString joined(const List& list)
{
    // Works for ints and doubles alike: {3, 7, 9} gives "3, 7, 9"; an empty list gives an empty
    // string.
    HString text;
    for (size_t i = 0; i < list.size(); ++i) {
        if (i) text += ", ";
        text += list[i];
    }
    return text;
}

std::vector<int> toVector(const HIntArray& list)
{
    std::vector<int> out(list.length());
    for (unsigned int i = 0; i < list.length(); ++i) out[i] = list[i];
    return out;
}

}  // namespace

// The mesh's topology by index, through the mesh iterators.
struct strokeCleaver::Topology : chainTopology {
    // Each method moves the shared iterator with setIndex before reading, so no call depends on
    // where an earlier one left it; `prev` takes the old index and is not read.
    explicit Topology(const HDagPath& mesh) : edges(mesh), faces(mesh), vertices(mesh) {}
    std::vector<int> edgeFaces(int e) override
    {
        int prev;
        edges.setIndex(e, prev);
        HIntArray out;
        edges.getConnectedFaces(out);
        return toVector(out);
    }
    bool onBoundary(int e) override
    {
        int prev;
        edges.setIndex(e, prev);
        return edges.onBoundary();
    }
    void edgeVertices(int e, int& v0, int& v1) override
    {
        int prev;
        edges.setIndex(e, prev);
        v0 = edges.index(0);
        v1 = edges.index(1);
    }
    std::vector<int> faceEdges(int f) override
    {
        HIntArray out;
        int prev;
        // A negative or unknown face yields an empty list, which stops walkChains at the mesh
        // boundary, where face -1 stands in the chain.
        if (f < 0 || !faces.setIndex(f, prev)) return {};
        faces.getEdges(out);
        return toVector(out);
    }
    std::vector<int> faceVertices(int f) override
    {
        HIntArray out;
        int prev;
        if (f < 0 || !faces.setIndex(f, prev)) return {};
        faces.getVertices(out);
        return toVector(out);
    }
    std::vector<int> vertexNeighbours(int v) override
    {
        int prev;
        vertices.setIndex(v, prev);
        HIntArray out;
        vertices.getConnectedVertices(out);
        return toVector(out);
    }
    // This and edgePoint go beyond chainTopology; only readjustSnappedVertexForMultiSlice and
    // splitStatement use them.
    std::vector<int> vertexEdges(int v)
    {
        int prev;
        vertices.setIndex(v, prev);
        HIntArray out;
        vertices.getConnectedEdges(out);
        return toVector(out);
    }
    HPoint edgePoint(int e, int end)
    {
        int prev;
        edges.setIndex(e, prev);
        // Object space, matching the face points splitStatement writes after multiplying by the
        // inverse mesh matrix.
        return edges.point(end, HSpace::spaceObject);
    }
    HItMeshEdge edges;
    HItMeshPolygon faces;
    HItMeshVertex vertices;
};

strokeCleaver::strokeCleaver() : strokeContext(kTexts) {}

void strokeCleaver::readOptions()
{
    // Each as set, its default when never set. Only values the split cannot
    // use warn and give the default: no slice or subdivision below one; no
    // snapping interval count of 0 (it divides by zero); an offset from 0 to
    // 1 (the split's edge parameters); a finite drop-off power. More than
    // 1000 slices or subdivisions warn and are held to 1000 (the host's
    // split takes no more slices, and each subdivision is a ray cast for
    // every face of the cut).
    const strokeOptionLimits count = {1, 1000, true, true};
    minSampleSize = intOption("MinSampleSize");
    multiSlices = intOption("MultiSlices", count);
    dropoffPower = floatOption("MultiSliceDropoffPower");
    subdivisions = intOption("Subdivisions", count);
    edgeSnapping = intOption("EdgeSnapping");
    edgeSnappingType = intOption("EdgeSnappingType");
    edgeSnappingIntervals = intOption("EdgeSnappingIntervals", kIntervals);
    edgeSnappingOffset = floatOption("EdgeSnappingOffset", {0.0, 1.0});
    selectNewVertsUponExit = intOption("SelectNewVertsUponExit");
}

void strokeCleaver::pressSetup(HEvent&)
{
    // Kept from press time; splitStatement inverts it to bring ray hits into object space.
    meshMatrix = meshPath.inclusiveMatrix();
}

void strokeCleaver::markerPressed(bool)
{
    // Lets cleanupDone count only an end vertex recorded after this press.
    endVertexRecorded = false;
}

void strokeCleaver::pressModeSet(HEvent& event)
{
    // Start snapping is asked for by holding Control at press, never in marquee mode.
    snapStart = marqueeMode ? false : event.isModifierControl();
}

HPoint strokeCleaver::nearPoint(coord sample)
{
    HPoint point;
    HVector direction;
    // The near-plane point under the sample; the stroke curve is built from these points.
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
    // Only the first hit face counts; -1 when the ray through the pixel misses the mesh.
    if (meshFn.intersect(source, direction, hits, 0.0, HSpace::spaceWorld, &faces) && faces.length() > 0)
        return faces[0];
    return -1;
}

coord strokeCleaver::firstSample(HEvent& event, short x, short y)
{
    // Each point's knot is its own index, so the curve parameter u equals the sample number.
    worldPointCount = 0;
    strokeWorldPoints.clear();
    strokeKnots.clear();
    pressFace = faceUnder(x, y);
    if (pressFace == -1) snapStart = false;
    if (snapStart && event.mouseButton() == HEvent::mouseButtonLeft && pressFace != -1) {
        coord snapped{x, y};
        // The stroke starts at the nearest vertex's screen position, and its first crossing is
        // that vertex's edge at parameter 0 or 1, at stroke position 0.
        findSnappedVertex(pressFace, coord{x, y}, snapped, startEdge, startParam, startVertex);
        crossedEdges.append(startEdge);
        edgeParams.append(startParam);
        strokePositions.append(0.0);
        return snapped;
    }
    // The -1 values mark an unsnapped start for snappedEnds and multiSliceStatement.
    startEdge = -1;
    startParam = -1.0;
    startVertex = -1;
    return coord{x, y};
}

void strokeCleaver::pressSamplesDone(HEvent& event, short x, short y)
{
    // Only a snapped start adds the press point as a sample here, with line mode off; line mode
    // also gets a second sample one pixel away.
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
    // Knots 0, 1, 2, ... make position 2.25 a quarter of the way from point 2 to point 3.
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
    // A snapped start with only its two press samples, or a snapped end, drops the segment pick.
    return !((snapStart && sampleCount == 2) || snapEnd);
}

bool strokeCleaver::releaseIsClick()
{
    // Those two press samples of a snapped start count as a single click.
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
    // Mode 0 selects nothing; mode 2 selects every vertex since the first recorded command; any
    // other mode selects only the last command's range, such as mesh.vtx[100:107].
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
            // Outside mode 2 only this stroke's snapped vertices are kept: with snappedVertices
            // {4, 9, 12}, a snapped start and no recorded end, start is 2 and only 12 is selected.
            int recorded = int(snapStart) + int(endVertexRecorded);
            start = int(snappedVertices.length()) - recorded;
        }
        // Clamped at 0 when the count exceeds what was recorded.
        for (unsigned int i = unsigned(start < 0 ? 0 : start); i < snappedVertices.length(); ++i) {
            HString name(meshName);
            name += ".vtx[";
            name += snappedVertices[i];
            name += "]";
            list.add(name);
        }
    }
    // Replaces the selection, even with an empty list.
    HGlobal::selectCommand(list, HGlobal::listAdjustReplace);
    snappedVertices.clear();
}

void strokeCleaver::findSnappedVertex(int face, coord point, coord& snapped, int& edge, double& param, int& vertex)
{
    Topology topo(meshPath);
    const std::vector<int> vertices = topo.faceVertices(face);
    const std::vector<int> edges = topo.faceEdges(face);
    int best = -1;
    // Picks the face vertex nearest in screen pixels: from point (14,12), vertices at (10,10) and
    // (50,10) lie 4.47 and 36.06 away, so the first wins.
    double bestDistance = 1000000;
    for (size_t i = 0; i < vertices.size(); ++i) {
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
    // The first face edge that ends at the chosen vertex gives the edge, with param 0 if that
    // vertex is its vertex 0 and 1 if it is vertex 1. With no match, edge is left as the face's
    // last edge and param stays -1.
    for (size_t i = 0; i < edges.size(); ++i) {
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

// Starting from the side vertices, `current` steps around the face away from `previous`, for at
// most one round, until it has just left `target`. Then the edge joining target to current becomes
// the snapped end's edge, at the target's end (0 or 1). With no such step, edge and param keep
// their values.
void strokeCleaver::readjustSnappedVertexForMultiSlice(int face, int current, int previous, int target, int& edge,
                                                       double& param)
{
    Topology topo(meshPath);
    const std::vector<int> faceVertices = topo.faceVertices(face);
    for (size_t step = 0; step < faceVertices.size(); ++step) {
        if (previous == target) {
            const std::vector<int> edges = topo.vertexEdges(current);
            for (size_t k = 0; k < edges.size(); ++k) {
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
    // The mesh is read again from the active selection, since the command may leave a new shape
    // selected; each command script ends by selecting the mesh.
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
    // New vertices take the indices after the old count: 100 before and 108 after records 100 to
    // 107. firstNewVertex keeps the first such index until the record is cleared.
    if (count != before) {
        lastFirstNewVertex = before;
        lastLastNewVertex = count - 1;
        if (firstNewVertex == -1) firstNewVertex = before;
    }
    return status;
}

HString strokeCleaver::subdivideText()
{
    // Each crossed edge gets multiSlices divisions.
    HString text("polySubdivideEdge -ch 1 -ws 0 -s 0 -dv ");
    text += multiSlices;
    for (unsigned int i = 0; i < crossedEdges.length(); ++i) {
        text += " ";
        text += meshName;
        text += ".e[";
        text += crossedEdges[i];
        text += "]";
    }
    // With one division, each edge gets one midpoint vertex; its original two vertices are
    // deselected, and the new one is moved by (param - 0.5) times edgeVectors[i]. For param 0.8
    // and an edge vector (2,0,0), that is 0.6 along x, from the midpoint at 1.0 to 1.6.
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
    // Reselecting the mesh lets runText find it again.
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
    // Snapping the end needs Control with the left or right button and a face under the cursor;
    // the end becomes that face's nearest vertex.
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
    // The curve is built only when face points will be wanted, which is the same condition
    // splitStatement tests; it is not built for the middle button.
    if (!middle && edgeSnapping == 0 && subdivisions > 1) {
        HFnNurbsCurve fn;
        HStatus st;
        curve = fn.create(strokeWorldPoints, strokeKnots, 1, HFnNurbsCurve::curveForm1, false, false, HObject::kNullObj,
                          &st);
        if (!st) releaseStatus = st;
        if (!curve.isNull()) curveName = HFnDagNode(curve).name();
    }

    // Each crossing's edge parameter goes through snappedParam when edge snapping is on. Its
    // stroke position is the segment index plus the fraction, which is the curve parameter.
    crossingScan(
        true, releaseStatus, [&](unsigned int, double t) { return edgeSnapping != 0 ? snappedParam(t) : t; },
        [&](unsigned int segment, double s) { strokePositions.append(double(segment) + s); });

    // The end edge is added only after other crossings and only if it is not already the last one;
    // it takes the last sample's position, worldPointCount - 1. Otherwise snapEnd is cleared so
    // later steps see an unsnapped end.
    if (snapEnd && !middle && crossedEdges.length() > 0 && endEdge != crossedEdges[crossedEdges.length() - 1]) {
        crossedEdges.append(endEdge);
        edgeParams.append(endParam);
        strokePositions.append(double(worldPointCount) - 1.0);
    } else {
        snapEnd = false;
    }
    // One polySplit per chain when there is a single slice, or when the two snapped edges are all
    // that was crossed.
    const bool single = multiSlices == 1 || (snapStart && snapEnd && crossedEdges.length() == 2);
    HGlobal::select(meshPath, HObject::kNullObj, HGlobal::listAdjustReplace);

    // A command that failed said so itself; it is never reported as performed.
    if (middle && crossedEdges.length() > 0 && releaseStatus) {
        if (runText(subdivideText())) HGlobal::displayInfo("Result: Performed a \"polySubdivideEdge\".");
    } else if (!middle &&
               !((snapStart && crossedEdges.length() == 1) || crossedEdges.length() == 0 || !releaseStatus)) {
        std::vector<strokeCrossing> crossings;
        for (unsigned int i = 0; i < crossedEdges.length(); ++i)
            crossings.push_back(strokeCrossing{crossedEdges[i], edgeParams[i], strokePositions[i]});
        // Emptied here so the next stroke starts with no crossings.
        crossedEdges.clear();
        edgeParams.clear();
        strokePositions.clear();
        Topology topo(meshPath);
        const std::vector<strokeChain> chains =
            walkChains(std::move(crossings), snappedEnds{snapStart, snapEnd, startEdge, endEdge}, topo);
        HString text;
        for (const strokeChain& chain : chains) {
            // A loop closes the stroke curve in place before its statement is written; the
            // selection is then set back to the mesh.
            if (chain.loop) {
                HGlobal::executeCommand(HString("closeCurve -ch 0 -ps 1 -rpo 1 -bb 0.5 -bki 0 -p 0.1 ") + curveName);
                HGlobal::select(meshPath, HObject::kNullObj, HGlobal::listAdjustReplace);
            }
            text += single ? splitStatement(chain, curve, topo) : multiSliceStatement(chain, topo);
        }
        // Every chain skipped (snapped ends with nothing between them): no
        // command, no result line, no snapped vertex to select.
        if (text.length() > 0) {
            if (runText(text) && !single) HGlobal::displayInfo("Result: Performed a \"multiSliceSplit\".");
            // Recorded for cleanupDone, only when a command ran.
            if (snapStart) snappedVertices.append(startVertex);
            if (snapEnd) {
                snappedVertices.append(endVertex);
                endVertexRecorded = true;
            }
        }
    }
    // Deletes the stroke curve built for this release, which may be a null object.
    HGlobal::deleteNode(curve);
}

HString strokeCleaver::splitStatement(const strokeChain& chain, const HObject& curve, Topology& topo)
{
    // The object-space point of chain entry i.
    auto chainPoint = [&](size_t i) {
        HPoint p0 = topo.edgePoint(chain.edges[i], 0), p1 = topo.edgePoint(chain.edges[i], 1);
        return p0 + (p1 - p0) * chain.params[i];
    };
    HString text("polySplit -ch on -s ");
    // polySplit's -s value is the subdivision count only when edge snapping is on; otherwise it is
    // 1.
    text += edgeSnapping != 0 ? subdivisions : 1;
    HFnNurbsCurve curveFn;
    if (!curve.isNull()) curveFn.setObject(curve);
    // Read when the first face point needs them.
    bool haveEye = false;
    HPoint eye;
    HMatrix toObject;
    for (size_t i = 0; i < chain.edges.size(); ++i) {
        // Before edge i, subdivisions - 1 points are written in face i, the face between edges i-1
        // and i; with 4 subdivisions, j runs 1 to 3.
        if (edgeSnapping == 0 && subdivisions > 1 && i > 0) {
            // Face points: the stroke curve's points between the two
            // crossings, on the mesh under them.
            double start = chain.positions[i - 1], end = chain.positions[i];
            // A loop's last entry repeats the first crossing, so its position jumps back. A gap
            // over half the point count is read as going past the stroke's end: with 20 points,
            // start 18.5 and end 1.0, delta = 1.5 + 1.0 = 2.5.
            bool wrap = chain.loop && std::fabs(end - start) > worldPointCount * 0.5;
            double delta = wrap ? (worldPointCount - start) + end : end - start;
            double step = delta / subdivisions;
            double u = start;
            for (int j = 1; j < subdivisions; ++j) {
                u += step;
                if (wrap && u > worldPointCount) u -= (worldPointCount - 1);
                HPoint p;
                curveFn.getPointAtParam(u, p, HSpace::spaceWorld);
                // The eye point and inverse matrix are read once per statement, and only if a face
                // point is needed.
                if (!haveEye) {
                    eye = cameraFn.eyePoint(HSpace::spaceWorld);
                    toObject = meshMatrix.inverse();
                    haveEye = true;
                }
                HPoint source;
                HVector direction;
                // An ortho view casts from the near point under the curve point's pixel; a
                // perspective view casts from the eye through the point.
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
                // Only a hit on the chain's face i is used; otherwise the point is placed
                // j/subdivisions of the way between the two crossings, so j=1 of 4 lands a quarter
                // of the way along.
                for (unsigned int h = 0; h < hits.length() && h < faces.length(); ++h)
                    if (faces[h] == chain.faces[i]) {
                        fp = hits[h] * toObject;
                        found = true;
                        break;
                    }
                if (!found) {
                    HPoint a = chainPoint(i - 1), b = chainPoint(i);
                    fp = a + (b - a) * (double(j) / subdivisions);
                }
                text += " -fp ";
                text += chain.faces[i];
                text += " ";
                text += fp.x;
                text += " ";
                text += fp.y;
                text += " ";
                text += fp.z;
            }
        }
        text += " -ep ";
        text += chain.edges[i];
        text += " ";
        text += chain.params[i];
    }
    // Each statement ends its own line, so the chains' statements join into one script.
    text += ";\n";
    return text;
}

HString strokeCleaver::multiSliceStatement(const strokeChain& chain, Topology& topo)
{
    // An end of the chain at a snapped vertex: its face, vertex and edge.
    struct End {
        int face = -1, vertex = -1, edge = -1;
        double param = -1.0;
        bool snapped = false;
    };
    // A chain end matching neither snapped edge keeps the unsnapped defaults: edge -1, param -1.
    auto snappedEnd = [&](int edge) {
        End end;
        if (edge == startEdge)
            end = End{pressFace, startVertex, startEdge, startParam, true};
        else if (edge == endEdge)
            end = End{endFace, endVertex, endEdge, endParam, true};
        return end;
    };
    End start, end;
    if (chain.touchesSnap) {
        start = snappedEnd(chain.edges.front());
        end = snappedEnd(chain.edges.back());
    }
    // A snapped end's edge is left out of the slice: with 5 edges and both ends snapped, edges 1
    // to 3 remain, and 2 edges give first 1 and last 0.
    const int first = start.snapped ? 1 : 0;
    const int last = int(chain.edges.size()) - (end.snapped ? 2 : 1);
    // Snapped ends with no edge between them: nothing to cut.
    if (first > last) return HString();

    // sideA, sideB and vertex0 line up index by index with the edges and params below.
    const sliceSides sides = walkSides(chain, first, last, topo);
    const std::vector<int> edges(chain.edges.begin() + first, chain.edges.begin() + last + 1);
    const std::vector<double> params(chain.params.begin() + first, chain.params.begin() + last + 1);
    HString text("multiSliceSplit(\"");
    text += meshName;
    text += "\", ";
    text += multiSlices;
    text += ", ";
    text += dropoffPower;
    text += ", ";
    text += subdivisions;
    text += ", {";
    text += joined(edges);
    text += "}, {";
    text += joined(sides.vertex0);
    text += "}, {";
    text += joined(sides.sideA);
    text += "}, {";
    text += joined(sides.sideB);
    text += "}, {";
    text += joined(params);
    text += "}, ";
    // The snapped ends are adjusted after the sides are found, since each walk starts from the
    // first or last side pair.
    if (start.snapped)
        readjustSnappedVertexForMultiSlice(start.face, sides.sideA.front(), sides.sideB.front(), start.vertex,
                                           start.edge, start.param);
    if (end.snapped)
        readjustSnappedVertexForMultiSlice(end.face, sides.sideA.back(), sides.sideB.back(), end.vertex, end.edge,
                                           end.param);
    text += start.edge;
    text += ", ";
    text += start.param;
    text += ", ";
    text += end.edge;
    text += ", ";
    text += end.param;
    text += ");\n";
    return text;
}
