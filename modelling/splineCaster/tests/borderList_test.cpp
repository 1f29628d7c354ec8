// The border list: linear-time building against searching and removing in
// an array, edge by edge, on random face selections.
#include "borderList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

// The list as the rule states it: each edge searched for in the list so far;
// found, it is removed (the rest closes up), else appended.
HIntArray byRule(const std::vector<std::vector<int>>& faces)
{
    HIntArray list;
    for (const std::vector<int>& edges : faces)
        for (int e : edges) {
            const int at = indexOfEdge(e, list);
            if (at >= 0)
                list.remove(static_cast<unsigned int>(at));
            else
                list.append(e);
        }
    return list;
}

HIntArray linear(const std::vector<std::vector<int>>& faces)
{
    BorderList border;
    for (const std::vector<int>& edges : faces)
        for (int e : edges) border.toggle(e);
    return border.take();
}

std::vector<int> values(const HIntArray& a)
{
    return std::vector<int>(a.begin(), a.end());
}

// The edges of quad (i, j) of a grid of w x h quads, in loop order: bottom,
// right, top, left (horizontal edges first in the numbering).
std::vector<int> quadEdges(int i, int j, int w, int h)
{
    const int horizontal = w * (h + 1);
    return {j * w + i, horizontal + j * (w + 1) + i + 1, (j + 1) * w + i, horizontal + j * (w + 1) + i};
}

TEST(BorderList, IndexOfEdge)
{
    EXPECT_EQ(indexOfEdge(3, HIntArray{}), -1);
    EXPECT_EQ(indexOfEdge(3, HIntArray{5, 3, 3}), 1);
    EXPECT_EQ(indexOfEdge(4, HIntArray{5, 3}), -1);
}

TEST(BorderList, SmallCases)
{
    struct Row {
        const char* name;
        std::vector<std::vector<int>> faces;
        std::vector<int> expected;
    };
    const std::vector<Row> rows = {
        {"one quad", {{0, 1, 2, 3}}, {0, 1, 2, 3}},
        {"two quads sharing edge 1", {{0, 1, 2, 3}, {4, 5, 6, 1}}, {0, 2, 3, 4, 5, 6}},
        {"a closed pair", {{0, 1, 2}, {2, 1, 0}}, {}},
        {"removed then added again goes last", {{0, 1}, {1, 2}, {1}}, {0, 2, 1}},
        {"nothing", {}, {}},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(values(linear(r.faces)), r.expected) << r.name;
        EXPECT_EQ(values(byRule(r.faces)), r.expected) << r.name;
    }
}

// 1,000 random selections: faces of grids in random order, and loose edge
// lists with repeats; both ways give the same list.
TEST(BorderList, SameAsTheRuleOnRandomSelections)
{
    std::mt19937 rng(2024);
    for (int n = 0; n < 1000; ++n) {
        std::vector<std::vector<int>> faces;
        if (n % 2 == 0) {
            const int w = 1 + static_cast<int>(rng() % 12), h = 1 + static_cast<int>(rng() % 12);
            std::vector<int> order(static_cast<size_t>(w * h));
            for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
            std::shuffle(order.begin(), order.end(), rng);
            order.resize(1 + rng() % order.size());
            for (int f : order) faces.push_back(quadEdges(f % w, f / w, w, h));
        } else {
            const int count = static_cast<int>(rng() % 40), range = 1 + static_cast<int>(rng() % 30);
            for (int f = 0; f < count; ++f) {
                std::vector<int> edges(3 + rng() % 4);
                for (int& e : edges) e = static_cast<int>(rng() % static_cast<unsigned>(range));
                faces.push_back(edges);
            }
        }
        ASSERT_EQ(values(linear(faces)), values(byRule(faces))) << "selection " << n;
    }
}

// A list can be built again after take().
TEST(BorderList, TakeStartsAfresh)
{
    BorderList border;
    border.toggle(4);
    border.toggle(7);
    border.toggle(4);
    EXPECT_EQ(values(border.take()), std::vector<int>{7});
    border.toggle(7);
    EXPECT_EQ(values(border.take()), std::vector<int>{7});
}

}  // namespace
