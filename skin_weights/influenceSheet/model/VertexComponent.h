// A mesh vertex component made of a list of vertex indices, in one call.
#pragma once

#include <hevra/HArrays.h>
#include <hevra/HFnSingleIndexedComponent.h>
#include <hevra/HObject.h>

#include <cstddef>
#include <vector>

inline HObject vertexComponent(const int* vertices, size_t count)
{
    HFnSingleIndexedComponent fn;
    HObject c = fn.create(HFn::typeMeshVertexComponent);
    HIntArray elements;
    elements.vector().assign(vertices, vertices + count);
    fn.addElements(elements);
    return c;
}

inline HObject vertexComponent(const std::vector<int>& vertices)
{
    return vertexComponent(vertices.data(), vertices.size());
}
