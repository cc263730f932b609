/*
 * Builds triangle meshes from plain numbers: simple solids, swept track pieces, car and motorbike
 * bodies, wheels and trackside dressing. Solids are put together from flat faces that addQuad and
 * addTriangle turn outward, or from index grids written out by hand. A track piece starts as a
 * function of t from 0 to 1; samplePath turns it into frames, sweepRoad drags the road and kerb
 * sections along them, and buildPiece returns the mesh with the poses it followed. A car starts as
 * a CarPlan, from which build lofts the body and cabin before the car's own function adds trim,
 * lamps and wheel places. Units are metres with +X right, +Y up and +Z forward, and no state is
 * kept between calls.
 */
#include "platform/render/geometry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

namespace engine::geometry {
namespace {

// Adds a flat quad a-b-c-d, turned so that its normal points along `outward`. Keeping the
// orientation in one place spares every shape below from hand-checking its corner order.
void addQuad(MeshData& m, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Color color, Vec3 outward) {
    // The cross product of the diagonals follows the corner order: (0,0), (1,0), (1,1), (0,1) in
    // the XY plane gives diagonals (1,1) and (-1,1), hence +Z. Using both diagonals still yields a
    // normal when two neighbouring corners coincide.
    Vec3 n = cross(c - a, d - b).normalized();
    if (dot(n, outward) < 0) {
        // Swapping b and d reverses the winding but keeps a-c as the diagonal both triangles
        // share. The normal has to be negated along with it, or lighting and winding would
        // disagree.
        std::swap(b, d);
        n = -n;
    }
    // Every face gets vertices of its own, so neighbouring faces keep separate normals and the
    // edge between them stays sharp.
    uint32_t i0 = m.addVertex(a, n, color), i1 = m.addVertex(b, n, color);
    uint32_t i2 = m.addVertex(c, n, color), i3 = m.addVertex(d, n, color);
    m.addTriangle(i0, i1, i2);
    m.addTriangle(i0, i2, i3);
}

// The three-cornered counterpart of addQuad. `outward` needs neither unit length nor the exact
// direction, since just the sign of its dot product with the normal is used.
void addTriangle(MeshData& m, Vec3 a, Vec3 b, Vec3 c, Color color, Vec3 outward) {
    Vec3 n = cross(b - a, c - a).normalized();
    if (dot(n, outward) < 0) {
        std::swap(b, c);
        n = -n;
    }
    uint32_t i0 = m.addVertex(a, n, color), i1 = m.addVertex(b, n, color);
    uint32_t i2 = m.addVertex(c, n, color);
    m.addTriangle(i0, i1, i2);
}

// Eight corners indexed by bits: 1 = +X, 2 = +Y, 4 = +Z. Faces are flat; the solid is assumed
// convex so that "away from the centre" is outward.
void addHexahedron(MeshData& m, const std::array<Vec3, 8>& c, Color color) {
    Vec3 centre;
    for (const Vec3& p : c) centre += p;
    centre = centre / 8.0f;
    // Each face: its fixed axis bit and value, then the two free axis bits.
    struct Face {
        int fixedBit, fixedValue, uBit, vBit;
    };
    // The row {1, 1, 2, 4} is the +X face: base is 1 and the corners visited are 1, 3, 7, 5. Rows
    // need not care about clockwise or counter-clockwise, because addQuad settles that.
    constexpr Face faces[6] = {{1, 1, 2, 4}, {1, 0, 2, 4}, {2, 1, 1, 4},
                               {2, 0, 1, 4}, {4, 1, 1, 2}, {4, 0, 1, 2}};
    for (const Face& f : faces) {
        int base = f.fixedValue ? f.fixedBit : 0;
        // Setting the u bit, then both, then the v bit walks round the rim of the face. Any order
        // that jumps across it would hand addQuad a crossed quad.
        Vec3 a = c[base], b = c[base | f.uBit], cc = c[base | f.uBit | f.vBit],
             d = c[base | f.vBit];
        addQuad(m, a, b, cc, d, color, (a + b + cc + d) / 4.0f - centre);
    }
}

// `size` is the full extent along each axis, not half of it, and `centre` is the middle of the
// box.
void addBox(MeshData& m, Vec3 centre, Vec3 size, Color color) {
    std::array<Vec3, 8> c;
    for (int i = 0; i < 8; ++i) {
        // Follows the corner bits addHexahedron expects: i = 5 is binary 101, so +X, -Y, +Z,
        // giving (0.5, -0.5, 0.5) before scaling.
        Vec3 corner{(i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f};
        c[i] = centre + scale(corner, size);
    }
    addHexahedron(m, c, color);
}

// Box from y0 to y1 whose bottom spans z in [zb0, zb1] and top spans [zt0, zt1], bottom width
// wb and top width wt, centred on x = cx.
void addTaperedBox(MeshData& m, float cx, float y0, float y1, float zb0, float zb1, float zt0,
                   float zt1, float wb, float wt, Color color) {
    std::array<Vec3, 8> c;
    for (int i = 0; i < 8; ++i) {
        bool top = i & 2;
        float hw = (top ? wt : wb) * 0.5f;
        // Bit 4 picks the front or rear end and bit 2 the top or bottom pair of z values. However
        // the box tapers, each face still has two parallel edges along X or Z, so it stays flat as
        // addHexahedron needs.
        float z = (i & 4) ? (top ? zt1 : zb1) : (top ? zt0 : zb0);
        c[i] = {cx + ((i & 1) ? hw : -hw), top ? y1 : y0, z};
    }
    addHexahedron(m, c, color);
}

// --- Swept track slabs -------------------------------------------------------------------------

struct Frame {
    // Three unit axes square to each other, with right × up = forward. sweep relies on that
    // handedness for its winding, and it matches +X, +Y, +Z when the path runs straight ahead.
    Vec3 pos, right, up, forward;
};

// A path sample: position, derivative along the path (any length) and a hint for "up".
struct PathPoint {
    Vec3 pos, tangent, upHint;
};

// Returns segments + 1 frames, both ends included, so `segments` must be at least 1; segmentsFor
// sees to that. The path function is called with t rising from 0 to exactly 1.
template <class PathFn>
std::vector<Frame> samplePath(PathFn&& path, int segments) {
    std::vector<Frame> frames;
    frames.reserve(segments + 1);
    for (int i = 0; i <= segments; ++i) {
        PathPoint p = path(static_cast<float>(i) / segments);
        Frame f;
        f.pos = p.pos;
        f.forward = p.tangent.normalized();
        // The hint may lean along the path as long as it isn't parallel to it. With forward (0,
        // 0.6, 0.8) and hint (0, 1, 0), right comes out as (1, 0, 0) and the true up as (0, 0.8,
        // -0.6).
        f.right = cross(p.upHint, f.forward).normalized();
        f.up = cross(f.forward, f.right);
        frames.push_back(f);
    }
    return frames;
}

// How one profile edge is coloured along the path: one colour, or stripes that alternate per
// path segment (kerbs, centre-line dashes).
struct EdgePaint {
    Color a, b;
    // Also decides how sweep lays out vertices: a plain edge shares them along the path, a striped
    // one can't, as colour is stored per vertex.
    bool striped = false;
};
EdgePaint solid(Color c) {
    return {c, c, false};
}
EdgePaint stripes(Color a, Color b) {
    return {a, b, true};
}

// A closed, convex cross-section, counter-clockwise in the (right, up) plane. Edge k runs from
// point k to point k + 1.
struct Profile {
    // The last edge closes back to point 0, so `edges` needs as many entries as `points`. Points
    // listed clockwise would turn every side normal and triangle inward.
    std::vector<Vec2> points;
    std::vector<EdgePaint> edges;
};

// Drags the section along the frames, one strip per profile edge, then closes both ends. Vertices
// aren't shared between edges, which keeps the section's corners sharp. Needs at least one frame
// and one edge, because the caps read frames.front(), frames.back() and edges[0].
void sweep(MeshData& m, const std::vector<Frame>& frames, const Profile& profile) {
    const size_t n = profile.points.size();
    auto at = [&](const Frame& f, Vec2 p) { return f.pos + f.right * p.x + f.up * p.y; };
    for (size_t k = 0; k < n; ++k) {
        Vec2 p0 = profile.points[k], p1 = profile.points[(k + 1) % n];
        Vec2 e = p1 - p0;
        float len = std::sqrt(e.x * e.x + e.y * e.y);
        // A zero-length edge has no direction and would divide by zero below. One arises, for
        // instance, on a slab of zero thickness.
        if (len < 1e-6f) continue;
        // The edge direction turned a quarter to its right, which is outward on a
        // counter-clockwise section: the bottom edge runs along (1, 0) and gets (0, -1), straight
        // down.
        Vec2 n2{e.y / len, -e.x / len};
        const EdgePaint& paint = profile.edges[k];
        auto normalAt = [&](const Frame& f) { return f.right * n2.x + f.up * n2.y; };
        if (!paint.striped) {
            // One colour: consecutive segments share their ring of vertices.
            const auto first = static_cast<uint32_t>(m.vertexCount());
            for (const Frame& f : frames) {
                m.addVertex(at(f, p0), normalAt(f), paint.a);
                m.addVertex(at(f, p1), normalAt(f), paint.a);
            }
            for (uint32_t s = 0; s + 1 < frames.size(); ++s) {
                // Each frame added two vertices, p0 then p1, so segment s starts at first + 2s and
                // the next ring at +2. The order a, b, c, d faces outward provided the frames
                // advance along their own forward axis.
                uint32_t a = first + 2 * s, b = a + 1, c = a + 3, d = a + 2;
                m.addTriangle(a, b, c);
                m.addTriangle(a, c, d);
            }
            continue;
        }
        for (size_t s = 0; s + 1 < frames.size(); ++s) {
            const Frame& f0 = frames[s];
            const Frame& f1 = frames[s + 1];
            // A stripe is exactly one path segment long, so the segment count picked by
            // segmentsFor sets the stripe length. Each piece begins with colour a.
            Color col = (s & 1) ? paint.b : paint.a;
            Vec3 na = normalAt(f0), nb = normalAt(f1);
            // Four new vertices per segment: sharing a ring between two segments would blend the
            // stripe colours into each other.
            uint32_t a = m.addVertex(at(f0, p0), na, col), b = m.addVertex(at(f0, p1), na, col);
            uint32_t c = m.addVertex(at(f1, p1), nb, col), d = m.addVertex(at(f1, p0), nb, col);
            m.addTriangle(a, b, c);
            m.addTriangle(a, c, d);
        }
    }
    // End caps as fans; the profile is convex.
    for (int end = 0; end < 2; ++end) {
        const Frame& f = end ? frames.back() : frames.front();
        Vec3 normal = end ? f.forward : -f.forward;
        // Both caps take the colour of edge 0, which is the underside for the slab and kerbA for
        // the kerbs. splitTrackSurfaces sorts triangles by colour, so this choice also decides
        // which part the caps end up in.
        Color col = profile.edges[0].a;
        std::vector<uint32_t> idx;
        for (const Vec2& p : profile.points) idx.push_back(m.addVertex(at(f, p), normal, col));
        // A fan from point 0 gives n - 2 triangles, 6 for the eight-point slab.
        for (size_t k = 1; k + 1 < n; ++k) {
            // Counter-clockwise in the (right, up) plane faces forward, which suits the far end.
            // The near cap looks backward, so its winding is reversed.
            if (end)
                m.addTriangle(idx[0], idx[k], idx[k + 1]);
            else
                m.addTriangle(idx[0], idx[k + 1], idx[k]);
        }
    }
}

// The driving surface lies at height 0 of each frame and the slab hangs below it, so the path's
// positions are points on the road itself.
void sweepRoad(MeshData& m, const std::vector<Frame>& frames, const TrackStyle& st) {
    const float hw = st.roadWidth * 0.5f;
    // The slab widens to carry the kerbs only when they have height. A road 8 wide with kerbs 0.5
    // wide has outer = 4.5; without kerbs it stays at 4.
    const float outer = hw + (st.kerbHeight > 0 ? st.kerbWidth : 0.0f);
    const float cl = 0.15f;
    Profile slab;
    // The alpha of centreLine serves as the switch for the line; narrowBeam sets it to 0 to get
    // the plain four-point slab.
    if (st.centreLine.a > 0) {
        // Extra points across the road give per-vertex lighting somewhere to land.
        const float mid = hw * 0.5f;
        // Counter-clockwise from the lower left corner. Edge 4, from (cl, 0) to (-cl, 0), is the
        // 0.3 m wide centre line, so points and edge paints have to be changed together.
        slab.points = {{-outer, -st.thickness},
                       {outer, -st.thickness},
                       {outer, 0},
                       {mid, 0},
                       {cl, 0},
                       {-cl, 0},
                       {-mid, 0},
                       {-outer, 0}};
        slab.edges = {solid(st.underside),
                      solid(st.underside),
                      solid(st.road),
                      solid(st.road),
                      stripes(st.centreLine, st.road),
                      solid(st.road),
                      solid(st.road),
                      solid(st.underside)};
    } else {
        slab.points = {{-outer, -st.thickness}, {outer, -st.thickness}, {outer, 0}, {-outer, 0}};
        slab.edges = {solid(st.underside), solid(st.underside), solid(st.road),
                      solid(st.underside)};
    }
    sweep(m, frames, slab);
    if (st.kerbHeight <= 0) return;
    const float kw = st.kerbWidth, kh = st.kerbHeight;
    // The kerb's bottom lies on the slab and is never seen: one colour is enough there.
    const EdgePaint kerb = stripes(st.kerbA, st.kerbB), hidden = solid(st.kerbA);
    // A trapezoid whose road-side face slopes up over 40% of the kerb's width, with an upright
    // outer face. For kw = 0.5 the slope takes the first 0.2 m.
    Profile right{{{hw, 0}, {hw + kw, 0}, {hw + kw, kh}, {hw + kw * 0.4f, kh}},
                  {hidden, kerb, kerb, kerb}};
    // The mirror image of the right kerb. Negating x alone would make the section clockwise, so
    // the points start from the outer corner instead.
    Profile left{{{-hw - kw, 0}, {-hw, 0}, {-hw - kw * 0.4f, kh}, {-hw - kw, kh}},
                 {hidden, kerb, kerb, kerb}};
    sweep(m, frames, right);
    sweep(m, frames, left);
}

// Takes enough segments that none is longer than a stripe or turns more than 6 degrees, kept
// within 1 to 512. Length 20 with stripe 2 and 90 degrees gives max(10, 15) = 15. The floor of
// 0.25 on the stripe keeps a zero stripe length from dividing by zero.
int segmentsFor(float length, float stripe, float angleDegrees = 0) {
    int byLength = static_cast<int>(std::ceil(length / std::max(stripe, 0.25f)));
    int byAngle = static_cast<int>(std::ceil(std::fabs(angleDegrees) / 6.0f));
    return std::clamp(std::max(byLength, byAngle), 1, 512);
}

// Mesh and path come from the same frames, so the returned poses lie on the road surface and match
// the mesh segment by segment.
template <class PathFn>
TrackPiece buildPiece(PathFn&& path, int segments, const TrackStyle& style) {
    TrackPiece piece;
    std::vector<Frame> frames = samplePath(path, segments);
    sweepRoad(piece.mesh, frames, style);
    for (const Frame& f : frames)
        piece.path.push_back({f.pos, Quat::lookRotation(f.forward, f.up)});
    // The last frame is where a following piece attaches, in the coordinates of this piece, which
    // starts at the origin heading along +Z in level shapes.
    const Frame& end = frames.back();
    piece.endPosition = end.pos;
    piece.endRotation = Quat::lookRotation(end.forward, end.up);
    return piece;
}

TrackPiece arc(float radius, float angleDegrees, Turn turn, float bankDegrees,
               const TrackStyle& style) {
    // Mirrors the curve in x, so a left turn is the right turn reflected.
    const float s = turn == Turn::Right ? 1.0f : -1.0f;
    const float total = angleDegrees * kDegToRad;
    auto path = [=](float t) {
        float th = t * total;
        PathPoint p;
        // A circle about (s * radius, 0, 0) that starts at the origin heading along +Z. Radius 10
        // through 90 degrees to the right ends at (10, 0, 10) heading along +X.
        p.pos = {s * (radius - radius * std::cos(th)), 0, radius * std::sin(th)};
        p.tangent = {s * std::sin(th), 0, std::cos(th)};
        // Positive roll about forward raises the right edge; lean into the turn.
        float roll = -s * bankDegrees * std::sin(kPi * t);
        // The sine brings the bank in from zero and back to zero, so the piece joins flat
        // neighbours without a step. A 30 degree bank has reached 15 degrees at t = 1/6 and is
        // full at t = 1/2. The tangent is already of unit length here, so it can serve as the
        // axis.
        p.upHint = Quat::angleAxis(roll, p.tangent) * Vec3::up();
        return p;
    };
    float length = radius * std::fabs(total);
    return buildPiece(path, segmentsFor(length, style.stripeLength, angleDegrees), style);
}

}  // namespace

MeshData box(Vec3 size, Color color) {
    MeshData m;
    addBox(m, {}, size, color);
    return m;
}

// Stands on the Y axis with its middle at the origin. Fewer than 3 segments or 1 stack are raised
// to those minimums.
MeshData cylinder(float radius, float height, int segments, Color color, int stacks) {
    segments = std::max(segments, 3);
    stacks = std::max(stacks, 1);
    MeshData m;
    const float h = height * 0.5f;
    // The modulo makes the last column repeat the first one's angle exactly. Computing the cosine
    // of a full turn instead could leave a hairline gap at the seam.
    auto dir = [&](int i) {
        float a = 2 * kPi * static_cast<float>(i % segments) / segments;
        return Vec3{std::cos(a), 0, std::sin(a)};
    };
    // Side: a grid of shared vertices, `segments` around and `stacks` high.
    const auto wall = static_cast<uint32_t>(m.vertexCount());
    for (int j = 0; j <= stacks; ++j)
        for (int i = 0; i <= segments; ++i) {
            Vec3 d = dir(i);
            m.addVertex(d * radius + Vec3{0, -h + height * static_cast<float>(j) / stacks, 0}, d,
                        color);
        }
    // Each row holds segments + 1 vertices because the seam column is stored twice, so this is the
    // step from one row to the next.
    const auto row = static_cast<uint32_t>(segments + 1);
    for (uint32_t j = 0; j < static_cast<uint32_t>(stacks); ++j)
        for (uint32_t i = 0; i < static_cast<uint32_t>(segments); ++i) {
            uint32_t a = wall + j * row + i, d = a + 1, b = a + row, c = b + 1;
            m.addTriangle(a, b, c);
            m.addTriangle(a, c, d);
        }
    for (int side = 0; side < 2; ++side) {
        float y = side ? h : -h;
        Vec3 n{0, side ? 1.0f : -1.0f, 0};
        // The caps can't reuse the wall's vertices, whose normals point sideways.
        uint32_t centre = m.addVertex({0, y, 0}, n, color);
        uint32_t first = m.addVertex(dir(0) * radius + Vec3{0, y, 0}, n, color);
        uint32_t prev = first;
        for (int i = 1; i <= segments; ++i) {
            uint32_t cur =
                i == segments ? first : m.addVertex(dir(i) * radius + Vec3{0, y, 0}, n, color);
            // The angle runs from +X toward +Z, which is clockwise seen from above. The top cap
            // therefore lists cur before prev, and the bottom cap the other way round.
            if (side)
                m.addTriangle(centre, cur, prev);
            else
                m.addTriangle(centre, prev, cur);
            prev = cur;
        }
    }
    return m;
}

// A solid ramp standing on y = 0 and rising toward +Z, centred in x and z.
MeshData wedge(float width, float height, float length, Color color) {
    MeshData m;
    const float hw = width * 0.5f, hl = length * 0.5f;
    Vec3 bl{-hw, 0, -hl}, br{hw, 0, -hl}, fl{-hw, 0, hl}, fr{hw, 0, hl};
    Vec3 tl{-hw, height, hl}, tr{hw, height, hl};
    addQuad(m, bl, br, fr, fl, color, {0, -1, 0});
    addQuad(m, fl, fr, tr, tl, color, {0, 0, 1});
    // (0, length, -height) is square to the slope's direction (0, height, length), so it points up
    // and back, out of the solid.
    addQuad(m, bl, br, tr, tl, color, Vec3{0, length, -height});
    addTriangle(m, bl, fl, tl, color, {-1, 0, 0});
    addTriangle(m, br, fr, tr, color, {1, 0, 0});
    return m;
}

// A half ring on two legs, with its feet at y = 0. `width` and `height` measure the opening, and
// `thickness` is added outside it.
MeshData arch(float width, float height, float thickness, float depth, int segments, Color color) {
    segments = std::max(segments, 2);
    MeshData m;
    const float ri = width * 0.5f, ro = ri + thickness, hd = depth * 0.5f;
    // Height at which the half ring springs from the legs. Width 8 and height 6 give ri = 4 and
    // legs of 2. When the height is below half the width the legs vanish, and the opening's top is
    // at ri rather than `height`.
    const float yc = std::max(0.0f, height - ri);
    if (yc > 0) {
        addBox(m, {-(ri + thickness * 0.5f), yc * 0.5f, 0}, {thickness, yc, depth}, color);
        addBox(m, {ri + thickness * 0.5f, yc * 0.5f, 0}, {thickness, yc, depth}, color);
    }
    auto radial = [&](int i) {
        float a = kPi * static_cast<float>(i) / segments;
        return Vec3{std::cos(a), std::sin(a), 0};
    };
    const Vec3 c{0, yc, 0}, front{0, 0, hd}, back{0, 0, -hd};
    for (int i = 0; i < segments; ++i) {
        Vec3 r0 = radial(i), r1 = radial(i + 1);
        Vec3 o0 = c + r0 * ro, o1 = c + r1 * ro, i0 = c + r0 * ri, i1 = c + r1 * ri;
        // The bisector of the segment points away from the ring's centre: outward for the outer
        // face, and negated for the inner one.
        Vec3 mid = (r0 + r1).normalized();
        addQuad(m, o0 + front, o1 + front, o1 + back, o0 + back, color, mid);
        addQuad(m, i0 + front, i1 + front, i1 + back, i0 + back, color, -mid);
        addQuad(m, i0 + front, o0 + front, o1 + front, i1 + front, color, {0, 0, 1});
        addQuad(m, i0 + back, o0 + back, o1 + back, i1 + back, color, {0, 0, -1});
    }
    // The two cut ends of the half ring face down. They rest on the legs, or close the solid at
    // the ground when there are none.
    Vec3 rs = radial(0), re = radial(segments);
    addQuad(m, c + rs * ri + front, c + rs * ro + front, c + rs * ro + back, c + rs * ri + back,
            color, {0, -1, 0});
    addQuad(m, c + re * ri + front, c + re * ro + front, c + re * ro + back, c + re * ri + back,
            color, {0, -1, 0});
    return m;
}

// The ring lies in the XY plane with its hole along Z. `radius` runs to the middle of the tube, so
// the hole's radius is radius - tubeRadius.
MeshData torus(float radius, float tubeRadius, int segments, int sides, Color color) {
    segments = std::max(segments, 3);
    sides = std::max(sides, 3);
    MeshData m;
    // Wrapping both indices joins the last segment and side back to the first, so a torus has
    // exactly segments * sides vertices with no doubled seam.
    auto vertexIndex = [&](int i, int j) {
        return static_cast<uint32_t>((i % segments) * sides + (j % sides));
    };
    for (int i = 0; i < segments; ++i) {
        float u = 2 * kPi * static_cast<float>(i) / segments;
        Vec3 e{std::cos(u), std::sin(u), 0};
        for (int j = 0; j < sides; ++j) {
            float v = 2 * kPi * static_cast<float>(j) / sides;
            Vec3 n = e * std::cos(v) + Vec3::forward() * std::sin(v);
            m.addVertex(e * radius + n * tubeRadius, n, color);
        }
    }
    for (int i = 0; i < segments; ++i)
        for (int j = 0; j < sides; ++j) {
            uint32_t a = vertexIndex(i, j), b = vertexIndex(i + 1, j);
            uint32_t c = vertexIndex(i + 1, j + 1), d = vertexIndex(i, j + 1);
            m.addTriangle(a, b, c);
            m.addTriangle(a, c, d);
        }
    return m;
}

TrackPiece straight(float length, const TrackStyle& style) {
    // The path has no bend, so segments are needed just for the stripes and for lighting along the
    // length.
    auto path = [=](float t) { return PathPoint{{0, 0, t * length}, Vec3::forward(), Vec3::up()}; };
    return buildPiece(path, segmentsFor(length, style.stripeLength), style);
}

TrackPiece curve(float radius, float angleDegrees, Turn turn, const TrackStyle& style) {
    return arc(radius, angleDegrees, turn, 0, style);
}

TrackPiece bankedCurve(float radius, float angleDegrees, Turn turn, float bankDegrees,
                       const TrackStyle& style) {
    return arc(radius, angleDegrees, turn, bankDegrees, style);
}

// An incline keeps one slope and meets level road at an angle. The other shape follows half a
// cosine wave and is level at both ends.
TrackPiece ramp(float length, float rise, RampShape shape, const TrackStyle& style) {
    auto path = [=](float t) {
        PathPoint p;
        if (shape == RampShape::Incline) {
            p.pos = {0, t * rise, t * length};
            p.tangent = {0, rise, length};
        } else {
            p.pos = {0, rise * (1 - std::cos(kPi * t)) * 0.5f, t * length};
            // The derivative of the height above. With length 20 and rise 4 the slope peaks at
            // about 0.31 halfway, against a steady 0.2 for the incline. The tangent must be
            // changed whenever the position formula is, or the frames would tilt away from the
            // path.
            p.tangent = {0, rise * kPi * 0.5f * std::sin(kPi * t), length};
        }
        p.upHint = Vec3::up();
        return p;
    };
    float len = std::sqrt(length * length + rise * rise);
    return buildPiece(path, segmentsFor(len, style.stripeLength), style);
}

TrackPiece narrowBeam(float length, float width, const TrackStyle& style) {
    // Works on a copy, so the caller's style keeps its width, kerbs and centre line.
    TrackStyle beam = style;
    beam.roadWidth = width;
    beam.kerbHeight = 0;
    beam.centreLine.a = 0;
    return straight(length, beam);
}

// A full vertical circle that starts and ends at ground level and reaches 2 * radius at the top.
// The sideways shift keeps the exit clear of the entry.
TrackPiece loop(float radius, float lateralOffset, const TrackStyle& style) {
    auto path = [=](float t) {
        float phi = 2 * kPi * t;
        PathPoint p;
        // The shift follows 3t² - 2t³, whose derivative 6t(1 - t) is zero at both ends, so the
        // road enters and leaves without a sideways kink.
        p.pos = {lateralOffset * t * t * (3 - 2 * t), radius * (1 - std::cos(phi)),
                 radius * std::sin(phi)};
        p.tangent = {lateralOffset * 6 * t * (1 - t), radius * 2 * kPi * std::sin(phi),
                     radius * 2 * kPi * std::cos(phi)};
        // Points at the circle's centre, which turns the road upside down at the top. A fixed
        // world up would be parallel to the path a quarter of the way round, and right would have
        // no direction there.
        p.upHint = {0, std::cos(phi), -std::sin(phi)};
        return p;
    };
    // No angle is passed to segmentsFor, so the floor of 36 sets the smoothness at 10 degrees per
    // segment. Radius 6 with stripe 2 would otherwise get 19.
    int segments = std::max(36, segmentsFor(2 * kPi * radius, style.stripeLength));
    return buildPiece(path, segments, style);
}

MeshData checkpointRing(float innerRadius, float tubeRadius, Color color) {
    // Adding the tube radius to the ring radius leaves a clear hole of innerRadius. The lift of
    // innerRadius + 2 * tubeRadius then puts the lowest point at y = 0.
    MeshData ring = torus(innerRadius + tubeRadius, tubeRadius, 32, 8, color);
    MeshData m;
    m.append(ring, Mat4::translation({0, innerRadius + 2 * tubeRadius, 0}));
    return m;
}

MeshData checkpointGate(float width, float height, float postSize, Color color) {
    MeshData m;
    // The posts stand outside the opening and the beam rests on top of them, so the clear space is
    // exactly width by height.
    float x = width * 0.5f + postSize * 0.5f;
    addBox(m, {-x, height * 0.5f, 0}, {postSize, height, postSize}, color);
    addBox(m, {x, height * 0.5f, 0}, {postSize, height, postSize}, color);
    addBox(m, {0, height + postSize * 0.5f, 0}, {width + 2 * postSize, postSize, postSize}, color);
    return m;
}

namespace {

// ---- cars ---------------------------------------------------------------------------------------
//
// Every body is built round the wheels the car's physics has: 1.6 m apart, axles at z = 1.35 and
// z = -1.3. The body's sides come down to the sills except over the wheels, where wells open to
// the top of the tyre; a narrow dark tub fills the wells' inner side.

constexpr float kTrack = 0.8f, kFrontAxle = 1.35f, kRearAxle = -1.3f;
// The largest car wheel placed below has a radius of 0.37, which leaves 0.07 m in front of it and
// behind it.
constexpr float kWellHalf = 0.44f;  // half the length of a wheel well
constexpr float kWellStep = 0.02f;  // the well's front and rear walls, nearly upright

// The body's top edge seen from the side, rear to front: its height and the half width of the
// sides there.
struct ProfilePoint {
    // Profiles must be non-empty and listed by rising z, as profileAt and addBodyLoft search them
    // in that order. halfWidth holds at the sills' height; the sides lean in above it.
    float z, top, halfWidth;
};

// The glasshouse: a tapered block from the belt line to the roof.
struct Cabin {
    // The car functions fill this by position in one braced list, so reordering or inserting
    // fields would shift the values of every car.
    float belt, roof;
    float rearBase, roofRear, roofFront, frontBase;  // z along the belt and along the roof
    float baseHalfWidth, roofHalfWidth;
    bool bPillar = true;
    float cPillar = 0.06f;  // half width of the rear pillars, along the side glass
};

struct CarPlan {
    std::vector<ProfilePoint> profile;
    float ride = 0.24f;     // the sills' underside above the road
    float wellTop = 0.76f;  // the wheel wells' roof
    float tumble = 0.05f;   // each side: how far the sides lean in over 0.6 m of height
    Cabin cabin;
    Color paint, doors, roof;
    float doorsRear = 0, doorsFront = 0;  // z range painted `doors`, empty for none
    Color trim;
};

// Linear interpolation, held constant beyond both ends. On the hatchback z = 1.275 lies halfway
// between 0.85 and 1.7, giving top 0.95 and half width 0.88.
ProfilePoint profileAt(const std::vector<ProfilePoint>& p, float z) {
    if (z <= p.front().z) return p.front();
    for (size_t i = 1; i < p.size(); ++i)
        if (z <= p[i].z) {
            float t = (z - p[i - 1].z) / (p[i].z - p[i - 1].z);
            return {z, lerp(p[i - 1].top, p[i].top, t),
                    lerp(p[i - 1].halfWidth, p[i].halfWidth, t)};
        }
    return p.back();
}

bool inWell(float z) {
    // The small tolerance makes a knot placed exactly on the edge of a well count as inside
    // despite rounding, while the next knot, 0.02 further out, stays outside.
    for (float axle : {kRearAxle, kFrontAxle})
        if (std::abs(z - axle) <= kWellHalf + 1e-4f) return true;
    return false;
}

// A bar of rectangular section from p0 to p1: `across` (made square to the bar) gives the
// direction of its width.
void addBar(MeshData& m, Vec3 p0, Vec3 p1, Vec3 across, float halfWidth, float halfThickness,
            Color color) {
    Vec3 d = p1 - p0;
    // Removes the part of `across` that runs along the bar. For d = (0, 0, 2) and across = (0, 1,
    // 1) that part is (0, 0, 1), leaving (0, 1, 0). The ends must differ, and `across` must not be
    // parallel to the bar.
    Vec3 u = (across - d * (dot(across, d) / dot(d, d))).normalized() * halfWidth;
    Vec3 w = cross(d, u).normalized() * halfThickness;
    std::array<Vec3, 8> c;
    for (int i = 0; i < 8; ++i)
        c[i] = ((i & 4) ? p1 : p0) + ((i & 1) ? u : u * -1.0f) + ((i & 2) ? w : w * -1.0f);
    addHexahedron(m, c, color);
}

// The body's sides, bonnet and boot: a loft along the profile with the wells cut in.
void addBodyLoft(MeshData& m, const CarPlan& plan) {
    // The z values at which the body's outline can change: the profile points and both sides of
    // each well wall. The hatchback's rear well adds -1.76, -1.74, -0.86 and -0.84.
    std::vector<float> knots;
    for (const ProfilePoint& p : plan.profile) knots.push_back(p.z);
    for (float axle : {kRearAxle, kFrontAxle})
        for (float z : {axle - kWellHalf - kWellStep, axle - kWellHalf, axle + kWellHalf,
                        axle + kWellHalf + kWellStep})
            knots.push_back(z);
    std::sort(knots.begin(), knots.end());
    const float first = plan.profile.front().z, last = plan.profile.back().z;
    std::vector<float> zs;
    // Drops knots beyond the body's ends and those within a millimetre of the last one kept, which
    // would give slivers too thin for a sound normal.
    for (float z : knots)
        if (z >= first && z <= last && (zs.empty() || z - zs.back() > 1e-3f)) zs.push_back(z);

    for (size_t i = 0; i + 1 < zs.size(); ++i) {
        const float z[2] = {zs[i], zs[i + 1]};
        ProfilePoint p[2] = {profileAt(plan.profile, z[0]), profileAt(plan.profile, z[1])};
        // A slice with one end in the well and the other outside rises from the sill to the well's
        // roof over 0.02 m, and that makes the well's front and rear walls.
        float bottom[2] = {inWell(z[0]) ? plan.wellTop : plan.ride,
                           inWell(z[1]) ? plan.wellTop : plan.ride};
        // The sides lean in by the same slope everywhere, so that every side face stays flat
        // across the steps into the wells.
        const float lean = plan.tumble / 0.6f;
        std::array<Vec3, 8> c;
        for (int k = 0; k < 8; ++k) {
            const int e = (k & 4) ? 1 : 0;
            const float y = (k & 2) ? p[e].top : bottom[e];
            // On the hatchback a point at height 1.0 is 0.74 above the sills, so its side moves in
            // by 0.74 * 0.05 / 0.6, about 0.06, from 0.88 to 0.82.
            const float hw = p[e].halfWidth - lean * (y - plan.ride);
            c[k] = {(k & 1) ? hw : -hw, y, z[e]};
        }
        const float mid = (z[0] + z[1]) * 0.5f;
        // Paint is chosen per slice, so a door edge can fall only on a knot. The saloon's range of
        // -1.56 to 0.92 colours the slices from -1.55 to 0.91.
        const bool door = mid > plan.doorsRear && mid < plan.doorsFront;
        addHexahedron(m, c, door ? plan.doors : plan.paint);
    }
    // The wells' inner walls, just inside the tyres.
    const float inner = kTrack - 0.16f;
    // The tub reaches 0.64 from the centre line. The rally's wheels, 0.32 wide at 0.8, come in to
    // exactly that, so a wider wheel would cut into the tub.
    for (float axle : {kRearAxle, kFrontAxle})
        addBox(m, {0, (plan.ride + plan.wellTop) * 0.5f + 0.01f, axle},
               {2 * inner, plan.wellTop - plan.ride, 2 * (kWellHalf + kWellStep)}, plan.trim);
}

// Glass (into its own mesh), the roof panel and the pillars.
void addCabin(VehicleShape& v, const CarPlan& plan, const VehicleStyle& st) {
    const Cabin& c = plan.cabin;
    const float foot = c.belt - 0.06f;  // sunk into the body
    addTaperedBox(v.glass, 0, foot, c.roof, c.rearBase, c.frontBase, c.roofRear, c.roofFront,
                  2 * c.baseHalfWidth, 2 * c.roofHalfWidth, Color::white());
    const Color sky = Color::hex(0x9ab8cf);
    // The roof-line tint: 45% of the style's glass colour and 55% sky.
    const Color high(lerp(st.glass.r, sky.r, 0.55f), lerp(st.glass.g, sky.g, 0.55f),
                     lerp(st.glass.b, sky.b, 0.55f));
    // Ensures one colour per vertex before they are written by index; these replace the white
    // given above.
    v.glass.colors.resize(v.glass.positions.size());
    for (size_t i = 0; i < v.glass.positions.size(); ++i) {
        float t = std::clamp((v.glass.positions[i].y - foot) / (c.roof - foot), 0.0f, 1.0f);
        t = t * t;  // dark low down, the sheen near the roof
        v.glass.colors[i] = Color(lerp(st.glass.r, high.r, t), lerp(st.glass.g, high.g, t),
                                  lerp(st.glass.b, high.b, t));
    }

    // The panel starts 0.02 below the glass top and overhangs it all round, so no gap shows where
    // roof and glass meet.
    addTaperedBox(v.body, 0, c.roof - 0.02f, c.roof + 0.05f, c.roofRear - 0.04f,
                  c.roofFront + 0.04f, c.roofRear, c.roofFront, 2 * c.roofHalfWidth + 0.06f,
                  2 * c.roofHalfWidth + 0.02f, plan.roof);
    const Vec3 along = Vec3::forward();
    for (float s : {-1.0f, 1.0f}) {
        Vec3 aFoot{s * c.baseHalfWidth, c.belt - 0.03f, c.frontBase - 0.05f};
        Vec3 aHead{s * c.roofHalfWidth, c.roof, c.roofFront - 0.05f};
        // The windscreen pillar. Both ends sit 0.05 behind the glass's front edge, the same as the
        // bar's half width, so the pillar's front ends up about level with the glass.
        addBar(v.body, aFoot, aHead, along, 0.05f, 0.03f, plan.roof);
        // Moves the rear pillar forward by its own half width, so a wider pillar grows over the
        // side glass instead of past the rear window.
        Vec3 cShift = along * c.cPillar;
        Vec3 cFoot{s * c.baseHalfWidth, c.belt - 0.03f, c.rearBase};
        Vec3 cHead{s * c.roofHalfWidth, c.roof, c.roofRear};
        addBar(v.body, cFoot + cShift, cHead + cShift, along, c.cPillar, 0.03f, plan.roof);
        if (c.bPillar) {
            float z = lerp(c.roofRear, c.roofFront, 0.5f);
            addBar(v.body, {s * c.baseHalfWidth, c.belt - 0.03f, z},
                   {s * c.roofHalfWidth, c.roof, z}, along, 0.04f, 0.03f, plan.roof);
        }
    }
    // The top of the roof panel, midway along it. The rally raises this afterwards to clear its
    // rack.
    v.roofOffset = {0, c.roof + 0.05f, (c.roofRear + c.roofFront) * 0.5f};
}

// A pair of lamps mirrored about the centre line; `at` is the right-hand one.
void headLamps(VehicleShape& v, Vec3 at, Vec3 size, const VehicleStyle& st) {
    for (float s : {-1.0f, 1.0f}) {
        Vec3 p{s * at.x, at.y, at.z};
        addBox(v.lamps, p, size, st.headLight);
        // Entries go in left first, then right, as in tailLamps.
        v.headLightOffsets.push_back(p);
    }
}

// Tail lamps, and the brake lamps that cover them when lit: a little larger and a little
// further back. A pale reversing lens sits under each tail lamp's inner end.
void tailLamps(VehicleShape& v, Vec3 at, Vec3 size, const VehicleStyle& st) {
    const Vec3 lit{0.02f, 0.02f, 0.02f}, back{0, 0, 0.012f};
    const Vec3 lens{0.1f, 0.06f, size.z};
    for (float s : {-1.0f, 1.0f}) {
        Vec3 p{s * at.x, at.y, at.z};
        addBox(v.lamps, p, size, st.tailLight);
        // A dark surround, so that red lamps still stand out on a red car.
        addBox(v.body, p + back, size + Vec3{0.05f, 0.05f, 0}, st.trim);
        // The rear is toward -Z, so subtracting `back` moves the lit lamp 0.012 outward. With its
        // extra 0.02 of size its faces stand clear of the tail lamp's and don't fight with them
        // for the same depth.
        v.brakeLightOffsets.push_back(p - back);
        // Lines the lens up with the lamp's inner end, just below it. For the hatchback this gives
        // x = 0.64 - 0.11 + 0.05 = 0.58 and y = 0.86 - 0.09 - 0.045 = 0.725.
        Vec3 r{s * (at.x - size.x * 0.5f + 0.05f), at.y - size.y * 0.5f - 0.045f, at.z};
        addBox(v.body, r, lens, Color::hex(0xb4b8bf));
        v.reverseLightOffsets.push_back(r - back);
    }
    v.brakeLightSize = size + lit;
    v.reverseLightSize = lens + lit;
}

// The order is front left, front right, rear left, rear right. The hubs sit one radius up, so the
// tyres touch y = 0.
void placeWheels(VehicleShape& v, float radius, float width) {
    v.wheelRadius = radius;
    v.wheelWidth = width;
    for (float z : {kFrontAxle, kRearAxle})
        for (float x : {-kTrack, kTrack}) v.wheelOffsets.push_back({x, radius, z});
}

// Starts each plan in a single colour; a car that wants other doors or roof changes them before
// calling build.
CarPlan planFor(const VehicleStyle& st) {
    CarPlan p;
    p.paint = p.doors = p.roof = st.body;
    p.trim = st.trim;
    return p;
}

// Fills the body and glass meshes and the roof offset. The plan must be complete by now, while
// lamps and wheels are left to the caller.
VehicleShape build(const CarPlan& plan, const VehicleStyle& st) {
    VehicleShape v;
    addBodyLoft(v.body, plan);
    addCabin(v, plan, st);
    return v;
}

// A bumper across an end of the car, `z` its face.
void bumper(MeshData& m, float z, float y, float halfWidth, Color c) {
    // The sign of z tells front from rear, and the box is shifted toward the middle of the car. At
    // z = 2.04 it spans 1.90 to 2.06.
    addBox(m, {0, y, z - (z > 0 ? 0.06f : -0.06f)}, {2 * halfWidth, 0.14f, 0.16f}, c);
}

VehicleShape hatchback(const VehicleStyle& st) {
    CarPlan p = planFor(st);
    p.profile = {{-1.92f, 1.0f, 0.84f},
                 {-1.8f, 1.02f, 0.88f},
                 {0.85f, 1.0f, 0.88f},
                 {1.7f, 0.9f, 0.88f},
                 {2.0f, 0.84f, 0.84f}};
    p.ride = 0.26f;
    // The belt height of 1.0 agrees with the profile's top along the cabin. A belt well above the
    // body would leave the glass floating, as it is sunk by just 0.06.
    p.cabin = {1.0f, 1.52f, -1.8f, -1.66f, -0.05f, 0.85f, 0.8f, 0.68f, true, 0.16f};
    VehicleShape v = build(p, st);
    bumper(v.body, 2.04f, 0.36f, 0.86f, st.trim);
    bumper(v.body, -1.96f, 0.36f, 0.86f, st.trim);
    addBox(v.body, {0, 0.6f, 2.0f}, {0.8f, 0.14f, 0.04f}, st.trim);  // grille
    // A lip over the tailgate.
    addTaperedBox(v.body, 0, 1.5f, 1.56f, -1.86f, -1.5f, -1.78f, -1.5f, 1.32f, 1.3f, st.body);
    headLamps(v, {0.56f, 0.76f, 2.0f}, {0.34f, 0.12f, 0.06f}, st);
    tailLamps(v, {0.64f, 0.86f, -1.92f}, {0.22f, 0.18f, 0.06f}, st);
    placeWheels(v, 0.36f, 0.24f);
    return v;
}

VehicleShape coupe(const VehicleStyle& st) {
    CarPlan p = planFor(st);
    p.profile = {{-2.15f, 0.86f, 0.84f}, {-1.95f, 0.9f, 0.9f}, {-0.9f, 0.9f, 0.92f},
                 {0.5f, 0.88f, 0.92f},   {1.8f, 0.78f, 0.9f},  {2.25f, 0.6f, 0.82f}};
    p.ride = 0.22f;
    p.cabin = {0.88f, 1.22f, -1.85f, -0.95f, -0.15f, 0.5f, 0.82f, 0.62f, false, 0.08f};
    VehicleShape v = build(p, st);
    bumper(v.body, 2.28f, 0.3f, 0.8f, st.trim);
    bumper(v.body, -2.18f, 0.32f, 0.84f, st.trim);
    // A wing on two struts over the boot.
    addTaperedBox(v.body, 0, 1.04f, 1.09f, -2.12f, -1.8f, -2.12f, -1.86f, 1.62f, 1.58f, st.body);
    // The struts run from 0.90 to 1.06, from the boot's surface into the wing, whose underside is
    // at 1.04.
    for (float s : {-1.0f, 1.0f})
        addBox(v.body, {s * 0.55f, 0.98f, -1.98f}, {0.06f, 0.16f, 0.14f}, st.trim);
    // Side vents behind the front wheels.
    for (float s : {-1.0f, 1.0f})
        addBox(v.body, {s * 0.9f, 0.62f, 0.66f}, {0.04f, 0.1f, 0.34f}, st.trim);
    headLamps(v, {0.56f, 0.54f, 2.25f}, {0.38f, 0.08f, 0.06f}, st);
    tailLamps(v, {0.58f, 0.78f, -2.15f}, {0.4f, 0.08f, 0.06f}, st);
    placeWheels(v, 0.36f, 0.26f);
    v.wheelStyle.spokes = 6;
    return v;
}

VehicleShape muscle(const VehicleStyle& st) {
    CarPlan p = planFor(st);
    p.profile = {{-2.3f, 0.94f, 0.94f},
                 {-2.15f, 0.98f, 0.96f},
                 {0.4f, 0.98f, 0.96f},
                 {2.1f, 0.94f, 0.96f},
                 {2.35f, 0.86f, 0.94f}};
    p.tumble = 0.03f;
    p.cabin = {0.98f, 1.38f, -1.3f, -0.95f, -0.15f, 0.4f, 0.86f, 0.74f, false, 0.12f};
    VehicleShape v = build(p, st);
    const Color chrome = Color::hex(0xc8ccd2);
    bumper(v.body, 2.4f, 0.42f, 0.96f, chrome);
    bumper(v.body, -2.35f, 0.42f, 0.96f, chrome);
    addBox(v.body, {0, 0.72f, 2.35f}, {0.76f, 0.2f, 0.04f}, st.trim);  // grille
    // Bonnet scoop with its dark mouth, and a ducktail.
    addTaperedBox(v.body, 0, 0.96f, 1.1f, 0.85f, 1.75f, 0.95f, 1.62f, 0.62f, 0.52f, st.body);
    addBox(v.body, {0, 1.05f, 1.63f}, {0.46f, 0.07f, 0.03f}, st.trim);
    addTaperedBox(v.body, 0, 0.96f, 1.04f, -2.3f, -2.0f, -2.34f, -2.05f, 1.8f, 1.76f, st.body);
    // Twin stripes over bonnet, roof and boot.
    const Cabin& c = p.cabin;
    for (float s : {-1.0f, 1.0f}) {
        // Over the bonnet and up, along and down the scoop.
        const Vec3 path[] = {{s * 0.14f, 0.99f, 0.4f},   {s * 0.14f, 0.99f, 0.85f},
                             {s * 0.14f, 1.108f, 0.95f}, {s * 0.14f, 1.108f, 1.62f},
                             {s * 0.14f, 0.99f, 1.75f},  {s * 0.14f, 0.99f, 2.1f}};
        // Six points make five bars per stripe. Using right as `across` lays their 0.14 m width
        // flat over the bonnet and scoop.
        for (size_t i = 0; i + 1 < std::size(path); ++i)
            addBar(v.body, path[i], path[i + 1], Vec3::right(), 0.07f, 0.012f, st.trim);
        // Spans z from -1.98 to -1.30, between the ducktail and the foot of the rear window.
        addBox(v.body, {s * 0.14f, 0.99f, -1.64f}, {0.14f, 0.024f, 0.68f}, st.trim);
        addBox(v.body, {s * 0.14f, c.roof + 0.055f, (c.roofRear + c.roofFront) * 0.5f},
               {0.14f, 0.024f, c.roofFront - c.roofRear}, st.trim);
    }
    headLamps(v, {0.64f, 0.78f, 2.35f}, {0.3f, 0.14f, 0.05f}, st);
    tailLamps(v, {0.55f, 0.84f, -2.3f}, {0.6f, 0.1f, 0.06f}, st);
    placeWheels(v, 0.36f, 0.3f);
    v.wheelStyle.dish = Color::hex(0x26282c);
    v.wheelStyle.spoke = chrome;
    return v;
}

VehicleShape rally(const VehicleStyle& st) {
    CarPlan p = planFor(st);
    p.profile = {{-2.1f, 1.18f, 0.9f},
                 {-1.95f, 1.2f, 0.92f},
                 {0.7f, 1.2f, 0.92f},
                 {1.85f, 1.12f, 0.92f},
                 {2.1f, 1.04f, 0.9f}};
    p.ride = 0.46f;
    // The tyres reach 0.74, so the raised well roof leaves 0.12 above them.
    p.wellTop = 0.86f;
    p.tumble = 0.04f;
    p.cabin = {1.2f, 1.82f, -1.95f, -1.88f, 0.05f, 0.7f, 0.86f, 0.78f, true, 0.1f};
    VehicleShape v = build(p, st);
    const Color black = Color::hex(0x1d1e21), steel = Color::hex(0x8d939b);
    // Dark flares over the wells, wide enough for the tyres.
    for (float z : {kFrontAxle, kRearAxle})
        for (float s : {-1.0f, 1.0f})
            addTaperedBox(v.body, s * 0.93f, 0.8f, 0.92f, z - 0.5f, z + 0.5f, z - 0.44f, z + 0.44f,
                          0.16f, 0.12f, black);
    // Bull bar with its lamps, skid plate, mud flaps.
    for (float s : {-1.0f, 1.0f})
        addBox(v.body, {s * 0.48f, 0.78f, 2.2f}, {0.06f, 0.6f, 0.06f}, black);
    addBox(v.body, {0, 1.06f, 2.2f}, {1.1f, 0.06f, 0.06f}, black);
    addBox(v.body, {0, 0.62f, 2.2f}, {1.1f, 0.06f, 0.06f}, black);
    addBox(v.body, {0, 0.44f, 1.98f}, {1.2f, 0.06f, 0.46f}, steel);
    for (float s : {-1.0f, 1.0f})
        addBox(v.body, {s * 0.8f, 0.56f, -1.8f}, {0.3f, 0.3f, 0.02f}, black);
    bumper(v.body, -2.14f, 0.54f, 0.9f, black);
    // Roof rack: two rails and three bars.
    const Cabin& c = p.cabin;
    for (float s : {-1.0f, 1.0f})
        addBox(v.body, {s * 0.64f, c.roof + 0.14f, -0.9f}, {0.05f, 0.05f, 1.7f}, black);
    for (float z : {-1.6f, -0.9f, -0.2f})
        addBox(v.body, {0, c.roof + 0.11f, z}, {1.36f, 0.04f, 0.05f}, black);
    // The spare wheel on the tailgate.
    v.body.append(cylinder(0.34f, 0.2f, 12, black),
                  Mat4::trs({0, 1.0f, -2.2f}, Quat::angleAxis(90, Vec3::right()), Vec3::one()));
    // The hub is 0.02 longer than the tyre, so it shows on both faces. The quarter turn about X
    // lays the cylinder's axis along the car.
    v.body.append(cylinder(0.18f, 0.22f, 8, steel),
                  Mat4::trs({0, 1.0f, -2.2f}, Quat::angleAxis(90, Vec3::right()), Vec3::one()));
    headLamps(v, {0.62f, 0.98f, 2.1f}, {0.26f, 0.14f, 0.05f}, st);
    for (float x : {-0.22f, 0.22f})  // spot lamps on the bull bar
        addBox(v.lamps, {x, 1.15f, 2.2f}, {0.16f, 0.12f, 0.06f}, st.headLight);
    tailLamps(v, {0.8f, 1.0f, -2.1f}, {0.12f, 0.3f, 0.06f}, st);
    placeWheels(v, 0.37f, 0.32f);
    v.wheelStyle = {Color::hex(0x1a1a1c), Color::hex(0xe9e9e6), Color::hex(0x2a2c30), 6, 0.52f};
    // The rack's rails reach 0.165 above the roof line, so anything mounted here clears them.
    v.roofOffset.y = c.roof + 0.17f;
    return v;
}

VehicleShape wedge(const VehicleStyle& st) {
    CarPlan p = planFor(st);
    p.profile = {{-2.25f, 0.82f, 0.92f}, {-2.0f, 0.88f, 0.98f}, {-0.9f, 0.88f, 0.98f},
                 {0.9f, 0.82f, 0.98f},   {1.8f, 0.78f, 0.96f},  {2.3f, 0.48f, 0.86f}};
    p.ride = 0.18f;
    p.wellTop = 0.74f;
    p.cabin = {0.84f, 1.12f, -1.6f, -0.85f, 0.0f, 1.0f, 0.78f, 0.56f, false, 0.1f};
    VehicleShape v = build(p, st);
    // Slats over the engine, intakes ahead of the rear wheels, a diffuser.
    for (float z : {-1.75f, -1.95f}) addBox(v.body, {0, 0.885f, z}, {1.1f, 0.02f, 0.08f}, st.trim);
    for (float s : {-1.0f, 1.0f})
        addTaperedBox(v.body, s * 0.97f, 0.4f, 0.74f, -0.8f, -0.35f, -0.8f, -0.55f, 0.06f, 0.04f,
                      st.trim);
    addBox(v.body, {0, 0.28f, -2.22f}, {1.6f, 0.16f, 0.14f}, st.trim);
    addBox(v.body, {0, 0.24f, 2.2f}, {1.6f, 0.06f, 0.26f}, st.trim);  // splitter
    // The big wing: plane, end plates, struts.
    addTaperedBox(v.body, 0, 1.28f, 1.34f, -2.3f, -1.84f, -2.28f, -1.9f, 1.9f, 1.9f, st.body);
    for (float s : {-1.0f, 1.0f}) {
        addBox(v.body, {s * 0.97f, 1.24f, -2.06f}, {0.04f, 0.26f, 0.52f}, st.trim);
        addBox(v.body, {s * 0.42f, 1.08f, -2.04f}, {0.06f, 0.4f, 0.12f}, st.trim);
    }
    // Slim lamps laid along the falling nose.
    const Quat slope = Quat::angleAxis(31, Vec3::right());
    for (float s : {-1.0f, 1.0f}) {
        Vec3 at{s * 0.58f, 0.63f, 2.07f};
        v.lamps.append(box({0.36f, 0.04f, 0.18f}, st.headLight), Mat4::trs(at, slope, Vec3::one()));
        // headLamps places upright boxes only, so these tilted lamps have to record their own
        // positions.
        v.headLightOffsets.push_back(at);
    }
    tailLamps(v, {0.48f, 0.74f, -2.25f}, {0.72f, 0.06f, 0.05f}, st);
    placeWheels(v, 0.36f, 0.3f);
    v.wheelStyle.dish = Color::hex(0x1f2024);
    v.wheelStyle.spoke = Color::hex(0xd8b24a);
    v.wheelStyle.spokes = 5;
    v.wheelStyle.rimRatio = 0.7f;
    return v;
}

VehicleShape saloon(const VehicleStyle& st) {
    CarPlan p = planFor(st);
    p.profile = {{-2.3f, 0.98f, 0.88f}, {-2.1f, 1.0f, 0.92f}, {-1.55f, 1.0f, 0.92f},
                 {0.75f, 0.98f, 0.92f}, {1.9f, 0.9f, 0.92f},  {2.3f, 0.82f, 0.88f}};
    p.ride = 0.26f;
    p.cabin = {0.98f, 1.46f, -1.55f, -1.05f, 0.1f, 0.75f, 0.84f, 0.7f, true, 0.1f};
    // Doors, roof and the door range are set before build, which reads them while it lofts the
    // body.
    p.doors = p.roof = st.livery;
    p.doorsRear = -1.56f;
    p.doorsFront = 0.92f;
    VehicleShape v = build(p, st);
    bumper(v.body, 2.34f, 0.38f, 0.9f, st.trim);
    bumper(v.body, -2.34f, 0.38f, 0.9f, st.trim);
    addBox(v.body, {0, 0.64f, 2.3f}, {0.7f, 0.16f, 0.04f}, st.trim);  // grille
    // Push bar.
    for (float s : {-1.0f, 1.0f})
        addBox(v.body, {s * 0.36f, 0.54f, 2.44f}, {0.07f, 0.5f, 0.07f}, st.trim);
    addBox(v.body, {0, 0.7f, 2.44f}, {0.86f, 0.07f, 0.07f}, st.trim);
    headLamps(v, {0.6f, 0.74f, 2.3f}, {0.34f, 0.1f, 0.05f}, st);
    tailLamps(v, {0.64f, 0.86f, -2.3f}, {0.32f, 0.12f, 0.05f}, st);
    placeWheels(v, 0.36f, 0.26f);
    v.wheelStyle.dish = Color::hex(0x55595f);
    v.wheelStyle.spoke = Color::hex(0x2a2c30);
    return v;
}

}  // namespace

MeshData VehicleShape::merged() const {
    MeshData m = body;
    m.append(glass);
    m.append(lamps);
    return m;
}

VehicleShape carBody(CarShape shape, const VehicleStyle& st) {
    switch (shape) {
        case CarShape::Hatchback:
            return hatchback(st);
        case CarShape::Coupe:
            return coupe(st);
        case CarShape::Muscle:
            return muscle(st);
        case CarShape::Rally:
            return rally(st);
        case CarShape::Wedge:
            return wedge(st);
        case CarShape::Saloon:
            return saloon(st);
    }
    // Reached when `shape` holds a value outside the enumerators; the hatchback stands in.
    return hatchback(st);
}

VehicleShape carBody(float length, const VehicleStyle& st) {
    VehicleShape v = carBody(CarShape::Hatchback, st);
    // 4.2 is the length that counts as full scale, so a length of 2.1 halves everything.
    const float k = length / 4.2f;
    // The same factor on all axes keeps the proportions, so round wheels stay round and the
    // normals keep their directions.
    const Mat4 s = Mat4::scaling({k, k, k});
    for (MeshData* m : {&v.body, &v.glass, &v.lamps}) {
        MeshData scaled;
        scaled.append(*m, s);
        *m = std::move(scaled);
    }
    // Positions and sizes kept outside the meshes must be scaled too, or lamps and wheels would
    // drift off the body. A new measured field in VehicleShape would need a line here.
    for (auto* list :
         {&v.wheelOffsets, &v.brakeLightOffsets, &v.reverseLightOffsets, &v.headLightOffsets})
        for (Vec3& p : *list) p = p * k;
    v.wheelRadius *= k;
    v.wheelWidth *= k;
    v.brakeLightSize = v.brakeLightSize * k;
    v.reverseLightSize = v.reverseLightSize * k;
    v.roofOffset = v.roofOffset * k;
    return v;
}

VehicleShape motorbikeBody(const VehicleStyle& st) {
    VehicleShape v;
    MeshData& m = v.body;
    const Color steel = Color::hex(0xb9bec6), engineGrey = Color::hex(0x4a4e55);
    // Frame spine, engine and its cylinders, between the wheels.
    addTaperedBox(m, 0, 0.6f, 0.72f, -0.5f, 0.5f, -0.45f, 0.44f, 0.16f, 0.14f, st.trim);
    addBox(m, {0, 0.46f, 0.06f}, {0.3f, 0.26f, 0.42f}, engineGrey);
    addTaperedBox(m, 0, 0.56f, 0.72f, 0.08f, 0.36f, 0.14f, 0.38f, 0.34f, 0.28f, engineGrey);
    // Tank, seat, tail.
    addTaperedBox(m, 0, 0.66f, 0.9f, -0.04f, 0.48f, 0.02f, 0.4f, 0.4f, 0.3f, st.body);
    addTaperedBox(m, 0, 0.72f, 0.8f, -0.6f, -0.02f, -0.56f, -0.04f, 0.3f, 0.28f, st.trim);
    addTaperedBox(m, 0, 0.66f, 0.86f, -0.86f, -0.52f, -0.84f, -0.58f, 0.26f, 0.2f, st.body);
    // Front fork from the hub to the steering head, raked back; bars across the top.
    const float hub = 0.32f, front = 0.72f, rear = -0.72f;
    for (float s : {-1.0f, 1.0f}) {
        addBar(m, {s * 0.08f, hub, front}, {s * 0.08f, 0.98f, 0.5f}, Vec3::right(), 0.025f, 0.025f,
               steel);
        addBar(m, {s * 0.07f, hub, rear}, {s * 0.07f, 0.58f, -0.02f}, Vec3::up(), 0.035f, 0.02f,
               st.trim);
    }
    addBox(m, {0, 1.0f, 0.46f}, {0.72f, 0.035f, 0.035f}, st.trim);
    addBox(m, {0, 0.96f, 0.49f}, {0.2f, 0.06f, 0.08f}, st.trim);
    // Fairing round the head lamp, mudguards.
    addTaperedBox(m, 0, 0.76f, 1.0f, 0.46f, 0.66f, 0.42f, 0.56f, 0.32f, 0.26f, st.body);
    addTaperedBox(m, 0, 0.68f, 0.72f, front - 0.24f, front + 0.2f, front - 0.2f, front + 0.14f,
                  0.14f, 0.13f, st.body);
    addBox(m, {0, 0.7f, rear - 0.08f}, {0.16f, 0.04f, 0.28f}, st.trim);
    // Exhaust: a header under the engine to a silencer along the right side.
    addBar(m, {0.1f, 0.36f, 0.24f}, {0.17f, 0.3f, -0.18f}, Vec3::up(), 0.03f, 0.03f, steel);
    addBar(m, {0.17f, 0.3f, -0.18f}, {0.19f, 0.5f, -0.78f}, Vec3::up(), 0.055f, 0.05f, steel);
    // A small screen over the fairing.
    addTaperedBox(v.glass, 0, 0.98f, 1.1f, 0.48f, 0.6f, 0.44f, 0.5f, 0.26f, 0.22f, st.glass);
    addBox(v.lamps, {0, 0.88f, 0.665f}, {0.14f, 0.1f, 0.04f}, st.headLight);
    addBox(v.lamps, {0, 0.76f, -0.86f}, {0.14f, 0.06f, 0.04f}, st.tailLight);
    v.wheelRadius = 0.32f;
    v.wheelWidth = 0.12f;
    // Front wheel first, then rear. The hubs match the `hub` height used for the fork and swing
    // arm above.
    v.wheelOffsets = {{0, 0.32f, front}, {0, 0.32f, rear}};
    v.wheelStyle.spokes = 6;
    v.wheelStyle.rimRatio = 0.72f;
    // Follows the same rule as tailLamps: 0.012 behind the tail lamp and 0.02 larger each way. No
    // reversing lamps are added for the bike.
    v.brakeLightOffsets = {{0, 0.76f, -0.872f}};
    v.brakeLightSize = {0.16f, 0.08f, 0.06f};
    v.headLightOffsets = {{0, 0.88f, 0.69f}};
    v.roofOffset = {0, 1.1f, 0.2f};
    return v;
}

MeshData wheel(float radius, float width, int segments, const WheelStyle& style) {
    MeshData m;
    // Cylinders stand along Y; a quarter turn about Z lays them along the X axle.
    const Mat4 toX = Mat4::rotation(Quat::angleAxis(90, Vec3::forward()));
    const float rim = radius * style.rimRatio;
    m.append(cylinder(radius, width, segments, style.tyre), toX);
    // On each face the dish stands 0.01 beyond the tyre, the spokes 0.015 and the hub 0.03. The
    // steps keep the layers from sharing a plane.
    m.append(cylinder(rim, width + 0.02f, segments, style.dish), toX);
    // Spokes from the hub to the rim, standing proud of the dish on both faces.
    for (int i = 0; i < style.spokes; ++i) {
        float a = 360.0f * static_cast<float>(i) / static_cast<float>(style.spokes);
        // At 0.9 of the rim's radius and centred at half of it, a spoke runs from 0.05 to 0.95 of
        // the radius. The same rotation moves it round the hub and turns it to match.
        MeshData spoke = box({width + 0.03f, rim * 0.22f, rim * 0.9f}, style.spoke);
        m.append(spoke, Mat4::trs(Quat::angleAxis(a, Vec3::right()) * Vec3{0, 0, rim * 0.5f},
                                  Quat::angleAxis(a, Vec3::right()), Vec3::one()));
    }
    m.append(cylinder(rim * 0.28f, width + 0.06f, 8, style.spoke), toX);
    return m;
}

LightBarShape policeLightBar(float width) {
    LightBarShape bar;
    addBox(bar.base, {0, 0.04f, 0}, {width, 0.08f, 0.26f}, Color::hex(0x202226));
    // One lamp mesh about its own origin serves for both offsets. At y = 0.13 with a height of 0.1
    // its underside rests on the base at 0.08.
    addBox(bar.lamp, {}, {width * 0.42f, 0.1f, 0.22f}, Color::white());
    bar.redLampOffset = {-width * 0.25f, 0.13f, 0};
    bar.blueLampOffset = {width * 0.25f, 0.13f, 0};
    return bar;
}

// --- Track dressing --------------------------------------------------------------------------

TrackSurfaces splitTrackSurfaces(const MeshData& piece, const TrackStyle& style) {
    TrackSurfaces out;
    auto colourOf = [&](uint32_t v) {
        return piece.colors.empty() ? Color::white() : piece.colors[v];
    };
    // The sweep gives every triangle one colour, so its first corner says what it belongs to.
    auto same = [](Color a, Color b) { return a.r == b.r && a.g == b.g && a.b == b.b; };
    // Vertices shared within a part stay shared: each part maps the piece's indices to its own.
    constexpr uint32_t kNone = ~0u;
    // One table per part, indexed by the piece's vertex number. A vertex used by two parts is
    // copied once into each.
    std::array<std::vector<uint32_t>, 3> remap;
    for (auto& r : remap) r.assign(piece.vertexCount(), kNone);
    MeshData* parts[3] = {&out.road, &out.kerbs, &out.underside};
    for (size_t t = 0; t + 2 < piece.indices.size(); t += 3) {
        Color c = colourOf(piece.indices[t]);
        // Colours must match exactly, so pass the style the piece was built with. Alpha is
        // ignored. Kerbs are tested before the underside, and whatever matches neither, such as
        // the centre line, counts as road.
        bool kerb = style.kerbHeight > 0 && (same(c, style.kerbA) || same(c, style.kerbB));
        int part = kerb ? 1 : same(c, style.underside) ? 2 : 0;
        MeshData& to = *parts[part];
        uint32_t corner[3];
        for (int k = 0; k < 3; ++k) {
            uint32_t v = piece.indices[t + static_cast<size_t>(k)];
            uint32_t& mapped = remap[static_cast<size_t>(part)][v];
            // Copies a vertex on its first use within a part. Kerb vertices turn white, so the
            // stripe colours don't carry over into the kerb part.
            if (mapped == kNone)
                mapped = to.addVertex(piece.positions[v], piece.normals[v],
                                      kerb ? Color::white() : colourOf(v));
            corner[k] = mapped;
        }
        to.addTriangle(corner[0], corner[1], corner[2]);
    }
    return out;
}

MeshData sweptBar(const std::vector<TrackPose>& poses, Vec2 offset, Vec2 size, Color color) {
    MeshData m;
    // A bar needs two poses to have any length, and sweep reads the first and last frame without
    // checking.
    if (poses.size() < 2) return m;
    std::vector<Frame> frames;
    frames.reserve(poses.size());
    for (const TrackPose& p : poses)
        frames.push_back({p.position, p.rotation.right(), p.rotation.up(), p.rotation.forward()});
    // `offset` is the middle of the bar in each pose's right and up directions, so the bar follows
    // banks and loops along with the road. The sizes must be positive to keep the section
    // counter-clockwise.
    const float x0 = offset.x - size.x * 0.5f, x1 = offset.x + size.x * 0.5f;
    const float y0 = offset.y - size.y * 0.5f, y1 = offset.y + size.y * 0.5f;
    Profile bar{{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}},
                {solid(color), solid(color), solid(color), solid(color)}};
    sweep(m, frames, bar);
    return m;
}

MeshData stripedBox(Vec3 size, Color a, Color b, float stripe) {
    MeshData m;
    // Rounds to a whole number of bands and then stretches them to fit: a length of 3 with stripe
    // 0.8 gives 3.75, so 4 bands of 0.75. There is at least one band, however long the stripe.
    const int bands = std::max(1, static_cast<int>(std::lround(size.x / std::max(stripe, 0.05f))));
    const float w = size.x / static_cast<float>(bands);
    for (int i = 0; i < bands; ++i)
        addBox(m, {-size.x * 0.5f + w * (static_cast<float>(i) + 0.5f), 0, 0}, {w, size.y, size.z},
               i % 2 ? b : a);
    return m;
}

// A dome standing on y = 0 without a floor, so it is open from below. Facets are flat, as no
// vertices are shared between them.
MeshData hill(float radius, float height, int segments, int rings, Color color) {
    segments = std::max(segments, 3);
    rings = std::max(rings, 1);
    MeshData m;
    // Rings from the foot up a cosine profile; the top closes on one vertex.
    auto ringPoint = [&](int ring, int i) {
        // Runs from 0 at the foot, where the radius is full and the height zero, to 1 at the top,
        // where the radius shrinks to nothing and the height is full.
        float t = static_cast<float>(ring) / static_cast<float>(rings);
        float r = radius * std::cos(t * kPi * 0.5f);
        float y = height * std::sin(t * kPi * 0.5f);
        float a = 2 * kPi * static_cast<float>(i % segments) / static_cast<float>(segments);
        return Vec3{std::cos(a) * r, y, std::sin(a) * r};
    };
    for (int ring = 0; ring < rings; ++ring)
        for (int i = 0; i < segments; ++i) {
            Vec3 a = ringPoint(ring, i), b = ringPoint(ring, i + 1);
            Vec3 c = ringPoint(ring + 1, i + 1), d = ringPoint(ring + 1, i);
            Vec3 mid = (a + b + c + d) / 4.0f;
            Vec3 out{mid.x, mid.y + radius * 0.3f, mid.z};  // away from the hill's core
            // On the last ring c and d meet at the summit, so one triangle is enough; a quad would
            // add a second one without area.
            if (ring + 1 == rings)
                addTriangle(m, a, b, c, color, out);
            else
                addQuad(m, a, b, c, d, color, out);
        }
    return m;
}

}  // namespace engine::geometry
