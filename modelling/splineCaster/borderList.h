// The border of a set of faces: the edges used by an odd number of them, in
// the order in which they were first added.
#pragma once

#include <hevra/HArrays.h>

#include <unordered_map>
#include <vector>

// The index of the first element of `list` equal to `edge`; -1 when there is
// none or the list is empty.
int indexOfEdge(int edge, HIntArray list);

// Builds a border list edge by edge: an edge not in the list is appended, an
// edge in the list is taken out (the edges after it close up). The same
// list as searching and removing in an array, in time linear in the edges
// added: taken-out places are left empty and closed in one pass at the end.
class BorderList {
public:
    void toggle(int edge);
    // The list, gaps closed.
    HIntArray take();

private:
    static constexpr int kGap = -1;
    std::vector<int> m_order;
    std::unordered_map<int, size_t> m_place;
};
