/*
 * Turns a road mesh and the points along its centre line into visible scene objects.
 * TrackMaterials::make supplies the materials that the other functions share. drawRoad splits the
 * surface by material, while dressRoad walks the points and gathers rails, lamps and banners into
 * one set of meshes per stretch of road, creating objects only at the end so that hundreds of
 * small boxes become a few renderers. finishArch stands alone and leaves placing the arch to its
 * caller.
 */
#include "scenes/track_dressing.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/core/scene.h"

using namespace engine;
namespace geo = engine::geometry;

namespace scenes {

TrackMaterials TrackMaterials::make() {
    using T = SurfaceTexture;
    TrackMaterials m;
    m.road = Material::create({.texture = T::Asphalt, .textureScale = 8}, "road");
    m.kerb = Material::create({.texture = T::Kerb, .textureScale = 2}, "kerb");
    m.underside = Material::create({.texture = T::Concrete, .textureScale = 6}, "road underside");
    m.concrete = Material::create(
        {.color = Color::hex(0xc9c4ba), .texture = T::Concrete, .textureScale = 8}, "support");
    m.metal = Material::create(
        {.color = Color::hex(0xb9c0c8), .texture = T::Metal, .textureScale = 3}, "rail");
    // Unlit and without a shadow, so the heads look bright in any light.
    m.lamp = Material::create({.color = Color::hex(0xfff1c9),
                               .emission = Color::hex(0xffe3a0),
                               .unlit = true,
                               .castsShadow = false},
                              "lamp");
    // Sets no colour of its own: each banner's tint is given to its box mesh, which lets all
    // banners share one material.
    m.banner = Material::create(
        {.emission = Color::hex(0x202020), .texture = T::Banner, .textureScale = 4}, "banner");
    m.gate = Material::create({.texture = T::Gate, .textureScale = 3}, "gate");
    return m;
}

GameObject& drawRoad(Scene& scene, GameObject* parent, const std::string& name,
                     const MeshData& mesh, const geo::TrackStyle& style,
                     const TrackMaterials& materials) {
    geo::TrackSurfaces parts = geo::splitTrackSurfaces(mesh, style);
    GameObject& road = scene.createObject(name, parent);
    // An empty part gets no renderer, though its object is still created. The road surface itself
    // goes on the returned object, with kerbs and underside as children.
    auto draw = [&](GameObject& o, MeshData data, const Material& material) {
        if (data.triangleCount() == 0) return;
        auto& r = o.addComponent<MeshRenderer>();
        r.mesh = Mesh::create(std::move(data), o.name());
        r.material = material;
    };
    draw(road, std::move(parts.road), materials.road);
    draw(scene.createObject("Kerbs", &road), std::move(parts.kerbs), materials.kerb);
    draw(scene.createObject("Underside", &road), std::move(parts.underside), materials.underside);
    return road;
}

namespace {

/// The pose at `d` metres along `points` (clamped), between the two points around it.
RoadPoint poseAt(const std::vector<RoadPoint>& points, float d) {
    // Needs at least one point, sorted by distance. With points at 0, 5 and 10 and d = 7, the
    // search finds 10, the pair is 5 and 10, and t is 0.4. Before the first or past the last point
    // the end point is returned unchanged, with its own distance.
    auto it = std::lower_bound(points.begin(), points.end(), d,
                               [](const RoadPoint& p, float v) { return p.distance < v; });
    if (it == points.begin()) return points.front();
    if (it == points.end()) return points.back();
    const RoadPoint& b = *it;
    const RoadPoint& a = *(it - 1);
    float span = b.distance - a.distance;
    // Two points at the same distance would otherwise divide by zero.
    float t = span > 1e-6f ? (d - a.distance) / span : 0;
    // What cannot be blended, such as the railed flag, comes from the nearer point.
    RoadPoint p = t < 0.5f ? a : b;
    p.position = lerp(a.position, b.position, t);
    p.rotation = slerp(a.rotation, b.rotation, t);
    p.distance = d;
    return p;
}

// Offsets are in the road's own axes, x across, y up and z along, so dressing leans with a banked
// or sloping road.
Mat4 frameAt(const RoadPoint& p, Vec3 local) {
    return Mat4::trs(p.position + p.rotation * local, p.rotation, Vec3::one());
}

/// One chunk's meshes while they are gathered.
struct Chunk {
    MeshData metal, lamps, banners;
};

}  // namespace

// The points must be in order of distance. The chunk length and both spacings must be above zero:
// the first is a divisor, and the others are the loops' only step forward.
void dressRoad(Scene& scene, GameObject& parent, const std::vector<RoadPoint>& points,
               const DressingOptions& options, const TrackMaterials& materials) {
    if (points.size() < 2) return;
    std::map<int, Chunk> chunks;
    auto chunkOf = [&](float d) -> Chunk& {
        // With chunks of 100 m, d = 250 falls in chunk 2, whose objects are later numbered 3.
        return chunks[static_cast<int>(std::floor(d / options.chunkLength))];
    };
    const float rail = options.railOffset;
    const MeshData post = geo::box({0.14f, 0.8f, 0.14f});

    // Rails: each railed run, cut at chunk edges, thinned to about a point per 4 m on straights
    // while curves keep every point.
    std::vector<geo::TrackPose> run;
    int runChunk = -1;
    int posts = 0;
    auto flush = [&] {
        // A single point has no length to sweep a bar along, so such a run is dropped.
        if (run.size() >= 2) {
            Chunk& c = chunks[runChunk];
            for (float side : {-1.0f, 1.0f})
                c.metal.append(geo::sweptBar(run, {side * rail, 0.62f}, {0.1f, 0.34f}));
        }
        run.clear();
    };
    Vec3 lastForward;
    float lastKept = -1e9f;
    for (size_t i = 0; i < points.size(); ++i) {
        const RoadPoint& p = points[i];
        int chunk = static_cast<int>(std::floor(p.distance / options.chunkLength));
        if (!p.railed) {
            flush();
            continue;
        }
        // Must come before runChunk changes, because flush files the bars under the old chunk. The
        // same point then opens the new run, which leaves no gap in the rail.
        if (chunk != runChunk && !run.empty()) {
            run.push_back({p.position, p.rotation});  // the runs meet at the chunk's edge
            flush();
        }
        runChunk = chunk;
        bool last = i + 1 == points.size() || !points[i + 1].railed;
        Vec3 f = p.rotation.forward();
        // Compared with the last kept point, not the previous one, so a gentle bend adds up until
        // it counts as a turn.
        bool turned = !run.empty() && dot(f, lastForward) < 0.9975f;  // about 4 degrees
        // With a point every metre on a straight, those at 0, 4 and 8 are kept. The first and last
        // of a railed stretch always stay, so the rail reaches its full length.
        if (!run.empty() && !last && !turned && p.distance - lastKept < 3.5f) continue;
        run.push_back({p.position, p.rotation});
        lastForward = f;
        lastKept = p.distance;
        // Posts at every other kept point, under both rails.
        if (posts++ % 2 == 0)
            for (float side : {-1.0f, 1.0f})
                chunks[chunk].metal.append(post, frameAt(p, {side * (rail + 0.08f), 0.4f, 0}));
    }
    // A road that is railed to its end never meets the unrailed case, so its last run is still
    // waiting here.
    flush();

    auto railedAt = [&](float d) { return poseAt(points, d).railed; };
    const float end = points.back().distance;

    // Lamps: a post outside the rail, an arm over the road's edge and a lit head under it.
    const MeshData lampPost = geo::box({0.2f, 7, 0.2f});
    const MeshData arm = geo::box({2.2f, 0.16f, 0.16f});
    const MeshData head = geo::box({0.9f, 0.22f, 0.45f});
    int lampSide = 0;
    // Starts half a spacing in: with 40 m, lamps stand at 20, 60, 100. A spot without rails is
    // skipped before the side changes, so the lamps that are built keep alternating.
    for (float d = options.lampSpacing * 0.5f; d < end; d += options.lampSpacing) {
        if (!railedAt(d)) continue;
        RoadPoint p = poseAt(points, d);
        float s = lampSide++ % 2 ? 1.0f : -1.0f;
        // The post stands 0.5 outside the rail. Multiplying by s points the arm inwards on either
        // side, and the head ends up 1.4 inside the rail.
        float x = s * (rail + 0.5f);
        Chunk& c = chunkOf(d);
        c.metal.append(lampPost, frameAt(p, {x, 3.5f, 0}));
        c.metal.append(arm, frameAt(p, {x - s * 1.0f, 7.0f, 0}));
        c.lamps.append(head, frameAt(p, {x - s * 1.9f, 6.85f, 0}));
    }

    // Banners: a striped panel on two posts just outside the rail.
    const Color tints[] = {Color::hex(0xffc21a), Color::hex(0x2bb4ff), Color::hex(0xff4f7a),
                           Color::hex(0x7be04a)};
    int banner = 0;
    const MeshData bannerPost = geo::box({0.12f, 2.3f, 0.12f});
    // A banner is one flat 7 m panel set by the pose at its middle, so it stays straight on a
    // bend. The tint advances only for banners actually built.
    auto addBanner = [&](float d, float side) {
        if (d < 0 || d > end || !railedAt(d)) return;
        RoadPoint p = poseAt(points, d);
        float x = side * (rail + 0.35f);
        Chunk& c = chunkOf(d);
        c.banners.append(geo::box({0.12f, 1.5f, 7}, tints[banner++ % 4]), frameAt(p, {x, 1.5f, 0}));
        for (float z : {-3.3f, 3.3f}) c.metal.append(bannerPost, frameAt(p, {x, 1.15f, z}));
    };
    int bannerSide = 0;
    // Here the side changes at every step, even where addBanner builds nothing, unlike with the
    // lamps.
    for (float d = options.bannerSpacing * 0.5f; d < end; d += options.bannerSpacing)
        addBanner(d, bannerSide++ % 2 ? -1.0f : 1.0f);
    for (float d : options.bannersAt) {
        addBanner(d, -1);
        addBanner(d, 1);
    }

    // Runs last because the meshes are moved out of the chunks.
    for (auto& [index, c] : chunks) {
        std::string n = std::to_string(index + 1);
        auto draw = [&](const char* name, MeshData& data, const Material& material) {
            if (data.triangleCount() == 0) return;
            GameObject& o = scene.createObject(name + n, &parent);
            auto& r = o.addComponent<MeshRenderer>();
            r.mesh = Mesh::create(std::move(data), o.name());
            r.material = material;
        };
        draw("Rails", c.metal, materials.metal);
        draw("Lamps", c.lamps, materials.lamp);
        draw("Banners", c.banners, materials.banner);
    }
}

GameObject& finishArch(Scene& scene, GameObject* parent, float clearWidth, float height,
                       const TrackMaterials& materials) {
    const float post = 0.8f, beam = 1.8f;
    // Puts the posts' inner faces exactly at the clear width: for 12, the centres are at 6.4 and
    // the posts cover 6.0 to 6.8.
    const float x = clearWidth * 0.5f + post * 0.5f;
    MeshData posts;
    for (float side : {-1.0f, 1.0f})
        posts.append(geo::box({post, height + beam, post}),
                     Mat4::translation({side * x, (height + beam) * 0.5f, 0}));
    GameObject& arch = scene.createObject("FinishArch", parent);
    auto& r = arch.addComponent<MeshRenderer>();
    r.mesh = Mesh::create(std::move(posts), "finish arch");
    r.material = materials.metal;
    // A separate object because the beam has its own material. Its underside is at `height`, so
    // that much stays free below, and it reaches 0.3 past each post.
    GameObject& top = scene.createObject("FinishArchBeam", &arch);
    top.transform().setLocalPosition({0, height + beam * 0.5f, 0});
    auto& b = top.addComponent<MeshRenderer>();
    b.mesh = Mesh::create(geo::box({clearWidth + 2 * post + 0.6f, beam, 0.6f}), "finish beam");
    b.material = materials.gate;
    return arch;
}

}  // namespace scenes
