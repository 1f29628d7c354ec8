/*
 * Creates the node's five attributes and computes its output mesh. compute reads the input mesh
 * and the spline surface, then picks faces: every face when groupId is negative, else the elements
 * of that object group. For each face-vertex it sets the uv to the surface parameters of the point
 * closest to the vertex in world space, divided by the patch counts when normalize is on. A
 * per-vertex cache lets shared vertices query the surface only once. initialize must run before
 * compute, since it fills the static attribute handles that compute reads and compares plugs
 * against.
 */
#include "splineCasterNode.h"

#include <hevra/HDataBlock.h>
#include <hevra/HDataHandle.h>
#include <hevra/HFnEnumAttribute.h>
#include <hevra/HFnGeometryData.h>
#include <hevra/HFnMesh.h>
#include <hevra/HFnNumericAttribute.h>
#include <hevra/HFnNurbsSurface.h>
#include <hevra/HFnSingleIndexedComponent.h>
#include <hevra/HFnTypedAttribute.h>
#include <hevra/HItMeshPolygon.h>
#include <hevra/HPlug.h>

#include <algorithm>
#include <iostream>
#include <vector>

// The type id handed to registerNode; the host test expects it in the registration list as the
// decimal 1077312.
const HTypeId splineCasterNode::id(0x107040);
// Attribute handles shared by all instances: empty until initialize creates them, then read by
// compute through the data block.
HObject splineCasterNode::inMesh;
HObject splineCasterNode::inSurface;
HObject splineCasterNode::outMesh;
HObject splineCasterNode::normalize;
HObject splineCasterNode::groupId;

splineCasterNode::~splineCasterNode() = default;

void* splineCasterNode::creator()
{
    return new splineCasterNode;
}

HStatus splineCasterNode::initialize()
{
    HStatus status;
    HFnTypedAttribute typedFn;

    // One typed function set serves all three mesh-like attributes; each setter applies to the
    // attribute last created, so every create must come before its own setters.
    inMesh = typedFn.create("inMesh", "inm", HFnData::dataMesh, HObject::kNullObj, &status);
    if (!status) {
        std::cerr << "failed create inMesh attribute";
        return status;
    }
    typedFn.setWritable(true);
    typedFn.setReadable(false);
    typedFn.setStorable(true);

    inSurface = typedFn.create("inSurface", "ins", HFnData::dataNurbsSurface, HObject::kNullObj, &status);
    if (!status) {
        std::cerr << "failed create inSurface attribute";
        return status;
    }
    typedFn.setWritable(true);
    typedFn.setReadable(false);
    typedFn.setStorable(true);

    // Computed only: not writable and not storable, so its value comes from compute rather than
    // being set or saved.
    outMesh = typedFn.create("outMesh", "outm", HFnData::dataMesh, HObject::kNullObj, &status);
    if (!status) {
        std::cerr << "failed create outMesh attribute";
        return status;
    }
    typedFn.setWritable(false);
    typedFn.setReadable(true);
    typedFn.setKeyable(false);
    typedFn.setStorable(false);

    HFnEnumAttribute enumFn;
    // Default 0 is off; the status of this create is checked only after the fields and flags are
    // set.
    normalize = enumFn.create("normalize", "n", 0, &status);
    enumFn.addField("off", 0);
    enumFn.addField("on", 1);
    enumFn.setWritable(true);
    enumFn.setReadable(true);
    enumFn.setStorable(true);
    enumFn.setKeyable(false);
    if (!status) return status;

    HFnNumericAttribute numericFn;
    // Default -1 makes compute take every face of the mesh.
    groupId = numericFn.create("groupId", "gid", HNumericTypes::numericInt, -1, &status);
    numericFn.setWritable(true);
    numericFn.setReadable(false);
    numericFn.setStorable(true);
    if (!status) return status;

    addAttribute(inMesh);
    addAttribute(inSurface);
    addAttribute(outMesh);
    addAttribute(normalize);
    addAttribute(groupId);

    // Each input dirties outMesh, so changing any of them makes the host call compute again for
    // it.
    attributeAffects(inMesh, outMesh);
    attributeAffects(inSurface, outMesh);
    attributeAffects(normalize, outMesh);
    attributeAffects(groupId, outMesh);
    return HStatus::statusSuccess;
}

