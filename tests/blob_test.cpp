// The subdivided blob: the tetrahedron, the split of each face, the inflated
// edge vertices and the closed surface they make.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "geometry/geometry.h"
#include "support/gl_test.h"

namespace {

using Point = std::tuple<float, float, float>;
using Triangle = std::vector<Point>;

Point point_of(const Vec3& v) { return {v.x, v.y, v.z}; }

// The triangles of a recording, each as its three vertices in order, and a
// check that each vertex came with itself as its normal.
std::vector<Triangle> triangles_in(const std::vector<GlCall>& log)
{
    std::vector<Triangle> triangles;
    for (std::size_t i = 0; i < log.size(); ++i) {
        if (log[i].name != "glBegin") {
            continue;
        }
        EXPECT_EQ(log[i].args[0], GL_POLYGON);
        Triangle t;
        for (i = i + 1; i < log.size() && log[i].name != "glEnd"; i += 2) {
            EXPECT_EQ(log[i].name, "glNormal3fv");
            EXPECT_EQ(log[i + 1].name, "glVertex3fv");
            EXPECT_EQ(log[i].args, log[i + 1].args) << "normal differs from its vertex";
            const auto& v = log[i + 1].args;
            t.emplace_back(float(v[0]), float(v[1]), float(v[2]));
        }
        EXPECT_EQ(t.size(), 3u);
        triangles.push_back(t);
    }
    return triangles;
}

class BlobTest : public GlTest {
protected:
    static std::vector<Triangle> tetrahedron(int depth)
    {
        recorder::start();
        draw_tetrahedron(depth);
        return triangles_in(recorder::stop());
    }
};

TEST_F(BlobTest, StartsFromTheStoredTetrahedron)
{
    // A regular tetrahedron in the unit sphere: every corner at distance 1
    // from the centre and every edge of one length, to the five or six
    // decimals the stored values carry.
    for (int i = 0; i < 4; ++i) {
        const Vec3& a = tetra_vertices[i];
        EXPECT_NEAR(std::sqrt(double(a.x) * a.x + double(a.y) * a.y + double(a.z) * a.z), 1.0, 1e-5) << "corner " << i;
        for (int j = i + 1; j < 4; ++j) {
            const Vec3& b = tetra_vertices[j];
            const double edge = std::sqrt(std::pow(double(a.x) - b.x, 2) + std::pow(double(a.y) - b.y, 2) +
                                          std::pow(double(a.z) - b.z, 2));
            EXPECT_NEAR(edge, std::sqrt(8.0 / 3.0), 1e-5) << "edge " << i << "-" << j;
        }
    }
    // A detail worth pinning: T1's z has five threes, T2's and T3's six.
    EXPECT_EQ(tetra_vertices[1].z, -0.33333f);
    EXPECT_EQ(tetra_vertices[2].z, -0.333333f);
    EXPECT_EQ(tetra_vertices[3].z, -0.333333f);

    // Depth 0: the four faces as they are, in drawing order.
    const Vec3* T = tetra_vertices;
    const std::vector<Triangle> faces = {
        {point_of(T[0]), point_of(T[1]), point_of(T[2])},
        {point_of(T[3]), point_of(T[2]), point_of(T[1])},
        {point_of(T[0]), point_of(T[3]), point_of(T[1])},
        {point_of(T[0]), point_of(T[2]), point_of(T[3])},
    };
    EXPECT_EQ(tetrahedron(0), faces);
}

TEST_F(BlobTest, InflatesInDoubleAndStoresFloats)
{
    Vec3 v = {1.0f, -2.0f, 0.0f};
    inflate(v);
    EXPECT_EQ(v.x, 1.05f);
    EXPECT_EQ(v.y, -2.1f);
    EXPECT_EQ(v.z, 0.0f);
}

TEST_F(BlobTest, DrawsTheTriangleUnchangedAtDepthZeroOrLess)
{
    const Vec3* T = tetra_vertices;
    const Triangle given = {point_of(T[3]), point_of(T[0]), point_of(T[2])};
    for (int depth : {0, -1, -5}) {
        recorder::start();
        subdivide(T[3], T[0], T[2], depth);
        const auto log = recorder::stop();
        EXPECT_EQ(log.size(), 8u) << depth;
        EXPECT_EQ(triangles_in(log), std::vector<Triangle>{given}) << depth;
    }
}

TEST_F(BlobTest, SplitsAFaceCornersFirstThenTheMiddle)
{
    // The sums are stored as floats before they are scaled: summed in double,
    // m12's z would come out 0.70000350 instead.
    const Point m12 = {0.0f, 0.989949465f, 0.700003445f};
    const Point m13 = {-0.857321858f, -0.494975239f, 0.700000346f};
    const Point m23 = {-0.857321858f, 0.494974196f, -0.699996114f};
    const Vec3* T = tetra_vertices;
    const Point t0 = point_of(T[0]), t1 = point_of(T[1]), t2 = point_of(T[2]);

    recorder::start();
    subdivide(T[0], T[1], T[2], 1);
    const std::vector<Triangle> expected = {
        {t0, m12, m13},    // the corner at p1
        {t2, m13, m23},    // at p3
        {t1, m23, m12},    // at p2
        {m12, m23, m13},   // the middle
    };
    EXPECT_EQ(triangles_in(recorder::stop()), expected);
}

TEST_F(BlobTest, FiveLevelsMakeAClosedSwollenSurface)
{
    const auto triangles = tetrahedron(5);
    ASSERT_EQ(triangles.size(), 4096u);

    std::set<Point> positions;
    std::map<std::pair<Point, Point>, int> directed_edges;
    for (const Triangle& t : triangles) {
        for (int i = 0; i < 3; ++i) {
            positions.insert(t[i]);
            ++directed_edges[{t[i], t[(i + 1) % 3]}];
        }
    }
    EXPECT_EQ(positions.size(), 2050u);

    double farthest = 0.0;
    for (const Point& p : positions) {
        const double x = std::get<0>(p), y = std::get<1>(p), z = std::get<2>(p);
        farthest = std::max(farthest, std::sqrt(x * x + y * y + z * z));
    }
    EXPECT_NEAR(farthest, 16.908234, 1e-5);

    // No cracks and one orientation: every edge is walked once each way,
    // which needs the vertex made from either side to be the same bit for bit.
    for (const auto& [edge, uses] : directed_edges) {
        EXPECT_EQ(uses, 1);
        const auto reverse = directed_edges.find({edge.second, edge.first});
        ASSERT_NE(reverse, directed_edges.end()) << "an edge with one side only";
    }
    EXPECT_EQ(directed_edges.size(), 2u * 6144u);

    // The original corners stay where they were.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(positions.count(point_of(tetra_vertices[i])), 1u) << "T" << i;
    }
}

