/*
 * A command that runs polyMapCut on the border of the selected mesh faces. doIt hands off to
 * redoIt. redoIt walks the active selection and reads the face indices of each face component. It
 * moves a polygon iterator onto each face and toggles that face's edges in a BorderList, so edges
 * shared by two faces cancel out. It then builds a command naming each remaining edge on the
 * transform and executes it.
 */
#include "polyMapCutFacesBorder.h"

#include "borderList.h"

#include <hevra/HDagPath.h>
#include <hevra/HFnComponent.h>
#include <hevra/HFnSingleIndexedComponent.h>
#include <hevra/HFnTransform.h>
#include <hevra/HGlobal.h>
#include <hevra/HItMeshPolygon.h>
#include <hevra/HSelectionList.h>
#include <hevra/HString.h>

#include <iostream>

polyMapCutFacesBorder::polyMapCutFacesBorder() = default;
polyMapCutFacesBorder::~polyMapCutFacesBorder() = default;

void* polyMapCutFacesBorder::creator()
{
    return new polyMapCutFacesBorder;
}

HSyntax polyMapCutFacesBorder::newSyntax()
{
    return HSyntax();
}

bool polyMapCutFacesBorder::hasSyntax() const
{
    return false;
}

HStatus polyMapCutFacesBorder::doIt(const HArgList&)
{
    return redoIt();
}

HStatus polyMapCutFacesBorder::undoIt()
{
    return HStatus::statusSuccess;
}

bool polyMapCutFacesBorder::isUndoable() const
{
    return true;
}

HStatus polyMapCutFacesBorder::redoIt()
{
    HSelectionList list;
    HStatus status = HGlobal::getActiveSelectionList(list, false);
    if (!status) {
        std::cerr << "failed to get selection list\n";
        return status;
    }
    // An empty selection is not an error: the command succeeds without running anything.
    if (list.length() == 0) return HStatus::statusSuccess;

    for (unsigned int i = 0; i < list.length(); ++i) {
        HDagPath path;
        HObject component;
        status = list.getDagPath(i, path, component);
        if (!status) {
            std::cerr << "failed to get dagpath\n";
            return status;
        }
        // An item with no component ends the whole command with success, so any selection items
        // after it are not visited.
        if (component.isNull()) return HStatus::statusSuccess;

        HFnComponent componentFn(component, &status);
        if (!status) {
            std::cerr << "invalid component\n";
            return status;
        }
        // The kind of the component itself (the function set's own kind is
        // that of every mesh component).
        if (componentFn.componentType() != HFn::typeMeshFaceComponent) return HStatus::statusSuccess;

        HFnSingleIndexedComponent facesFn(component, &status);
        if (!status) {
            std::cerr << "invalid component\n";
            return status;
        }
        HIntArray faces;
        status = facesFn.getElements(faces);
        if (!status) {
            std::cerr << "error getting faces\n";
            return status;
        }

        // The iterator covers the whole mesh (null component); setIndex below places it on each
        // selected face in turn.
        HItMeshPolygon polygons(path, HObject::kNullObj, &status);
        if (!status) {
            std::cerr << "error creating mesh iterator\n";
            return status;
        }

        BorderList border;
        for (unsigned int f = 0; f < faces.length(); ++f) {
            // setIndex writes the index it left into this variable; the value is not read
            // afterwards.
            int previous = 0;
            status = polygons.setIndex(faces[f], previous);
            if (!status) {
                std::cerr << "invalid poly face index\n";
                return status;
            }
            HIntArray edges;
            status = polygons.getEdges(edges);
            if (!status) {
                std::cerr << "error getting face edges\n";
                return status;
            }
            // An edge shared by two selected faces is toggled twice and drops out. For example,
            // two adjacent quads give eight toggles and leave six border edges.
            for (unsigned int e = 0; e < edges.length(); ++e) border.toggle(edges[e]);
        }
        const HIntArray borderEdges = border.take();

        // Edges are named through the transform above the mesh shape, not through the shape
        // itself.
        HFnTransform transformFn(path.transform(), &status);
        if (!status) {
            std::cerr << "error getting transform\n";
            return status;
        }

        HString text("polyMapCut");
        const HString name = transformFn.name();
        const HString prefix = " " + name + ".e[";
        // Each border edge adds one component item to the command text, so a single polyMapCut
        // call receives every border edge of this mesh.
        for (unsigned int e = 0; e < borderEdges.length(); ++e) {
            text += prefix + static_cast<double>(borderEdges[e]);
            text += "]";
        }

        status = HGlobal::executeCommand(text, false, false);
        if (!status) {
            std::cerr << "error executing the command\n";
            return status;
        }
    }
    return HStatus::statusSuccess;
}
