// Components whose elements have one index each (faces, edges, vertices).
//
// Kinds: typeMeshFaceComponent and typeComponent546 hold faces,
// typeMeshEdgeComponent edges, typeMeshVertexComponent vertices. Elements
// keep the order in which they were added.
#pragma once

#include <hevra/HArrays.h>
#include <hevra/HFnComponent.h>

class HEVRA_API HFnSingleIndexedComponent : public HFnComponent {
public:
    HFnSingleIndexedComponent() = default;
    explicit HFnSingleIndexedComponent(const HObject& component, HStatus* ReturnStatus = nullptr);

    // A new, empty component of a kind; the function set is attached to it.
    HObject create(HFn::Type componentType, HStatus* ReturnStatus = nullptr);

    HStatus addElement(int element);
    HStatus addElements(const HIntArray& elements);
    int element(int index, HStatus* ReturnStatus = nullptr) const;
    HStatus getElements(HIntArray& elements) const;
    // Makes the component complete for a shape with `numElements` elements.
    HStatus setCompleteData(int numElements);
    HStatus getCompleteData(int& numElements) const;
};
