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
    Vec3 n = cross(c - a, d - b).normalized();
    if (dot(n, outward) < 0) {
        std::swap(b, d);
        n = -n;
    }
    uint32_t i0 = m.addVertex(a, n, color), i1 = m.addVertex(b, n, color);
    uint32_t i2 = m.addVertex(c, n, color), i3 = m.addVertex(d, n, color);
    m.addTriangle(i0, i1, i2);
    m.addTriangle(i0, i2, i3);
}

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
    constexpr Face faces[6] = {{1, 1, 2, 4}, {1, 0, 2, 4}, {2, 1, 1, 4},
                               {2, 0, 1, 4}, {4, 1, 1, 2}, {4, 0, 1, 2}};
    for (const Face& f : faces) {
        int base = f.fixedValue ? f.fixedBit : 0;
        Vec3 a = c[base], b = c[base | f.uBit], cc = c[base | f.uBit | f.vBit],
             d = c[base | f.vBit];
        addQuad(m, a, b, cc, d, color, (a + b + cc + d) / 4.0f - centre);
    }
}

void addBox(MeshData& m, Vec3 centre, Vec3 size, Color color) {
    std::array<Vec3, 8> c;
    for (int i = 0; i < 8; ++i) {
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
        float z = (i & 4) ? (top ? zt1 : zb1) : (top ? zt0 : zb0);
        c[i] = {cx + ((i & 1) ? hw : -hw), top ? y1 : y0, z};
    }
    addHexahedron(m, c, color);
}

// --- Swept track slabs -------------------------------------------------------------------------

struct Frame {
    Vec3 pos, right, up, forward;
};

// A path sample: position, derivative along the path (any length) and a hint for "up".
struct PathPoint {
    Vec3 pos, tangent, upHint;
};

template <class PathFn>
std::vector<Frame> samplePath(PathFn&& path, int segments) {
    std::vector<Frame> frames;
    frames.reserve(segments + 1);
    for (int i = 0; i <= segments; ++i) {
        PathPoint p = path(static_cast<float>(i) / segments);
        Frame f;
        f.pos = p.pos;
        f.forward = p.tangent.normalized();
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
    std::vector<Vec2> points;
    std::vector<EdgePaint> edges;
};

void sweep(MeshData& m, const std::vector<Frame>& frames, const Profile& profile) {
    const size_t n = profile.points.size();
    auto at = [&](const Frame& f, Vec2 p) { return f.pos + f.right * p.x + f.up * p.y; };
    for (size_t k = 0; k < n; ++k) {
        Vec2 p0 = profile.points[k], p1 = profile.points[(k + 1) % n];
        Vec2 e = p1 - p0;
        float len = std::sqrt(e.x * e.x + e.y * e.y);
        if (len < 1e-6f) continue;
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
                uint32_t a = first + 2 * s, b = a + 1, c = a + 3, d = a + 2;
                m.addTriangle(a, b, c);
                m.addTriangle(a, c, d);
            }
            continue;
        }
        for (size_t s = 0; s + 1 < frames.size(); ++s) {
            const Frame& f0 = frames[s];
            const Frame& f1 = frames[s + 1];
            Color col = (s & 1) ? paint.b : paint.a;
            Vec3 na = normalAt(f0), nb = normalAt(f1);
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
        Color col = profile.edges[0].a;
        std::vector<uint32_t> idx;
        for (const Vec2& p : profile.points) idx.push_back(m.addVertex(at(f, p), normal, col));
        for (size_t k = 1; k + 1 < n; ++k) {
            if (end)
                m.addTriangle(idx[0], idx[k], idx[k + 1]);
            else
                m.addTriangle(idx[0], idx[k + 1], idx[k]);
        }
    }
}

