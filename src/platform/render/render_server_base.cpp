/*
 * Keeps the render state in tables addressed by id and turns it into a culled, sorted frame for a
 * derived server to draw. Calls between frames change only this stored state; culling waits until
 * render() picks a camera and renderWith() runs prepareFrame(), which fills frame_ and stats_,
 * followed by drawFrame(). Lights are settled before instances, because a draw item packs
 * positions in the frame's light list. Hooks at creation and destruction let a derived server hold
 * its own data for meshes and skid strips. The null server at the end inherits all this and
 * refuses only to write pictures.
 */
#include "platform/render/render_server_base_internal.h"

#include <algorithm>
#include <cmath>

#include "platform/core/log.h"

namespace engine::render_internal {
namespace {

// Takes the longest of the three basis columns, so a bounding sphere scaled by it still holds a
// part stretched along its own axes: scale (2, 1, 3) gives 3, and a radius of 0.5 becomes 1.5.
float maxAxisScale(const Mat4& m) {
    auto len = [&](int c) {
        return std::sqrt(m.m[c][0] * m.m[c][0] + m.m[c][1] * m.m[c][1] + m.m[c][2] * m.m[c][2]);
    };
    return std::max({len(0), len(1), len(2)});
}

// Half sizes of the world box around a transformed local box.
Vec3 worldExtents(const Mat4& m, const Bounds& local) {
    Vec3 e = local.size() * 0.5f;
    auto row = [&](int r) {
        // Absolute values add up the reach of the three local axes along one world axis whatever
        // their signs. Half sizes (2, 1, 1) turned 90 degrees about Y become (1, 1, 2).
        return std::fabs(m.m[0][r]) * e.x + std::fabs(m.m[1][r]) * e.y + std::fabs(m.m[2][r]) * e.z;
    };
    return {row(0), row(1), row(2)};
}

// The nearest lights whose range reaches the item's world box, packed for the shader. A box
// test, not a sphere: a long track piece or the ground must not collect every lamp in the world.
uint32_t pickLights(const std::vector<FrameLight>& lights, Vec3 center, Vec3 extents) {
    // A fixed list kept sorted from nearest to farthest, so choosing lights for an item allocates
    // nothing.
    struct Hit {
        float d2;
        uint32_t index;
    } hits[kMaxLightsPerItem];
    int n = 0;
    for (size_t i = 0; i < lights.size(); ++i) {
        const LightDesc& l = lights[i].desc;
        Vec3 d = l.position - center;
        // Gap between the light and the box along each axis, 0 where the light lies within the
        // box's span. A light 10 along x from the centre of a box with half size 4 has a gap of 6:
        // range 5 misses it (36 >= 25), range 7 reaches it (36 < 49).
        Vec3 out{std::max(std::fabs(d.x) - extents.x, 0.0f),
                 std::max(std::fabs(d.y) - extents.y, 0.0f),
                 std::max(std::fabs(d.z) - extents.z, 0.0f)};
        float d2 = out.lengthSquared();
        if (d2 >= l.range * l.range) continue;
        // The box decides whether a light counts, but the distance to the centre decides its rank;
        // otherwise lights inside the box would all tie at 0.
        float near2 = d.lengthSquared();
        // With a full list k starts one past the last slot. The guards below then skip the write
        // outside the array, and the old last hit is overwritten by its neighbour or by the new
        // light.
        int k = n < kMaxLightsPerItem ? n++ : kMaxLightsPerItem;
        // Insertion by distance to the centre; a full list drops its farthest.
        while (k > 0 && hits[k - 1].d2 > near2) {
            if (k < kMaxLightsPerItem) hits[k] = hits[k - 1];
            --k;
        }
        // If k never moved in a full list, the light is no nearer than those kept and is dropped.
        // On equal distance the light found first stays ahead.
        if (k < kMaxLightsPerItem) hits[k] = {near2, static_cast<uint32_t>(i)};
    }
    uint32_t packed = 0;
    // One byte per light, nearest in the lowest, holding the index plus one so that a zero byte
    // means no light. Lights 2 and 0, in that order, give 3 | (1 << 8) = 259. A 32-bit value has
    // room for four such bytes.
    for (int k = 0; k < n; ++k) packed |= (hits[k].index + 1) << (8 * k);
    return packed;
}

}  // namespace

RenderServerBase::RenderServerBase(Extent viewport) : viewport_(viewport) {}

// --- Meshes ----------------------------------------------------------------------------------

MeshId RenderServerBase::createMesh(const MeshData& data) {
    // Completely empty data passes valid(), since its sizes agree and 0 is a multiple of 3, so the
    // lack of triangles needs its own test.
    if (!data.valid() || data.indices.empty()) {
        log::warn("render: mesh rejected: sizes disagree, indices out of range or no triangles");
        return {};
    }
    MeshRecord rec;
    // Bounds, centre and radius are worked out once here; prepareFrame() then culls from the
    // record without going back to the vertices.
    rec.bounds = data.bounds();
    rec.center = rec.bounds.center();
    rec.radius = rec.bounds.radius();
    rec.indexCount = static_cast<int>(data.indices.size());
    uint32_t id = meshes_.insert(rec);
    if (!id) {
        log::warn("render: too many meshes");
        return {};
    }
    // The hook gets the record in the table, not the local copy, so whatever it stores there is
    // still present when onMeshDestroyed() runs.
    onMeshCreated(*meshes_.get(id), data);
    return MeshId{id};
}

void RenderServerBase::destroyMesh(MeshId id) {
    if (MeshRecord* m = meshes_.get(id.value)) {
        // The hook must come before the erase, while the record can still be read. Instances
        // naming this mesh are left alone; prepareFrame() no longer finds it and skips them.
        onMeshDestroyed(*m);
        meshes_.erase(id.value);
    }
}

Bounds RenderServerBase::meshBounds(MeshId id) const {
    const MeshRecord* m = meshes_.get(id.value);
    return m ? m->bounds : Bounds{};
}

// --- Materials -------------------------------------------------------------------------------

MaterialId RenderServerBase::createMaterial(const MaterialDesc& desc) {
    return MaterialId{materials_.insert(desc)};
}

void RenderServerBase::updateMaterial(MaterialId id, const MaterialDesc& desc) {
    // Overwrites the entry in place, so the id stays the same. Instances hold only that id and
    // pick up the new settings in the next prepareFrame().
    if (MaterialDesc* m = materials_.get(id.value)) *m = desc;
}

void RenderServerBase::destroyMaterial(MaterialId id) {
    materials_.erase(id.value);
}

std::optional<MaterialDesc> RenderServerBase::material(MaterialId id) const {
    const MaterialDesc* m = materials_.get(id.value);
    return m ? std::optional<MaterialDesc>(*m) : std::nullopt;
}

// --- Instances -------------------------------------------------------------------------------

InstanceId RenderServerBase::createInstance(const InstanceDesc& desc) {
    // The mesh and material ids are not checked here. They are looked up anew for each frame, so
    // they may be filled in or replaced later.
    return InstanceId{instances_.insert(desc)};
}

void RenderServerBase::destroyInstance(InstanceId id) {
    instances_.erase(id.value);
}

void RenderServerBase::setInstanceTransform(InstanceId id, const Mat4& localToWorld) {
    // Stores only the matrix. The world centre, radius and box are derived from it in
    // prepareFrame(), so moving an instance several times between frames costs no extra culling
    // work.
    if (InstanceDesc* i = instances_.get(id.value)) i->transform = localToWorld;
}

void RenderServerBase::setInstanceMaterial(InstanceId id, MaterialId material) {
    if (InstanceDesc* i = instances_.get(id.value)) i->material = material;
}

void RenderServerBase::setInstanceMesh(InstanceId id, MeshId mesh) {
    if (InstanceDesc* i = instances_.get(id.value)) i->mesh = mesh;
}

void RenderServerBase::setInstanceVisible(InstanceId id, bool visible) {
    if (InstanceDesc* i = instances_.get(id.value)) i->visible = visible;
}

void RenderServerBase::setInstanceLayer(InstanceId id, int layer) {
    // Any number is stored, but prepareFrame() draws only layers 0 to 31, so a value outside that
    // range hides the instance.
    if (InstanceDesc* i = instances_.get(id.value)) i->layer = layer;
}

std::optional<InstanceDesc> RenderServerBase::instance(InstanceId id) const {
    const InstanceDesc* i = instances_.get(id.value);
    return i ? std::optional<InstanceDesc>(*i) : std::nullopt;
}

// --- Cameras ---------------------------------------------------------------------------------

CameraId RenderServerBase::createCamera(const CameraDesc& desc) {
    // The rising order number records which camera is newer, for the tie-break in activeCamera().
    return CameraId{cameras_.insert(CameraRecord{desc, ++cameraOrder_})};
}

void RenderServerBase::setCamera(CameraId id, const CameraDesc& desc) {
    // Replaces the settings but not the order number: editing a camera does not make it count as
    // newly created.
    if (CameraRecord* c = cameras_.get(id.value)) c->desc = desc;
}

void RenderServerBase::destroyCamera(CameraId id) {
    cameras_.erase(id.value);
}

std::optional<CameraDesc> RenderServerBase::camera(CameraId id) const {
    const CameraRecord* c = cameras_.get(id.value);
    return c ? std::optional<CameraDesc>(c->desc) : std::nullopt;
}

CameraId RenderServerBase::activeCamera() const {
    CameraId best;
    const CameraRecord* bestRec = nullptr;
    cameras_.forEach([&](uint32_t id, const CameraRecord& c) {
        if (!c.desc.enabled) return;
        // Cameras with depths 1, 1 and 0, created in that order, yield the second: it ties with
        // the first on depth and has the higher order. The result does not depend on the order in
        // which the table is walked.
        if (!bestRec || c.desc.depth > bestRec->desc.depth ||
            (c.desc.depth == bestRec->desc.depth && c.order > bestRec->order)) {
            bestRec = &c;
            best = CameraId{id};
        }
    });
    return best;
}

// --- Sky -------------------------------------------------------------------------------------

SkyId RenderServerBase::createSky(const SkyDesc& desc) {
    // Storing a sky does not show it; prepareFrame() uses only the one that currentSky_ names.
    return SkyId{skies_.insert(desc)};
}

void RenderServerBase::updateSky(SkyId id, const SkyDesc& desc) {
    if (SkyDesc* s = skies_.get(id.value)) *s = desc;
}

std::optional<SkyDesc> RenderServerBase::sky(SkyId id) const {
    const SkyDesc* s = skies_.get(id.value);
    return s ? std::optional<SkyDesc>(*s) : std::nullopt;
}

// --- Lights ----------------------------------------------------------------------------------

LightId RenderServerBase::createLight(const LightDesc& desc) {
    return LightId{lights_.insert(desc)};
}

void RenderServerBase::setLight(LightId id, const LightDesc& desc) {
    if (LightDesc* l = lights_.get(id.value)) *l = desc;
}

void RenderServerBase::setLightEnabled(LightId id, bool enabled) {
    if (LightDesc* l = lights_.get(id.value)) l->enabled = enabled;
}

void RenderServerBase::setLightPose(LightId id, Vec3 position, Vec3 direction) {
    if (LightDesc* l = lights_.get(id.value)) {
        // Position and direction are stored as given, and range, colour and the enabled flag keep
        // their values.
        l->position = position;
        l->direction = direction;
    }
}

void RenderServerBase::destroyLight(LightId id) {
    lights_.erase(id.value);
}

std::optional<LightDesc> RenderServerBase::light(LightId id) const {
    const LightDesc* l = lights_.get(id.value);
    return l ? std::optional<LightDesc>(*l) : std::nullopt;
}

// --- Emitters --------------------------------------------------------------------------------

EmitterId RenderServerBase::createEmitter(const EmitterDesc& desc) {
    return EmitterId{emitters_.insert(EmitterRecord{ParticleEmitter(desc)})};
}

void RenderServerBase::setEmitter(EmitterId id, const EmitterDesc& desc) {
    if (EmitterRecord* e = emitters_.get(id.value)) e->sim.setDesc(desc);
}

void RenderServerBase::setEmitterTransform(EmitterId id, Vec3 position, Quat rotation) {
    if (EmitterRecord* e = emitters_.get(id.value)) e->sim.setTransform(position, rotation);
}

void RenderServerBase::setEmitting(EmitterId id, bool emitting) {
    if (EmitterRecord* e = emitters_.get(id.value)) e->sim.setEmitting(emitting);
}

void RenderServerBase::burst(EmitterId id, int count) {
    if (EmitterRecord* e = emitters_.get(id.value)) e->sim.burst(count);
}

void RenderServerBase::clearParticles(EmitterId id) {
    if (EmitterRecord* e = emitters_.get(id.value)) e->sim.clear();
}

void RenderServerBase::destroyEmitter(EmitterId id) {
    emitters_.erase(id.value);
}

std::optional<EmitterDesc> RenderServerBase::emitter(EmitterId id) const {
    const EmitterRecord* e = emitters_.get(id.value);
    // The settings come from the simulation itself, so the result includes changes made through
    // setEmitting().
    return e ? std::optional<EmitterDesc>(e->sim.desc()) : std::nullopt;
}

int RenderServerBase::particleCount(EmitterId id) const {
    const EmitterRecord* e = emitters_.get(id.value);
    return e ? e->sim.count() : 0;
}

// --- Skid marks ------------------------------------------------------------------------------

SkidStripId RenderServerBase::createSkidStrip(const SkidStripDesc& desc) {
    uint32_t id = skids_.insert(SkidRecord{SkidStrips(desc)});
    // Looks the record up again because the insert may have failed, and because the hook needs the
    // stored record, not the temporary.
    if (SkidRecord* s = skids_.get(id)) onSkidCreated(*s);
    return SkidStripId{id};
}

int RenderServerBase::addSkidSection(SkidStripId strip, Vec3 point, Vec3 normal, float intensity,
                                     int lastIndex) {
    SkidRecord* s = skids_.get(strip.value);
    // The -1 for an unknown strip is also the value that starts a new strip, so a caller can pass
    // the result straight back as lastIndex.
    return s ? s->strips.add(point, normal, intensity, lastIndex) : -1;
}

void RenderServerBase::clearSkidStrip(SkidStripId strip) {
    if (SkidRecord* s = skids_.get(strip.value)) s->strips.clear();
}

void RenderServerBase::destroySkidStrip(SkidStripId strip) {
    if (SkidRecord* s = skids_.get(strip.value)) {
        onSkidDestroyed(*s);
        skids_.erase(strip.value);
    }
}

int RenderServerBase::skidQuadCount(SkidStripId strip) const {
    const SkidRecord* s = skids_.get(strip.value);
    return s ? s->strips.quadCount() : 0;
}

// Runs the destruction hooks for the meshes and skid strips still alive, but leaves their records
// in the tables.
void RenderServerBase::releaseGpuCopies() {
    meshes_.forEach([&](uint32_t, MeshRecord& m) { onMeshDestroyed(m); });
    skids_.forEach([&](uint32_t, SkidRecord& s) { onSkidDestroyed(s); });
}

// --- Frames ----------------------------------------------------------------------------------

void RenderServerBase::update(float dt) {
    // Only a positive step moves the clock, so the time handed to the frame never runs backwards.
    if (dt > 0) elapsed_ += dt;
    emitters_.forEach([&](uint32_t, EmitterRecord& e) { e.sim.update(dt); });
}

void RenderServerBase::setRenderScale(float scale) {
    // A NaN would pass through the clamp unchanged, hence the separate test. 0.3 becomes 0.5, 2
    // becomes 1, and NaN or infinity becomes 1.
    renderScale_ = std::isfinite(scale) ? std::clamp(scale, 0.5f, 1.0f) : 1.0f;
}

void RenderServerBase::render() {
    CameraId id = activeCamera();
    const CameraRecord* c = cameras_.get(id.value);
    if (!c) {
        // Nothing to look through: the frame holds only the background and the UI.
        Extent size = currentViewport();
        viewport_ = size;
        frame_.size = size;
        frame_.hasCamera = false;
        // frame_ is reused between frames, so the lists still point at what the previous view drew
        // and have to be emptied.
        frame_.opaque.clear();
        frame_.transparent.clear();
        frame_.emitters.clear();
        frame_.skids.clear();
        frame_.lights.clear();
        frame_.fog = fog_;
        stats_ = {};
        // With no view drawn there is no last camera to remember; renderWith() sets it again.
        lastCamera_.reset();
        drawFrame(frame_, true);
        return;
    }
    renderWith(c->desc, id);
}

void RenderServerBase::render(const CameraDesc& camera) {
    // The empty id marks a camera that is not in the table, so the frame's statistics report
    // camera 0.
    renderWith(camera, CameraId{});
}

void RenderServerBase::renderWith(const CameraDesc& camera, CameraId id) {
    Extent size = currentViewport();
    viewport_ = size;
    prepareFrame(camera, size);
    // Has to follow prepareFrame(), which resets stats_ and would wipe the camera id.
    stats_.camera = id;
    lastCamera_ = camera;
    lastCameraId_ = id;
    drawFrame(frame_, true);
}

float drawDistanceScale(GraphicsQuality quality) {
    switch (quality) {
        case GraphicsQuality::Low:
            return 0.6f;
        case GraphicsQuality::Medium:
            return 0.8f;
        case GraphicsQuality::High:
            break;
    }
    // High leaves the switch and ends here, as would a value outside the enum. At Low, a far plane
    // of 500 becomes 300.
    return 1.0f;
}

// Places a square shadow volume, seen along the sun's direction, a little ahead of the camera and
// locks its centre to whole texels.
ShadowBox fitShadowBox(Vec3 cameraPosition, Vec3 cameraForward, Vec3 sunDirection, float halfSize,
                       int mapSize, float depthRange) {
    ShadowBox box;
    box.halfSize = std::max(halfSize, 1.0f);
    // World size of one shadow texel: a half size of 50 on a 1000-texel map gives 0.1. The lower
    // limits on both inputs keep it above zero, because the snapping below divides by it.
    box.texel = 2 * box.halfSize / static_cast<float>(std::max(mapSize, 1));
    Vec3 sun = sunDirection.normalized();
    // A unit vector has a squared length of 1, so a value under 0.5 means no usable direction was
    // given; the light then falls straight down.
    if (sun.lengthSquared() < 0.5f) sun = Vec3{0, -1, 0};
    // Ahead along the level heading; looking straight down keeps the square centred.
    Vec3 heading{cameraForward.x, 0, cameraForward.z};
    heading = heading.lengthSquared() > 1e-6f ? heading.normalized() : Vec3::zero();
    // Moves the square forward, since little behind the camera is seen. With a half size of 50 the
    // focus lies 27.5 ahead; under an overhead sun, with the heading along a side of the square,
    // that covers 77.5 in front and 22.5 behind.
    Vec3 focus = cameraPosition + heading * (box.halfSize * 0.55f);
    // The sun's view: a rotation only, so the texel grid is fixed in the world and snapping the
    // centre to it keeps every shadow edge on the same texels.
    Vec3 up = std::fabs(sun.y) > 0.99f ? Vec3::forward() : Vec3::up();
    // The up vector must not run parallel to the viewing direction, or the rotation is undefined;
    // that is why a nearly vertical sun uses forward instead.
    Mat4 lightView = Mat4::view(Vec3::zero(), Quat::lookRotation(sun, up));
    Vec3 c = lightView.transformPoint(focus);
    // With a texel of 0.1, a centre at 12.34 goes to 12.3, so a moving camera shifts the box by
    // whole texels only. Depth is not snapped because it does not affect which texel a point falls
    // on.
    c.x = std::round(c.x / box.texel) * box.texel;
    c.y = std::round(c.y / box.texel) * box.texel;
    box.center = c;
    const float h = box.halfSize;
    box.viewProjection =
        Mat4::orthographic(c.x - h, c.x + h, c.y - h, c.y + h, c.z - depthRange, c.z + depthRange) *
        lightView;
    return box;
}

// Rebuilds frame_ and stats_ from the tables for one camera. Matrices and frustum come first, then
// lights, instances, emitters and skid strips, which are all selected against that camera.
void RenderServerBase::prepareFrame(const CameraDesc& camIn, Extent size) {
    FrameView& f = frame_;
    // The quality's draw distance, here so that the headless and the drawn frames cull alike.
    const float reach = drawDistanceScale(quality_);
    CameraDesc cam = camIn;
    // Scales a local copy. The stored camera keeps its full distance, so repeated frames do not
    // shrink it further.
    cam.farPlane *= reach;
    for (float& d : cam.layerCullDistances) d *= reach;
    f.hasCamera = true;
    f.camera = cam;
    f.size = size;
    f.time = static_cast<float>(elapsed_);
    // A viewport of zero height gets an aspect of 1 instead of a division by zero.
    float aspect = size.height > 0 ? static_cast<float>(size.width) / size.height : 1.0f;
    // The near plane stays above zero and the far plane beyond it, as a perspective matrix divides
    // by their difference. The field of view is clamped below because its tangent runs off towards
    // 180 degrees.
    float nearPlane = std::max(cam.nearPlane, 1e-3f);
    float farPlane = std::max(cam.farPlane, nearPlane + 1e-3f);
    f.view = Mat4::view(cam.position, cam.rotation);
    f.projection =
        Mat4::perspective(std::clamp(cam.fieldOfView, 1.0f, 179.0f), aspect, nearPlane, farPlane);
    f.viewProjection = f.projection * f.view;
    f.frustum = Frustum::fromViewProjection(f.viewProjection);
    f.sun = sun_;
    f.ambient = ambient_;
    f.fog = fog_;
    // Fog scales with the reach and is thick before the far plane, so the cut never shows.
    f.fog.end = std::min(fog_.end * reach, farPlane * 0.97f);
    // Holds the start at or below 90% of the end, so the fade keeps some width after the end was
    // pulled in. At Low with a far plane of 500 (300 scaled), fog from 450 to 600 first scales to
    // 270 and 360, then is limited to 261.9 and 291.
    f.fog.start = std::min(fog_.start * reach, f.fog.end * 0.9f);
    const SkyDesc* sky = skies_.get(currentSky_.value);
    // f.sky keeps its earlier contents when there is no sky, so hasSky must be checked before
    // reading it.
    f.hasSky = sky != nullptr;
    if (sky) f.sky = *sky;

    stats_ = {};

    // Lights: the nearest enabled ones whose reach touches the view.
    lightScratch_.clear();
    lights_.forEach([&](uint32_t, const LightDesc& l) {
        if (!l.enabled || l.range <= 0 || l.intensity <= 0) return;
        if (!f.frustum.intersectsSphere(l.position, l.range)) return;
        lightScratch_.push_back({l, distance(l.position, cam.position)});
    });
    std::sort(lightScratch_.begin(), lightScratch_.end(),
              [](const FrameLight& a, const FrameLight& b) { return a.distance < b.distance; });
    // The list is sorted nearest first, so cutting its tail drops the farthest lights.
    if (lightScratch_.size() > static_cast<size_t>(kMaxLightsPerFrame))
        lightScratch_.resize(kMaxLightsPerFrame);
    // pickLights() packs positions in this list, so its order must be final before the instances
    // are walked.
    f.lights = lightScratch_;
    stats_.lightsUsed = static_cast<int>(f.lights.size());

    f.opaque.clear();
    f.transparent.clear();
    instances_.forEach([&](uint32_t, const InstanceDesc& inst) {
        // The layer range is checked before the shift below, because shifting a 32-bit value by a
        // negative count or by 32 and more is undefined.
        if (!inst.visible || inst.layer < 0 || inst.layer > 31) return;
        if (!(cam.layerMask & (1u << inst.layer))) return;
        const MeshRecord* mesh = meshes_.get(inst.mesh.value);
        const MaterialDesc* mat = materials_.get(inst.material.value);
        if (!mesh || !mat) return;
        // Counted only once mesh and material are found. From here an instance ends up in exactly
        // one of three counts: culled by distance, culled by frustum, or drawn.
        ++stats_.instancesConsidered;
        const Mat4& m = inst.transform;
        Vec3 center = m.transformPoint(mesh->center);
        float radius = mesh->radius * maxAxisScale(m);
        float dist = distance(center, cam.position);
        // Measured to the centre, not the nearest edge. This test comes first, so an instance that
        // fails both is counted under distance alone.
        if (!withinLayerDistance(cam.layerCullDistances, inst.layer, dist)) {
            ++stats_.culledByDistance;
            return;
        }
        if (!f.frustum.intersectsSphere(center, radius)) {
            ++stats_.culledByFrustum;
            return;
        }
        // The item points into the tables instead of copying, so it must not be used after its
        // mesh, material or instance is removed; the next prepareFrame() builds the lists afresh.
        DrawItem item;
        item.mesh = mesh;
        item.material = mat;
        item.materialSlot = SlotMap<MaterialDesc>::slotOf(inst.material.value);
        item.meshSlot = SlotMap<MeshRecord>::slotOf(inst.mesh.value);
        item.transform = &inst.transform;
        item.distance = dist;
        item.radius = radius;
        if (!f.lights.empty())
            item.lights = pickLights(f.lights, center, worldExtents(m, mesh->bounds));
        (mat->transparent ? f.transparent : f.opaque).push_back(item);
    });
    // Puts items with the same material and mesh side by side, which orderRunsNearToFar() relies
    // on to find its runs; within a run the nearest comes first.
    std::sort(f.opaque.begin(), f.opaque.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.materialSlot != b.materialSlot) return a.materialSlot < b.materialSlot;
        if (a.meshSlot != b.meshSlot) return a.meshSlot < b.meshSlot;
        return a.distance < b.distance;
    });
    orderRunsNearToFar(f.opaque);
    // Blending needs what lies behind to be drawn already, so transparent items go strictly from
    // far to near and are not grouped by mesh.
    std::sort(f.transparent.begin(), f.transparent.end(),
              [](const DrawItem& a, const DrawItem& b) { return a.distance > b.distance; });
    stats_.instancesDrawn = static_cast<int>(f.opaque.size() + f.transparent.size());
    for (const auto* list : {&f.opaque, &f.transparent})
        for (const DrawItem& d : *list) stats_.trianglesDrawn += d.mesh->indexCount / 3;

    f.emitters.clear();
    emitters_.forEach([&](uint32_t, const EmitterRecord& e) {
        // Asking for the box brings it up to date if particles have changed; the sort below then
        // reuses the cached box.
        const Bounds& b = e.sim.worldBounds();
        int layer = e.sim.desc().layer;
        if (e.sim.count() == 0 || b.empty() || layer < 0 || layer > 31) return;
        if (!(cam.layerMask & (1u << layer))) return;
        if (!withinLayerDistance(cam.layerCullDistances, layer, distance(b.center(), cam.position)))
            return;
        if (!f.frustum.intersectsSphere(b.center(), b.radius())) return;
        f.emitters.push_back(&e);
        stats_.particlesDrawn += e.sim.count();
    });
    // Orders whole emitters from far to near by box centre; particles of two overlapping emitters
    // are not interleaved.
    std::sort(f.emitters.begin(), f.emitters.end(),
              [&](const EmitterRecord* a, const EmitterRecord* b) {
                  return distance(a->sim.worldBounds().center(), cam.position) >
                         distance(b->sim.worldBounds().center(), cam.position);
              });

    f.skids.clear();
    skids_.forEach([&](uint32_t, SkidRecord& s) {
        int layer = s.strips.desc().layer;
        // A strip whose sections join nothing has no quads and is left out. Strips are chosen by
        // layer only, with no distance or frustum test.
        if (layer >= 0 && layer <= 31 && (cam.layerMask & (1u << layer)) &&
            s.strips.quadCount() > 0)
            f.skids.push_back(&s);
    });
}