TEST_F(BlobTest, BlobSetsAmberOnBothFacesThenDrawsFiveLevels)
{
    recorder::start();
    draw_blob();
    const auto log = recorder::stop();
    ASSERT_GE(log.size(), 5u);
    const std::vector<std::string> materials = {
        "glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, 0.899999976, 0.600000024, 0, 0.699999988)",
        "glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, 0.899999976, 0.600000024, 0, 0.699999988)",
        "glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, 0.100000001, 0.100000001, 0.100000001, 0.699999988)",
        "glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, 0, 0, 0, 0.699999988)",
        "glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 50)",
    };
    for (std::size_t i = 0; i < materials.size(); ++i) {
        EXPECT_EQ(recorder::describe(log[i]), materials[i]);
    }
    // Nothing but the geometry after: no matrix, enable or texture call.
    const std::vector<GlCall> rest(log.begin() + 5, log.end());
    EXPECT_EQ(recorder::count(rest, "glBegin") * 8, rest.size());
    EXPECT_EQ(triangles_in(rest).size(), 4096u);

    for (GLenum face : {GL_FRONT, GL_BACK}) {
        float shininess = 0.0f;
        glGetMaterialfv(face, GL_SHININESS, &shininess);
        EXPECT_EQ(shininess, 50.0f);
        EXPECT_EQ(material(face, GL_EMISSION), (std::array<float, 4>{0, 0, 0, 0.7f}));
        EXPECT_EQ(material(face, GL_DIFFUSE), (std::array<float, 4>{0.9f, 0.6f, 0, 0.7f}));
    }
}

}  // namespace
