// Values kept per vertex carried through mesh lineages.
#include "geometry/MeshLineage.h"

#include "geometry/Mesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

using hevra::geometry::FollowedRows;
using hevra::geometry::Mesh;
using hevra::geometry::MeshLineage;
using hevra::geometry::VertexSources;

namespace {

// A unit quad; with `fan`, the same quad cut into four triangles around its
// centre, vertex 4.
std::shared_ptr<Mesh> quad(bool fan)
{
    auto m = std::make_shared<Mesh>();
    std::vector<HPoint> points{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    if (!fan) {
        const int counts[] = {4}, ids[] = {0, 1, 2, 3};
        EXPECT_TRUE(m->build(points, counts, 1, ids, 4, nullptr));
        return m;
    }
    points.push_back({0.5, 0.5, 0});
    const int counts[] = {3, 3, 3, 3}, ids[] = {0, 1, 4, 1, 2, 4, 2, 3, 4, 3, 0, 4};
    EXPECT_TRUE(m->build(points, counts, 4, ids, 12, nullptr));
    return m;
}

// The fan made from `source`: its corners kept, the centre their mean.
std::shared_ptr<const MeshLineage> fanOf(std::shared_ptr<const Mesh> source,
                                         std::shared_ptr<const MeshLineage> sourceLineage = nullptr)
{
    auto l = std::make_shared<MeshLineage>();
    VertexSources step;
    step.sourceCount = step.kept = 4;
    const int corners[] = {0, 1, 2, 3};
    step.add(corners, 4);
    l->source = std::move(source);
    l->sourceLineage = std::move(sourceLineage);
    l->steps.push_back(step);
    return l;
}

// The whole table of `after` the followed rows make from `rows`, and a
// known flag per vertex.
bool followLineage(const Mesh& before, std::shared_ptr<const MeshLineage> beforeLineage, const Mesh& after,
                   std::shared_ptr<const MeshLineage> afterLineage, const std::vector<double>& rows, size_t width,
                   std::vector<double>& out, std::vector<char>& known)
{
    FollowedRows followed;
    if (!hevra::geometry::followLineage(before, beforeLineage, after, afterLineage, rows, width, nullptr, followed))
        return false;
    out.assign(followed.kept * width, 0.0);
    std::copy_n(rows.begin(), std::min(rows.size(), out.size()), out.begin());
    out.insert(out.end(), followed.tail.begin(), followed.tail.end());
    known.assign(followed.kept, 1);
    known.insert(known.end(), followed.known.begin(), followed.known.end());
    return true;
}

TEST(MeshLineage, RowsFollowThroughTheClosestMeshBothShare)
{
    const auto q = quad(false), f = quad(true), fAgain = quad(true), qCopy = quad(false);
    const std::vector<double> quadRows{1, 0, 0.5, 0.5, 0, 1, 0.25, 0.75};  // two per vertex
    const std::vector<double> fanRows{1, 0, 0.5, 0.5, 0, 1, 0.25, 0.75, 0.9, 0.1};
    struct Case {
        const char* what;
        const Mesh& before;
        std::shared_ptr<const MeshLineage> beforeLineage;
        const Mesh& after;
        std::shared_ptr<const MeshLineage> afterLineage;
        std::vector<double> rows, expected;
    };
    const std::vector<double> mixed{1, 0, 0.5, 0.5, 0, 1, 0.25, 0.75, 0.4375, 0.5625};
    const Case cases[] = {
        {"made from the mesh before", *q, nullptr, *f, fanOf(q), quadRows, mixed},
        // The same vertices again: every row stays, the made one too.
        {"made again", *f, fanOf(q), *fAgain, fanOf(q), fanRows, fanRows},
        // Made from another mesh with the same vertices.
        {"made from a copy", *q, nullptr, *f, fanOf(qCopy), quadRows, mixed},
        {"back to the source", *f, fanOf(q), *qCopy, nullptr, fanRows, quadRows},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<double> out;
        std::vector<char> known;
        ASSERT_TRUE(followLineage(c.before, c.beforeLineage, c.after, c.afterLineage, c.rows, 2, out, known));
        EXPECT_EQ(out, c.expected);
        EXPECT_EQ(known, std::vector<char>(static_cast<size_t>(c.after.numVertices()), 1));
    }
}

TEST(MeshLineage, NothingSharedOrStepsThatDoNotFitTieNothing)
{
    const auto q = quad(false), f = quad(true);
    std::vector<double> out;
    std::vector<char> known;
    // No lineage and other vertices.
    EXPECT_FALSE(followLineage(*q, nullptr, *f, nullptr, {}, 2, out, known));
    // A step naming a vertex its source does not have, or leading to
    // another count.
    auto bad = std::make_shared<MeshLineage>(*fanOf(q));
    bad->steps[0].from[2] = 7;
    EXPECT_FALSE(followLineage(*q, nullptr, *f, bad, {}, 2, out, known));
    bad = std::make_shared<MeshLineage>(*fanOf(q));
    bad->steps[0].kept = 3;
    EXPECT_FALSE(followLineage(*q, nullptr, *f, bad, {}, 2, out, known));
    // A made vertex whose source row is not known stays not known.
    auto partly = std::make_shared<MeshLineage>(*fanOf(q));
    partly->steps[0].offsets.push_back(partly->steps[0].offsets.back());  // a vertex of no sources
    const auto five = quad(true);
    std::vector<HPoint> points = five->points();
    points.push_back({2, 2, 0});
    Mesh six;
    const int counts[] = {3, 3, 3, 3}, ids[] = {0, 1, 4, 1, 2, 4, 2, 3, 4, 3, 0, 4};
    ASSERT_TRUE(six.build(points, counts, 4, ids, 12, nullptr));
    ASSERT_TRUE(followLineage(*q, nullptr, six, partly, std::vector<double>(8, 0.5), 2, out, known));
    EXPECT_EQ(known, (std::vector<char>{1, 1, 1, 1, 1, 0}));
}

}  // namespace
