/*
 * toggle records each edge's slot in m_place, so removing an edge only blanks that slot with kGap.
 * take then copies the surviving edges in order and resets both containers.
 */
#include "borderList.h"

int indexOfEdge(int edge, HIntArray list)
{
    for (unsigned int i = 0; i < list.length(); ++i)
        if (list[i] == edge) return static_cast<int>(i);
    return -1;
}

void BorderList::toggle(int edge)
{
    auto found = m_place.find(edge);
    if (found != m_place.end()) {
        m_order[found->second] = kGap;
        m_place.erase(found);
        return;
    }
    m_place.emplace(edge, m_order.size());
    m_order.push_back(edge);
}

HIntArray BorderList::take()
{
    HIntArray out;
    // m_place holds exactly the edges whose slots are not gaps, so this length fits every copied
    // edge.
    out.setLength(static_cast<unsigned int>(m_place.size()));
    unsigned int n = 0;
    for (int edge : m_order)
        if (edge != kGap) out[n++] = edge;
    m_order.clear();
    m_place.clear();
    return out;
}
