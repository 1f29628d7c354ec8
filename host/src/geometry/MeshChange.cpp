/*
 * Turns an old-to-new id table into two sorted lists, the removed old ids and the added new ids,
 * and answers from them. Each kept old id takes, by its rank among the kept ids, the new id of the
 * same rank among those not added. fromTable builds the lists, operator[] finds one id by binary
 * search and table walks both lists to rebuild the full table.
 */
#include "geometry/MeshChange.h"

#include <algorithm>

namespace hevra::geometry {

IdMap::IdMap(int oldCount, std::vector<int> removed, int newCount, std::vector<int> added)
    : m_oldCount(oldCount), m_newCount(newCount), m_removed(std::move(removed)), m_added(std::move(added))
{}

IdMap IdMap::fromTable(const std::vector<int>& oldToNew, int newCount)
{
    std::vector<int> removed, added;
    std::vector<char> taken(static_cast<size_t>(newCount), 0);
    for (size_t i = 0; i < oldToNew.size(); ++i) {
        // Scanning i in order keeps removed sorted, and the scan over j keeps added sorted, as the
        // lookups need.
        if (oldToNew[i] < 0)
            removed.push_back(static_cast<int>(i));
        else
            taken[static_cast<size_t>(oldToNew[i])] = 1;
    }
    for (int j = 0; j < newCount; ++j)
        if (!taken[static_cast<size_t>(j)]) added.push_back(j);
    return IdMap(static_cast<int>(oldToNew.size()), std::move(removed), newCount, std::move(added));
}

bool IdMap::identity() const
{
    // Nothing removed, and whatever was added lies past the kept ids.
    return m_removed.empty() && (m_added.empty() || m_added.front() >= m_oldCount);
}

int IdMap::operator[](int oldId) const
{
    auto gone = std::lower_bound(m_removed.begin(), m_removed.end(), oldId);
    if (gone != m_removed.end() && *gone == oldId) return -1;
    const int rank = oldId - static_cast<int>(gone - m_removed.begin());
    // The rank-th new id not added: before added[k] lie added[k] - k such ids.
    int lo = 0, hi = static_cast<int>(m_added.size());
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        // Example: added {1,3}, rank 2: both entries give at most 2, so lo is 2 and the result is
        // 4.
        if (m_added[static_cast<size_t>(mid)] - mid > rank)
            hi = mid;
        else
            lo = mid + 1;
    }
    return rank + lo;
}

std::vector<int> IdMap::table() const
{
    if (identity()) return {};
    std::vector<int> out(static_cast<size_t>(m_oldCount));
    size_t g = 0, h = 0;
    int to = 0;
    for (int i = 0; i < m_oldCount; ++i) {
        if (g < m_removed.size() && m_removed[g] == i) {
            ++g;
            out[static_cast<size_t>(i)] = -1;
            continue;
        }
        // New ids taken by additions are stepped over before the next kept old id takes one.
        while (h < m_added.size() && m_added[h] == to) {
            ++h;
            ++to;
        }
        out[static_cast<size_t>(i)] = to++;
    }
    return out;
}

}  // namespace hevra::geometry