HStatus splineCasterNode::compute(const HPlug& plug, HDataBlock& data)
{
    // Only outMesh is computed; any other plug returns statusUnknownParameter and is left dirty.
    if (!(plug == outMesh)) return HStatus::statusUnknownParameter;

    HStatus status;
    HObject meshObject = data.inputValue(inMesh).data();
    HObject surfaceObject = data.inputValue(inSurface).data();
    // Any nonzero enum value turns normalization on.
    const int normalizeValue = data.inputValue(normalize).asInt();
    const int group = data.inputValue(groupId).asInt();

    // Fails with this message when inMesh holds no mesh, for example when nothing is connected to
    // it.
    HFnMesh meshFn(meshObject, &status);
    if (!status) {
        std::cerr << "error with mesh input data\n";
        return status;
    }
    HFnNurbsSurface surfaceFn(surfaceObject, &status);
    if (!status) {
        std::cerr << "error with nurbs surface input data\n";
        return status;
    }

    // Patch counts are kept as doubles so that the division below is floating-point.
    const double patchesU = surfaceFn.numPatchesInU();
    const double patchesV = surfaceFn.numPatchesInV();

    HIntArray faces;
    // A negative group means all faces: the indices 0 to numPolygons - 1, in order.
    if (group < 0) {
        const int count = meshFn.numPolygons();
        faces.setLength(static_cast<unsigned int>(count));
        for (int i = 0; i < count; ++i) faces[static_cast<unsigned int>(i)] = i;
    } else {
        // Otherwise the faces come from the object group with this id in the mesh data; a group
        // the mesh lacks fails here with the bare "error" text.
        HFnGeometryData geometryFn(meshObject, &status);
        if (!status) {
            std::cerr << "error\n";
            return status;
        }
        HObject component = geometryFn.objectGroupComponent(static_cast<unsigned int>(group), &status);
        if (!status) {
            std::cerr << "error\n";
            return status;
        }
        HFnSingleIndexedComponent componentFn(component, &status);
        if (!status) {
            std::cerr << "error\n";
            return status;
        }
        status = componentFn.getElements(faces);
        if (!status) {
            std::cerr << "error getting selected faces\n";
            return status;
        }
    }

    HItMeshPolygon polygons(meshObject, &status);
    if (!status) {
        std::cerr << "error creating mesh iterator\n";
        return status;
    }
    // The faces around a vertex ask for its closest point with the same
    // point: it is worked out once (the answer would be the same).
    struct Found {
        double u = 0.0, v = 0.0;
        bool known = false;
    };
    // One cache slot per mesh vertex; max guards against a negative count.
    std::vector<Found> found(static_cast<size_t>(std::max(0, meshFn.numVertices())));

    for (unsigned int i = 0; i < faces.length(); ++i) {
        int previous = 0;
        status = polygons.setIndex(faces[i], previous);
        if (!status) {
            std::cerr << "invalid face index\n";
            return status;
        }
        HIntArray vertices;
        status = polygons.getVertices(vertices);
        if (!status) {
            std::cerr << "error getting the vertices\n";
            return status;
        }
        const int count = static_cast<int>(vertices.length());
        for (int j = 0; j < count; ++j) {
            // Vertex j of the face in world space, matching the world-space closest-point query
            // below.
            HPoint point = polygons.point(j, HSpace::spaceWorld, &status);
            if (!status) {
                std::cerr << "error getting vertex point\n";
                return status;
            }
            const int vertex = vertices[static_cast<unsigned int>(j)];
            // A vertex id outside the cache gets no slot and is queried again each time it
            // appears.
            Found* known = vertex >= 0 && static_cast<size_t>(vertex) < found.size() ? &found[size_t(vertex)] : nullptr;
            double u = 0.0, v = 0.0;
            if (known && known->known) {
                u = known->u;
                v = known->v;
            } else {
                // Any failure here aborts compute before outMesh is set; uvs already written to
                // earlier faces stay on meshObject.
                surfaceFn.closestPoint(point, &u, &v, true, 0.0001, HSpace::spaceWorld, &status);
                if (!status) {
                    std::cerr << "error getting closest point on nurbs surface\n";
                    return status;
                }
                // The raw parameters are cached before normalization, so a cached hit is
                // normalized the same way as a fresh query.
                if (known) *known = Found{u, v, true};
            }
            // For example, on a 4 x 2 patch surface a closest point at parameters (2, 1) gives the
            // uv (0.5, 0.5).
            if (normalizeValue != 0) {
                u = u / patchesU;
                v = v / patchesV;
            }
            float2 uv = {static_cast<float>(u), static_cast<float>(v)};
            // Sets the uv of face-vertex j only; faces not in the list keep their uvs.
            status = polygons.setUV(j, uv);
            if (!status) {
                std::cerr << "error setting UV\n";
                return status;
            }
        }
    }

    // The same mesh object, now carrying the new uvs, becomes the output; marking the plug clean
    // ends the evaluation.
    data.outputValue(outMesh).set(meshObject);
    data.setClean(plug);
    return HStatus::statusSuccess;
}