void RenderServerBase::orderRunsNearToFar(std::vector<DrawItem>& items) {
    // Early depth rejection is what makes overdraw cheap for a software rasteriser, so near
    // things should be drawn first; batching wants equal meshes together. Keep the batches and
    // order them by the nearest "far extent" (distance + radius) among their items.
    runScratch_.clear();
    for (size_t i = 0; i < items.size();) {
        size_t j = i;
        float key = 1e30f;
        // j starts at i, so the first pass matches itself: a run holds at least one item and the
        // outer loop moves on.
        while (j < items.size() && items[j].mesh == items[i].mesh &&
               items[j].material == items[i].material) {
            // Adding the radius sends large surfaces back. Ground at distance 5 with radius 500
            // gets key 505 and is drawn after a run holding a prop at 10 with radius 2, whose key
            // is at most 12.
            key = std::min(key, items[j].distance + items[j].radius);
            ++j;
        }
        runScratch_.push_back({key, i, j - i});
        i = j;
    }
    std::sort(runScratch_.begin(), runScratch_.end(),
              [](const RunKey& a, const RunKey& b) { return a.key < b.key; });
    sortScratch_.clear();
    for (const RunKey& r : runScratch_)
        sortScratch_.insert(sortScratch_.end(), items.begin() + static_cast<long>(r.first),
                            items.begin() + static_cast<long>(r.first + r.count));
    // Swapping avoids copying the items back and leaves the old storage in sortScratch_ for the
    // next call to reuse.
    items.swap(sortScratch_);
}

// --- The null server -------------------------------------------------------------------------

namespace {

// Runs the full base behaviour, statistics included, and overrides only capture().
class NullRenderServer final : public RenderServerBase {
  public:
    using RenderServerBase::RenderServerBase;

    Status capture(const std::string& path, int /*sizeFactor*/) override {
        log::warn("render: no screenshot in a headless run: " + path + " not written");
        // Returns an error rather than quiet success, so a caller does not go looking for a
        // picture that was never written.
        return Error{"the headless renderer draws no pictures"};
    }
};

}  // namespace
}  // namespace engine::render_internal

namespace engine {

std::unique_ptr<RenderServer> createNullRenderServer(Extent viewport) {
    return std::make_unique<render_internal::NullRenderServer>(viewport);
}

}  // namespace engine