void sweepRoad(MeshData& m, const std::vector<Frame>& frames, const TrackStyle& st) {
    const float hw = st.roadWidth * 0.5f;
    const float outer = hw + (st.kerbHeight > 0 ? st.kerbWidth : 0.0f);
    const float cl = 0.15f;
    Profile slab;
    if (st.centreLine.a > 0) {
        // Extra points across the road give per-vertex lighting somewhere to land.
        const float mid = hw * 0.5f;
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
    Profile right{{{hw, 0}, {hw + kw, 0}, {hw + kw, kh}, {hw + kw * 0.4f, kh}},
                  {hidden, kerb, kerb, kerb}};
    Profile left{{{-hw - kw, 0}, {-hw, 0}, {-hw - kw * 0.4f, kh}, {-hw - kw, kh}},
                 {hidden, kerb, kerb, kerb}};
    sweep(m, frames, right);
    sweep(m, frames, left);
}

int segmentsFor(float length, float stripe, float angleDegrees = 0) {
    int byLength = static_cast<int>(std::ceil(length / std::max(stripe, 0.25f)));
    int byAngle = static_cast<int>(std::ceil(std::fabs(angleDegrees) / 6.0f));
    return std::clamp(std::max(byLength, byAngle), 1, 512);
}

template <class PathFn>
TrackPiece buildPiece(PathFn&& path, int segments, const TrackStyle& style) {
    TrackPiece piece;
    std::vector<Frame> frames = samplePath(path, segments);
    sweepRoad(piece.mesh, frames, style);
    for (const Frame& f : frames)
        piece.path.push_back({f.pos, Quat::lookRotation(f.forward, f.up)});
    const Frame& end = frames.back();
    piece.endPosition = end.pos;
    piece.endRotation = Quat::lookRotation(end.forward, end.up);
    return piece;
}

TrackPiece arc(float radius, float angleDegrees, Turn turn, float bankDegrees,
               const TrackStyle& style) {
    const float s = turn == Turn::Right ? 1.0f : -1.0f;
    const float total = angleDegrees * kDegToRad;
    auto path = [=](float t) {
        float th = t * total;
        PathPoint p;
        p.pos = {s * (radius - radius * std::cos(th)), 0, radius * std::sin(th)};
        p.tangent = {s * std::sin(th), 0, std::cos(th)};
        // Positive roll about forward raises the right edge; lean into the turn.
        float roll = -s * bankDegrees * std::sin(kPi * t);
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

MeshData cylinder(float radius, float height, int segments, Color color, int stacks) {
    segments = std::max(segments, 3);
    stacks = std::max(stacks, 1);
    MeshData m;
    const float h = height * 0.5f;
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
        uint32_t centre = m.addVertex({0, y, 0}, n, color);
        uint32_t first = m.addVertex(dir(0) * radius + Vec3{0, y, 0}, n, color);
        uint32_t prev = first;
        for (int i = 1; i <= segments; ++i) {
            uint32_t cur =
                i == segments ? first : m.addVertex(dir(i) * radius + Vec3{0, y, 0}, n, color);
            if (side)
                m.addTriangle(centre, cur, prev);
            else
                m.addTriangle(centre, prev, cur);
            prev = cur;
        }
    }
    return m;
}

MeshData wedge(float width, float height, float length, Color color) {
    MeshData m;
    const float hw = width * 0.5f, hl = length * 0.5f;
    Vec3 bl{-hw, 0, -hl}, br{hw, 0, -hl}, fl{-hw, 0, hl}, fr{hw, 0, hl};
    Vec3 tl{-hw, height, hl}, tr{hw, height, hl};
    addQuad(m, bl, br, fr, fl, color, {0, -1, 0});
    addQuad(m, fl, fr, tr, tl, color, {0, 0, 1});
    addQuad(m, bl, br, tr, tl, color, Vec3{0, length, -height});
    addTriangle(m, bl, fl, tl, color, {-1, 0, 0});
    addTriangle(m, br, fr, tr, color, {1, 0, 0});
    return m;
}

MeshData arch(float width, float height, float thickness, float depth, int segments, Color color) {
    segments = std::max(segments, 2);
    MeshData m;
    const float ri = width * 0.5f, ro = ri + thickness, hd = depth * 0.5f;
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
        Vec3 mid = (r0 + r1).normalized();
        addQuad(m, o0 + front, o1 + front, o1 + back, o0 + back, color, mid);
        addQuad(m, i0 + front, i1 + front, i1 + back, i0 + back, color, -mid);
        addQuad(m, i0 + front, o0 + front, o1 + front, i1 + front, color, {0, 0, 1});
        addQuad(m, i0 + back, o0 + back, o1 + back, i1 + back, color, {0, 0, -1});
    }
    Vec3 rs = radial(0), re = radial(segments);
    addQuad(m, c + rs * ri + front, c + rs * ro + front, c + rs * ro + back, c + rs * ri + back,
            color, {0, -1, 0});
    addQuad(m, c + re * ri + front, c + re * ro + front, c + re * ro + back, c + re * ri + back,
            color, {0, -1, 0});
    return m;
}

MeshData torus(float radius, float tubeRadius, int segments, int sides, Color color) {
    segments = std::max(segments, 3);
    sides = std::max(sides, 3);
    MeshData m;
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

TrackPiece ramp(float length, float rise, RampShape shape, const TrackStyle& style) {
    auto path = [=](float t) {
        PathPoint p;
        if (shape == RampShape::Incline) {
            p.pos = {0, t * rise, t * length};
            p.tangent = {0, rise, length};
        } else {
            p.pos = {0, rise * (1 - std::cos(kPi * t)) * 0.5f, t * length};
            p.tangent = {0, rise * kPi * 0.5f * std::sin(kPi * t), length};
        }
        p.upHint = Vec3::up();
        return p;
    };
    float len = std::sqrt(length * length + rise * rise);
    return buildPiece(path, segmentsFor(len, style.stripeLength), style);
}

TrackPiece narrowBeam(float length, float width, const TrackStyle& style) {
    TrackStyle beam = style;
    beam.roadWidth = width;
    beam.kerbHeight = 0;
    beam.centreLine.a = 0;
    return straight(length, beam);
}

TrackPiece loop(float radius, float lateralOffset, const TrackStyle& style) {
    auto path = [=](float t) {
        float phi = 2 * kPi * t;
        PathPoint p;
        p.pos = {lateralOffset * t * t * (3 - 2 * t), radius * (1 - std::cos(phi)),
                 radius * std::sin(phi)};
        p.tangent = {lateralOffset * 6 * t * (1 - t), radius * 2 * kPi * std::sin(phi),
                     radius * 2 * kPi * std::cos(phi)};
        p.upHint = {0, std::cos(phi), -std::sin(phi)};
        return p;
    };
    int segments = std::max(36, segmentsFor(2 * kPi * radius, style.stripeLength));
    return buildPiece(path, segments, style);
}

MeshData checkpointRing(float innerRadius, float tubeRadius, Color color) {
    MeshData ring = torus(innerRadius + tubeRadius, tubeRadius, 32, 8, color);
    MeshData m;
    m.append(ring, Mat4::translation({0, innerRadius + 2 * tubeRadius, 0}));
    return m;
}

MeshData checkpointGate(float width, float height, float postSize, Color color) {
    MeshData m;
    float x = width * 0.5f + postSize * 0.5f;
    addBox(m, {-x, height * 0.5f, 0}, {postSize, height, postSize}, color);
    addBox(m, {x, height * 0.5f, 0}, {postSize, height, postSize}, color);
    addBox(m, {0, height + postSize * 0.5f, 0}, {width + 2 * postSize, postSize, postSize}, color);
    return m;
}

VehicleShape carBody(float length, const VehicleStyle& st) {
    VehicleShape v;
    MeshData& m = v.body;
    // Laid out for a 4.2 m car, then scaled. The wheels stand outside a narrow body, under
    // flared arches, so that they read clearly from the chase camera.
    addTaperedBox(m, 0, 0.28f, 0.74f, -2.0f, 2.0f, -1.95f, 1.8f, 1.6f, 1.56f, st.body);
    addTaperedBox(m, 0, 0.74f, 1.2f, -1.3f, 0.95f, -1.02f, 0.3f, 1.5f, 1.24f, st.glass);
    addBox(m, {0, 1.24f, -0.36f}, {1.28f, 0.08f, 1.38f}, st.body);
    addBox(m, {0, 0.36f, 2.04f}, {1.58f, 0.2f, 0.1f}, st.trim);
    addBox(m, {0, 0.36f, -2.04f}, {1.58f, 0.2f, 0.1f}, st.trim);
    for (float s : {-1.0f, 1.0f}) {
        addBox(m, {s * 0.86f, 0.38f, 0}, {0.14f, 0.16f, 1.7f}, st.trim);
        addBox(m, {s * 0.84f, 0.745f, 1.35f}, {0.34f, 0.07f, 0.86f}, st.body);
        addBox(m, {s * 0.84f, 0.745f, -1.35f}, {0.34f, 0.07f, 0.86f}, st.body);
        addBox(m, {s * 0.52f, 0.6f, 1.91f}, {0.34f, 0.1f, 0.04f}, st.headLight);
        addBox(m, {s * 0.55f, 0.6f, -1.97f}, {0.3f, 0.1f, 0.04f}, st.tailLight);
    }
    // Rear wing on two struts.
    addBox(m, {0, 0.98f, -1.82f}, {1.5f, 0.05f, 0.3f}, st.trim);
    addBox(m, {-0.5f, 0.85f, -1.82f}, {0.06f, 0.22f, 0.12f}, st.trim);
    addBox(m, {0.5f, 0.85f, -1.82f}, {0.06f, 0.22f, 0.12f}, st.trim);

    const float k = length / 4.2f;
    MeshData scaled;
    scaled.append(m, Mat4::scaling({k, k, k}));
    m = std::move(scaled);
    v.wheelRadius = 0.34f * k;
    v.wheelWidth = 0.26f * k;
    for (float z : {1.35f, -1.35f})
        for (float x : {-0.84f, 0.84f}) v.wheelOffsets.push_back(Vec3{x, 0.34f, z} * k);
    v.brakeLightOffsets = {Vec3{-0.55f, 0.6f, -2.02f} * k, Vec3{0.55f, 0.6f, -2.02f} * k};
    v.headLightOffsets = {Vec3{-0.52f, 0.6f, 1.96f} * k, Vec3{0.52f, 0.6f, 1.96f} * k};
    v.roofOffset = Vec3{0, 1.28f, -0.36f} * k;
    return v;
}

VehicleShape motorbikeBody(const VehicleStyle& st) {
    VehicleShape v;
    MeshData& m = v.body;
    addBox(m, {0, 0.5f, 0}, {0.22f, 0.26f, 1.0f}, st.trim);
    addTaperedBox(m, 0, 0.62f, 0.86f, 0.0f, 0.52f, 0.08f, 0.45f, 0.36f, 0.28f, st.body);
    addBox(m, {0, 0.74f, -0.27f}, {0.28f, 0.1f, 0.56f}, st.trim);
    addTaperedBox(m, 0, 0.62f, 0.84f, -0.82f, -0.52f, -0.8f, -0.56f, 0.26f, 0.2f, st.body);
    // Front fork, raked back by 24°, and the swing arm to the rear wheel.
    for (float s : {-1.0f, 1.0f}) {
        MeshData leg = box({0.05f, 0.7f, 0.05f}, st.trim);
        m.append(leg, Mat4::trs({s * 0.09f, 0.64f, 0.62f}, Quat::angleAxis(-24, Vec3::right()),
                                Vec3::one()));
        MeshData arm = box({0.04f, 0.06f, 0.62f}, st.trim);
        m.append(arm, Mat4::trs({s * 0.09f, 0.38f, -0.4f}, Quat::angleAxis(8, Vec3::right()),
                                Vec3::one()));
    }
    addBox(m, {0, 0.99f, 0.49f}, {0.72f, 0.04f, 0.04f}, st.trim);
    addTaperedBox(m, 0, 0.78f, 1.0f, 0.5f, 0.66f, 0.44f, 0.56f, 0.3f, 0.26f, st.body);
    addBox(m, {0, 0.86f, 0.67f}, {0.14f, 0.1f, 0.03f}, st.headLight);
    addBox(m, {0, 0.76f, -0.83f}, {0.14f, 0.06f, 0.03f}, st.tailLight);
    v.wheelRadius = 0.32f;
    v.wheelWidth = 0.12f;
    v.wheelOffsets = {{0, 0.32f, 0.76f}, {0, 0.32f, -0.7f}};
    v.brakeLightOffsets = {{0, 0.76f, -0.85f}};
    v.headLightOffsets = {{0, 0.86f, 0.69f}};
    v.roofOffset = {0, 1.0f, 0.2f};
    return v;
}

MeshData wheel(float radius, float width, int segments) {
    MeshData m;
    Mat4 toX = Mat4::rotation(Quat::angleAxis(90, Vec3::forward()));
    m.append(cylinder(radius, width, segments, Color::hex(0x1c1c1f)), toX);
    m.append(cylinder(radius * 0.58f, width + 0.02f, segments, Color::hex(0xb9bec6)), toX);
    return m;
}

LightBarShape policeLightBar(float width) {
    LightBarShape bar;
    addBox(bar.base, {0, 0.04f, 0}, {width, 0.08f, 0.26f}, Color::hex(0x202226));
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
    std::array<std::vector<uint32_t>, 3> remap;
    for (auto& r : remap) r.assign(piece.vertexCount(), kNone);
    MeshData* parts[3] = {&out.road, &out.kerbs, &out.underside};
    for (size_t t = 0; t + 2 < piece.indices.size(); t += 3) {
        Color c = colourOf(piece.indices[t]);
        bool kerb = style.kerbHeight > 0 && (same(c, style.kerbA) || same(c, style.kerbB));
        int part = kerb ? 1 : same(c, style.underside) ? 2 : 0;
        MeshData& to = *parts[part];
        uint32_t corner[3];
        for (int k = 0; k < 3; ++k) {
            uint32_t v = piece.indices[t + static_cast<size_t>(k)];
            uint32_t& mapped = remap[static_cast<size_t>(part)][v];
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
    if (poses.size() < 2) return m;
    std::vector<Frame> frames;
    frames.reserve(poses.size());
    for (const TrackPose& p : poses)
        frames.push_back({p.position, p.rotation.right(), p.rotation.up(), p.rotation.forward()});
    const float x0 = offset.x - size.x * 0.5f, x1 = offset.x + size.x * 0.5f;
    const float y0 = offset.y - size.y * 0.5f, y1 = offset.y + size.y * 0.5f;
    Profile bar{{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}},
                {solid(color), solid(color), solid(color), solid(color)}};
    sweep(m, frames, bar);
    return m;
}

MeshData stripedBox(Vec3 size, Color a, Color b, float stripe) {
    MeshData m;
    const int bands = std::max(1, static_cast<int>(std::lround(size.x / std::max(stripe, 0.05f))));
    const float w = size.x / static_cast<float>(bands);
    for (int i = 0; i < bands; ++i)
        addBox(m, {-size.x * 0.5f + w * (static_cast<float>(i) + 0.5f), 0, 0}, {w, size.y, size.z},
               i % 2 ? b : a);
    return m;
}

MeshData hill(float radius, float height, int segments, int rings, Color color) {
    segments = std::max(segments, 3);
    rings = std::max(rings, 1);
    MeshData m;
    // Rings from the foot up a cosine profile; the top closes on one vertex.
    auto ringPoint = [&](int ring, int i) {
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
            if (ring + 1 == rings)
                addTriangle(m, a, b, c, color, out);
            else
                addQuad(m, a, b, c, d, color, out);
        }
    return m;
}

}  // namespace engine::geometry
