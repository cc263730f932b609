/*
 * Builds meshes, track pieces and vehicles through the geometry functions and checks them by
 * measurement, with no window or renderer. Two helpers carry most of the proof: one matches
 * directed edges to show that a surface is closed, the other sums signed tetrahedra to show that
 * it faces outwards. Tables of named factories feed the parameterised tests, so a new shape or
 * piece is covered by adding a row. The remaining tests pin down single properties, such as exact
 * sizes, chaining, vehicle layout, colours and the splitting of a track mesh. The tests share only
 * constant tables and build their own geometry.
 */
#include "platform/render/geometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <tuple>

namespace engine {
namespace {

using Key = std::tuple<long, long, long>;
// Rounds a position to a grid of 0.0001 units so that vertices computed by different routes
// compare equal: 0.50003 and 0.49998 both become 5000. Two points on either side of a rounding
// boundary still get different keys, however close they are.
Key key(Vec3 p) {
    return {std::lround(p.x * 1e4f), std::lround(p.y * 1e4f), std::lround(p.z * 1e4f)};
}

// Every directed edge must be matched by the same edge the other way round: a closed surface
// whose triangles agree on their winding. Positions, not indices, since faces keep their own
// vertices for flat shading.
bool closedSurface(const MeshData& m, std::string* why) {
    std::map<std::pair<Key, Key>, int> edges;
    for (size_t t = 0; t < m.indices.size(); t += 3)
        for (int e = 0; e < 3; ++e) {
            Key a = key(m.positions[m.indices[t + e]]);
            Key b = key(m.positions[m.indices[t + (e + 1) % 3]]);
            // Counts rather than a set, because solids merged into one mesh may touch: an edge
            // used twice one way is fine if it is also used twice the other way.
            ++edges[{a, b}];
        }
    for (const auto& [edge, count] : edges) {
        auto back = edges.find({edge.second, edge.first});
        int other = back == edges.end() ? 0 : back->second;
        // A missing reverse edge counts as 0, which never equals a stored count of 1 or more, so a
        // hole fails here. So does a flipped triangle, which uses an edge in the same direction as
        // its neighbour.
        if (other != count) {
            *why = "open or inconsistently wound edge";
            return false;
        }
    }
    return true;
}

// Adds up the tetrahedra between the origin and each triangle. For a closed mesh the parts outside
// it cancel, leaving the volume wherever the origin lies: positive if the triangles wind outwards,
// negative if they wind inwards. For an open mesh the result depends on the origin and is useful
// only as a sum to compare.
float signedVolume(const MeshData& m) {
    double v = 0;
    for (size_t t = 0; t < m.indices.size(); t += 3) {
        Vec3 a = m.positions[m.indices[t]], b = m.positions[m.indices[t + 1]],
             c = m.positions[m.indices[t + 2]];
        v += dot(a, cross(b, c)) / 6.0;
    }
    return static_cast<float>(v);
}

// Holds a factory instead of a mesh, so the geometry is built when its test runs and not while the
// table is being initialised.
struct ShapeCase {
    const char* name;
    std::function<MeshData()> make;
};

// The default style with a fully transparent centre line, for the case of a straight without one.
geometry::TrackStyle plainStyle() {
    geometry::TrackStyle s;
    s.centreLine.a = 0;
    return s;
}

const ShapeCase kShapes[] = {
    {"box",
     [] {
         return geometry::box({2, 3, 4});
     }},
    {"cylinder", [] { return geometry::cylinder(0.5f, 2, 12); }},
    {"stackedCylinder", [] { return geometry::cylinder(0.5f, 8, 6, Color::white(), 5); }},
    {"wedge", [] { return geometry::wedge(4, 2, 6); }},
    {"arch", [] { return geometry::arch(6, 5, 0.8f, 1, 10); }},
    {"torus", [] { return geometry::torus(3, 0.4f, 24, 8); }},
    {"straight", [] { return geometry::straight(20).mesh; }},
    {"straightNoCentreLine", [] { return geometry::straight(7, plainStyle()).mesh; }},
    {"curveLeft", [] { return geometry::curve(30, 90, geometry::Turn::Left).mesh; }},
    {"curveRight", [] { return geometry::curve(25, 45, geometry::Turn::Right).mesh; }},
    {"banked", [] { return geometry::bankedCurve(30, 120, geometry::Turn::Right, 20).mesh; }},
    {"rampIncline", [] { return geometry::ramp(16, 4).mesh; }},
    {"rampSmooth", [] { return geometry::ramp(30, 8, geometry::RampShape::Smooth).mesh; }},
    {"beam", [] { return geometry::narrowBeam(30, 1.5f).mesh; }},
    {"loop", [] { return geometry::loop(12, 14).mesh; }},
    {"ring", [] { return geometry::checkpointRing(5, 0.4f); }},
    {"gate", [] { return geometry::checkpointGate(10, 6, 0.6f); }},
    {"car", [] { return geometry::carBody().merged(); }},
    {"carHatchback", [] { return geometry::carBody(geometry::CarShape::Hatchback).merged(); }},
    {"carCoupe", [] { return geometry::carBody(geometry::CarShape::Coupe).merged(); }},
    {"carMuscle", [] { return geometry::carBody(geometry::CarShape::Muscle).merged(); }},
    {"carRally", [] { return geometry::carBody(geometry::CarShape::Rally).merged(); }},
    {"carWedge", [] { return geometry::carBody(geometry::CarShape::Wedge).merged(); }},
    {"carSaloon", [] { return geometry::carBody(geometry::CarShape::Saloon).merged(); }},
    {"bike", [] { return geometry::motorbikeBody().merged(); }},
    {"wheel", [] { return geometry::wheel(0.35f, 0.25f); }},
    {"lightBar", [] { return geometry::policeLightBar().base; }},
    {"railAlongACurve",
     [] {
         return geometry::sweptBar(geometry::curve(30, 90, geometry::Turn::Left).path, {6, 0.6f},
                                   {0.1f, 0.3f});
     }},
    {"stripedBox",
     [] {
         return geometry::stripedBox({5, 2, 1}, Color::black(), Color::white(), 0.6f);
     }},
};

class ShapeTest : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(ShapeTest, IsAWellFormedClosedSolidWithOutwardNormals) {
    MeshData m = GetParam().make();
    // Comes before everything else because the loops below index positions and normals straight
    // from the index list.
    ASSERT_TRUE(m.valid());
    // An empty mesh would pass the loops and the edge check without proving anything.
    ASSERT_GT(m.triangleCount(), 0u);
    for (const Vec3& n : m.normals) ASSERT_NEAR(n.length(), 1.0f, 1e-4f);
    for (size_t t = 0; t < m.indices.size(); t += 3) {
        Vec3 a = m.positions[m.indices[t]], b = m.positions[m.indices[t + 1]],
             c = m.positions[m.indices[t + 2]];
        Vec3 face = cross(b - a, c - a);
        // The cross product is twice the triangle's area. It has to be non-zero before it is
        // normalised, and the edge check cannot be relied on here, since an edge whose ends share
        // a key is its own reverse.
        ASSERT_GT(face.length(), 1e-7f) << "degenerate triangle " << t / 3;
        face = face.normalized();
        // The winding and the stored normals agree, so lighting and back-face culling match.
        for (int k = 0; k < 3; ++k)
            ASSERT_GT(dot(face, m.normals[m.indices[t + k]]), 0.3f) << "triangle " << t / 3;
    }
    std::string why;
    EXPECT_TRUE(closedSurface(m, &why)) << why;
    // If winding and normals were both reversed they would still agree and the edges would still
    // match; only the sign of the volume shows it.
    EXPECT_GT(signedVolume(m), 0.0f) << "inside out";
}

// The names become part of the test names, so googletest needs them unique and made of letters,
// digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Shapes, ShapeTest, ::testing::ValuesIn(kShapes),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST(Geometry, BoxHasExactVolumeAndBounds) {
    MeshData m = geometry::box({2, 3, 4});
    EXPECT_NEAR(signedVolume(m), 24.0f, 1e-4f);
    Bounds b = m.bounds();
    // The box is centred on the origin, so each bound is half the size: 3 high gives -1.5 to 1.5.
    EXPECT_EQ(b.min, Vec3(-1, -1.5f, -2));
    EXPECT_EQ(b.max, Vec3(1, 1.5f, 2));
}

TEST(Geometry, AppendWithMirrorKeepsTheSolidOutwardFacing) {
    MeshData m;
    // A negative scale on one axis reverses the winding of every triangle, so append has to turn
    // the order back.
    m.append(geometry::wedge(2, 1, 3), Mat4::scaling({-1, 2, 1}));
    // The wedge is half of its 2 by 1 by 3 box, so 3, and doubling the height gives 6. Without the
    // winding correction this would be -6, while the edge check below would still pass.
    EXPECT_NEAR(signedVolume(m), 2 * 1 * 3 * 0.5f * 2, 1e-3f);
    std::string why;
    EXPECT_TRUE(closedSurface(m, &why)) << why;
}

TEST(Geometry, RejectsMismatchedData) {
    MeshData m = geometry::box({1, 1, 1});
    // One past the last vertex, the smallest index that is out of range. Two valid indices follow
    // so that the count stays a multiple of three and the range is the only thing wrong.
    m.indices.push_back(static_cast<uint32_t>(m.positions.size()));
    m.indices.push_back(0);
    m.indices.push_back(1);
    EXPECT_FALSE(m.valid());
    MeshData n = geometry::box({1, 1, 1});
    n.normals.pop_back();
    EXPECT_FALSE(n.valid());
}

// Expected results are in the piece's own frame: it starts at the origin heading along +z, with +x
// to the right and +y up.
struct EndCase {
    const char* name;
    std::function<geometry::TrackPiece()> make;
    Vec3 endPosition;
    Vec3 endForward;
};

// The ends follow from the arguments. A right curve of radius 30 turns about (30, 0, 0), so 90
// degrees ends at (30, 0, 30) heading +x; a left half turn of radius 20 ends 40 to the left,
// heading back. The straight incline keeps its slope at the end, the smooth ramp levels out, and
// the loop ends 12 to the side of its start.
const EndCase kEnds[] = {
    {"straight", [] { return geometry::straight(20); }, {0, 0, 20}, {0, 0, 1}},
    {"curveRight",
     [] { return geometry::curve(30, 90, geometry::Turn::Right); },
     {30, 0, 30},
     {1, 0, 0}},
    {"curveLeft",
     [] { return geometry::curve(30, 90, geometry::Turn::Left); },
     {-30, 0, 30},
     {-1, 0, 0}},
    {"banked",
     [] { return geometry::bankedCurve(20, 180, geometry::Turn::Left, 25); },
     {-40, 0, 0},
     {0, 0, -1}},
    {"incline", [] { return geometry::ramp(20, 5); }, {0, 5, 20}, Vec3{0, 5, 20}.normalized()},
    {"smooth",
     [] { return geometry::ramp(20, 5, geometry::RampShape::Smooth); },
     {0, 5, 20},
     {0, 0, 1}},
    {"loop", [] { return geometry::loop(10, 12); }, {12, 0, 0}, {0, 0, 1}},
};

class TrackEndTest : public ::testing::TestWithParam<EndCase> {};

TEST_P(TrackEndTest, EndsWhereTheNextPieceMustStart) {
    const EndCase& c = GetParam();
    geometry::TrackPiece p = c.make();
    EXPECT_NEAR(distance(p.endPosition, c.endPosition), 0.0f, 1e-3f);
    // Within 1e-4 of 1 means the headings differ by less than about 0.8 degrees.
    EXPECT_NEAR(dot(p.endRotation.forward(), c.endForward), 1.0f, 1e-4f);
    // Banking and loops roll the road mid-way but must hand over level.
    EXPECT_NEAR(p.endRotation.right().y, 0.0f, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Pieces, TrackEndTest, ::testing::ValuesIn(kEnds),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST(Geometry, FourQuarterCurvesChainBackToTheStart) {
    geometry::TrackPiece q = geometry::curve(25, 90, geometry::Turn::Left);
    Mat4 at = Mat4::identity();
    // Each piece starts in the frame where the last one ended. With radius 25 the joints fall at
    // (-25, 0, 25), (-50, 0, 0), (-25, 0, -25) and then the origin again.
    for (int i = 0; i < 4; ++i) at = at * q.endTransform();
    EXPECT_NEAR(at.transformPoint({}).length(), 0.0f, 1e-3f);
    EXPECT_NEAR(at.transformVector(Vec3::forward()).z, 1.0f, 1e-4f);
}

TEST(Geometry, LoopRoadFacesItsCentreAtTheTop) {
    const float radius = 10;
    MeshData m = geometry::loop(radius, 12).mesh;
    // At the apex the road's surface (y = 2R) is seen from below: its normal points down.
    bool found = false;
    for (size_t i = 0; i < m.positions.size(); ++i) {
        if (std::fabs(m.positions[i].y - 2 * radius) < 1e-3f &&
            std::fabs(m.positions[i].z) < 0.5f) {
            EXPECT_LT(m.normals[i].y, -0.9f);
            found = true;
        }
    }
    // Guards against a filter that matches no vertex, which would leave the normals unchecked.
    EXPECT_TRUE(found);
}

std::vector<geometry::VehicleShape> allVehicles() {
    std::vector<geometry::VehicleShape> out;
    // The cast relies on the shapes being numbered from 0 without gaps.
    for (int i = 0; i < geometry::kCarShapeCount; ++i)
        out.push_back(geometry::carBody(static_cast<geometry::CarShape>(i)));
    out.push_back(geometry::motorbikeBody());
    return out;
}

// Size is the full extent, halved here on each side of the centre; points exactly on the boundary
// count as inside.
bool inside(Vec3 p, Vec3 centre, Vec3 size) {
    Vec3 d = p - centre;
    return std::abs(d.x) <= size.x * 0.5f && std::abs(d.y) <= size.y * 0.5f &&
           std::abs(d.z) <= size.z * 0.5f;
}

TEST(Geometry, VehicleLayoutsPutWheelsUnderTheBodyAndLampsAtItsEnds) {
    for (const geometry::VehicleShape& v : allVehicles()) {
        SCOPED_TRACE(testing::Message() << "vehicle with " << v.wheelOffsets.size() << " wheels, "
                                        << v.body.triangleCount() << " triangles");
        Bounds b = v.merged().bounds();
        ASSERT_FALSE(v.wheelOffsets.empty());
        for (Vec3 w : v.wheelOffsets) {
            // The wheel centre is one radius up, so the ground is at y = 0.
            EXPECT_NEAR(w.y, v.wheelRadius, 1e-4f);  // resting on the ground
            EXPECT_GT(w.z, b.min.z);
            EXPECT_LT(w.z, b.max.z);
        }
        ASSERT_FALSE(v.glass.indices.empty());
        EXPECT_GE(v.roofOffset.y, v.glass.bounds().max.y) << "on top of the cabin";
        // Low-poly: the software renderer draws several of these at once, wheels besides.
        EXPECT_LE(v.body.triangleCount() + v.glass.triangleCount() + v.lamps.triangleCount(), 700u);
        // The front is at the largest z, so head lamps lie near the maximum and brake lamps near
        // the minimum.
        for (Vec3 h : v.headLightOffsets) EXPECT_GT(h.z, b.max.z - 0.4f);
        // Each lit brake lamp covers the rear face of a tail lamp, so braking brightens it; each
        // reversing lamp its lens.
        ASSERT_FALSE(v.brakeLightOffsets.empty());
        for (Vec3 at : v.brakeLightOffsets) {
            EXPECT_LT(at.z, b.min.z + 0.2f);
            int covered = 0;
            for (Vec3 p : v.lamps.positions) covered += inside(p, at, v.brakeLightSize);
            // Four vertices are the corners of one rectangular face. The tail lamps are looked up
            // in the lamps mesh, the reversing lenses further down in the body mesh.
            EXPECT_GE(covered, 4) << "brake lamp at z " << at.z;
        }
        for (Vec3 at : v.reverseLightOffsets) {
            int covered = 0;
            for (Vec3 p : v.body.positions) covered += inside(p, at, v.reverseLightSize);
            EXPECT_GE(covered, 4) << "reversing lamp over its lens at x " << at.x;
        }
    }
    // A longer car scales everything with it.
    EXPECT_NEAR(geometry::carBody(8.4f).wheelRadius, 2 * geometry::carBody(4.2f).wheelRadius,
                1e-5f);
}

TEST(Geometry, CarShapesDifferButShareTheWheelPlaces) {
    std::vector<Bounds> seen;
    const auto base = geometry::carBody(geometry::CarShape::Hatchback);
    for (int i = 0; i < geometry::kCarShapeCount; ++i) {
        const auto v = geometry::carBody(static_cast<geometry::CarShape>(i));
        Bounds b = v.merged().bounds();
        for (size_t j = 0; j < seen.size(); ++j) {
            Vec3 d = (b.max - b.min) - (seen[j].max - seen[j].min);
            // One axis differing by more than 0.05 is enough. Each shape is compared only with
            // those already seen, so every pair is checked once.
            EXPECT_GT(std::max({std::abs(d.x), std::abs(d.y), std::abs(d.z)}), 0.05f)
                << "shapes " << j << " and " << i << " are the same size";
        }
        seen.push_back(b);
        ASSERT_EQ(v.wheelOffsets.size(), 4u);
        for (size_t w = 0; w < 4; ++w) {
            // Only x and z are compared, so wheel height may vary between shapes.
            EXPECT_NEAR(v.wheelOffsets[w].x, base.wheelOffsets[w].x, 1e-5f) << i;
            EXPECT_NEAR(v.wheelOffsets[w].z, base.wheelOffsets[w].z, 1e-5f) << i;
        }
    }
}

TEST(Geometry, GlassIsDarkLowAndBrightHigh) {
    const auto v = geometry::carBody(geometry::CarShape::Coupe);
    ASSERT_EQ(v.glass.colors.size(), v.glass.positions.size());
    float lowY = 1e9f, highY = -1e9f;
    Color low, high;
    for (size_t i = 0; i < v.glass.positions.size(); ++i) {
        float y = v.glass.positions[i].y;
        // Strict comparisons keep the first vertex found at the lowest or highest level when
        // several share it.
        if (y < lowY) lowY = y, low = v.glass.colors[i];
        if (y > highY) highY = y, high = v.glass.colors[i];
    }
    EXPECT_GT(high.r + high.g + high.b, low.r + low.g + low.b + 0.3f);
    EXPECT_GT(high.b, high.r) << "bluish";
}

TEST(Geometry, WheelSpokesStandOutOfTheDishOnBothFaces) {
    geometry::WheelStyle style;
    style.spokes = 5;
    MeshData m = geometry::wheel(0.36f, 0.26f, 16, style);
    Bounds b = m.bounds();
    // The axle runs along x, so the wheel's radius shows up as its height above the centre.
    EXPECT_NEAR(b.max.y, 0.36f, 1e-4f);
    // Spoke-coloured faces on both sides, beyond the tyre's faces at x = ±0.13.
    int out[2] = {};
    for (size_t i = 0; i < m.positions.size(); ++i)
        if (m.colors[i] == style.spoke && std::abs(m.positions[i].x) > 0.135f)
            ++out[m.positions[i].x > 0];
    EXPECT_GT(out[0], 4 * style.spokes);
    EXPECT_GT(out[1], 4 * style.spokes);
}

}  // namespace
TEST(Geometry, TrackSurfacesSplitAPieceWithoutLosingOrAddingATriangle) {
    geometry::TrackStyle style;
    const std::pair<const char*, geometry::TrackPiece> pieces[] = {
        {"curve", geometry::curve(30, 60, geometry::Turn::Right, style)},
        {"beam", geometry::narrowBeam(20, 2, style)},
    };
    // Ignores alpha.
    auto sameColour = [](Color a, Color b) { return a.r == b.r && a.g == b.g && a.b == b.b; };
    for (const auto& [name, piece] : pieces) {
        SCOPED_TRACE(name);
        // Takes the same style the pieces were built with, as the checks below compare against its
        // colours.
        geometry::TrackSurfaces parts = geometry::splitTrackSurfaces(piece.mesh, style);
        EXPECT_EQ(parts.road.triangleCount() + parts.kerbs.triangleCount() +
                      parts.underside.triangleCount(),
                  piece.mesh.triangleCount());
        // Losing one triangle and repeating another would keep the count but normally change this
        // sum. The parts are open, so their separate volumes mean nothing, but each triangle adds
        // the same term whichever part it lands in.
        EXPECT_NEAR(
            signedVolume(parts.road) + signedVolume(parts.kerbs) + signedVolume(parts.underside),
            signedVolume(piece.mesh), 1e-3f);
        for (const MeshData* m : {&parts.road, &parts.kerbs, &parts.underside})
            EXPECT_TRUE(m->valid());
        // Kerbs come out white, for a painted pattern; nothing striped is left on the road.
        for (const Color& c : parts.kerbs.colors) EXPECT_TRUE(sameColour(c, Color::white()));
        for (const Color& c : parts.road.colors) {
            EXPECT_FALSE(sameColour(c, style.kerbA));
            EXPECT_FALSE(sameColour(c, style.underside));
        }
        EXPECT_GT(parts.road.triangleCount(), 0u);
        EXPECT_GT(parts.underside.triangleCount(), 0u);
    }
    // A beam has no kerbs.
    EXPECT_EQ(geometry::splitTrackSurfaces(pieces[1].second.mesh, style).kerbs.triangleCount(), 0u);
    // Also shows that the loop over kerb colours had something to check.
    EXPECT_GT(geometry::splitTrackSurfaces(pieces[0].second.mesh, style).kerbs.triangleCount(), 0u);
}

}  // namespace engine
