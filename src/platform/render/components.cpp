/*
 * Keeps the render server's copies of meshes, materials, lights and other drawn things in step
 * with the scene objects that own them. Showing a component creates its server item, and hiding it
 * destroys that item. In between, the frame's sync pass pushes the current pose of the listed
 * components, then advances the server. Ids are stored beside the install generation they were
 * made under, so an id left from a replaced server is not used but made afresh. Calls that alter
 * the picture raise a shared flag, which the sync pass latches for its callers to read.
 */
#include "platform/render/components.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/program_reset.h"

namespace engine {

namespace {

struct GraphicsState {
    std::unique_ptr<RenderServer> nullServer;
    RenderServer* installed = nullptr;
    // Starts at 1 while holders of ids start at 0, so something that has never made an id cannot
    // match the current install.
    uint64_t generation = 1;
    std::vector<MeshRenderer*> renderers;
    std::vector<Camera*> cameras;
    std::vector<Light*> lights;
    std::vector<ParticleSystem*> emitters;
    // Something drawn moved, appeared, vanished or changed its look since the last sync; and
    // whether the last sync found so.
    bool changing = true;
    bool changed = true;
};

GraphicsState& gs() {
    // Never destroyed: shared materials and meshes may be released during static destruction.
    static GraphicsState* s = new GraphicsState;
    return *s;
}

// Adding an item already listed does nothing, so one component is not synced twice in a pass.
template <class T>
void enlist(std::vector<T*>& list, T* item) {
    if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}

template <class T>
void delist(std::vector<T*>& list, T* item) {
    auto it = std::find(list.begin(), list.end(), item);
    if (it != list.end()) {
        *it = list.back();
        list.pop_back();
    }
}

// The flag stays up until the next Graphics::sync() latches it, so a change made between two syncs
// shows in the result of the second.
void markChanged() {
    gs().changing = true;
}

/// Matrices further apart than this (a tenth of a millimetre, or as little of a turn) are a move;
/// closer ones are a body settling.
bool moved(const Mat4& a, const Mat4& b) {
    // Callers replace their stored matrix only when this returns true, so slow drift adds up: at
    // 0.00004 per sync, the third sync differs by 0.00012 and counts as a move.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (std::abs(a.m[r][c] - b.m[r][c]) > 1e-4f) return true;
    return false;
}

bool moved(Vec3 a, Vec3 b) {
    return std::abs(a.x - b.x) > 1e-4f || std::abs(a.y - b.y) > 1e-4f ||
           std::abs(a.z - b.z) > 1e-4f;
}

/// Whether ids made at `generation` belong to the server installed now.
bool ownsIds(uint64_t generation) {
    return generation == gs().generation;
}

}  // namespace

// ---- Graphics ----

RenderServer& Graphics::server() {
    GraphicsState& s = gs();
    if (s.installed) return *s.installed;
    // The null server is built on first need and kept until the next install, so callers get a
    // usable server without testing for one.
    if (!s.nullServer) s.nullServer = createNullRenderServer();
    return *s.nullServer;
}

void Graphics::install(RenderServer* server) {
    GraphicsState& s = gs();
    s.installed = server;
    s.nullServer.reset();
    // Raised before the defaults are sent, so anything that asks for an id from here on makes it
    // in the new server. Installing the same server again also counts as a new generation.
    ++s.generation;
    RenderSettings::resetToDefaults();
}

uint64_t Graphics::generation() {
    return gs().generation;
}

void Graphics::sync(float dt) {
    GraphicsState& s = gs();
    for (MeshRenderer* r : s.renderers) r->sync();
    for (Camera* c : s.cameras) c->sync();
    for (Light* l : s.lights) l->sync();
    for (ParticleSystem* p : s.emitters) {
        p->sync();
        // Living particles move even when their emitter stands still, so they keep the picture
        // changing after emission has stopped, until the count reaches 0.
        if (p->isEmitting() || p->particleCount() > 0) s.changing = true;
    }
    // Runs after the emitters have been placed, so this step's particles start from the current
    // positions.
    server().update(dt);
    // Latched last, so it covers what the sync calls above found as well as changes marked since
    // the previous sync.
    s.changed = s.changing;
    s.changing = false;
}

bool Graphics::pictureChanged() {
    return gs().changed;
}

// ---- shared resources ----

struct Material::Data {
    MaterialDesc desc;
    std::string name;
    // Mutable because the const id() creates the server material on first use.
    mutable MaterialId id;
    mutable uint64_t generation = 0;
    ~Data() {
        // The generation test matters because another server may have given the same id value to a
        // different material. A material that was never used has no id and nothing to destroy.
        if (id && ownsIds(generation)) Graphics::server().destroyMaterial(id);
    }
};

// Makes no server call: the material reaches the server when id() is first asked for.
Material Material::create(const MaterialDesc& desc, std::string name) {
    Material m;
    auto data = std::make_shared<Data>();
    data->desc = desc;
    data->name = std::move(name);
    m.d_ = std::move(data);
    return m;
}

const MaterialDesc& Material::desc() const {
    // An empty handle returns a reference to this static, which stays valid after the call.
    static const MaterialDesc none;
    return d_ ? d_->desc : none;
}

const std::string& Material::name() const {
    static const std::string none;
    return d_ ? d_->name : none;
}

void Material::setDesc(const MaterialDesc& desc) {
    if (!d_) return;
    markChanged();
    d_->desc = desc;
    // If the material has no id in this server yet, nothing is sent; id() will create it from the
    // new description.
    if (d_->id && ownsIds(d_->generation)) Graphics::server().updateMaterial(d_->id, desc);
}

void Material::setColor(Color c) {
    // Works on a copy so the other properties survive the change. On an empty handle the copy is a
    // default description, and setDesc() drops it.
    MaterialDesc d = desc();
    d.color = c;
    setDesc(d);
}

void Material::setEmission(Color c) {
    MaterialDesc d = desc();
    d.emission = c;
    setDesc(d);
}

MaterialId Material::id() const {
    if (!d_) return {};
    // Covers both first use and a replaced server. The old id is overwritten without a destroy
    // call, since it means nothing to the server installed now.
    if (!d_->id || !ownsIds(d_->generation)) {
        d_->id = Graphics::server().createMaterial(d_->desc);
        d_->generation = Graphics::generation();
    }
    return d_->id;
}

struct Mesh::Data {
    MeshData data;
    std::string name;
    mutable MeshId id;
    mutable uint64_t generation = 0;
    ~Data() {
        if (id && ownsIds(generation)) Graphics::server().destroyMesh(id);
    }
};

// The triangles are moved in and have no setter, so every copy of the handle sees the same fixed
// data. They stay in memory after upload, which lets id() rebuild the mesh in another server.
Mesh Mesh::create(MeshData data, std::string name) {
    Mesh m;
    m.d_ = std::make_shared<Data>();
    m.d_->data = std::move(data);
    m.d_->name = std::move(name);
    return m;
}

const MeshData& Mesh::data() const {
    static const MeshData none;
    return d_ ? d_->data : none;
}

const std::string& Mesh::name() const {
    static const std::string none;
    return d_ ? d_->name : none;
}

MeshId Mesh::id() const {
    if (!d_) return {};
    if (!d_->id || !ownsIds(d_->generation)) {
        d_->id = Graphics::server().createMesh(d_->data);
        d_->generation = Graphics::generation();
    }
    return d_->id;
}

// Follows the same scheme as materials: the description is kept here, and the id is made on demand
// for the current server.
struct SkyMaterial::Data {
    SkyDesc desc;
    std::string name;
    mutable SkyId id;
    mutable uint64_t generation = 0;
};

SkyMaterial SkyMaterial::create(const SkyDesc& desc, std::string name) {
    SkyMaterial m;
    m.d_ = std::make_shared<Data>();
    m.d_->desc = desc;
    m.d_->name = std::move(name);
    return m;
}

const SkyDesc& SkyMaterial::desc() const {
    static const SkyDesc none;
    return d_ ? d_->desc : none;
}

const std::string& SkyMaterial::name() const {
    static const std::string none;
    return d_ ? d_->name : none;
}

SkyId SkyMaterial::id() const {
    if (!d_) return {};
    if (!d_->id || !ownsIds(d_->generation)) {
        d_->id = Graphics::server().createSky(d_->desc);
        d_->generation = Graphics::generation();
    }
    return d_->id;
}

// ---- RenderSettings ----

namespace {
// The values last set, kept on this side so the getters can answer without asking the server.
struct SceneLook {
    SkyMaterial sky;
    Color ambient = Color(0.42f, 0.45f, 0.5f);
    FogDesc fog;
    SunDesc sun;
};
// Built on first use, so it is ready even when static initialisation in another source file gets
// here first.
SceneLook& look() {
    static SceneLook l;
    return l;
}
}  // namespace

void RenderSettings::setSkybox(const SkyMaterial& sky) {
    markChanged();
    look().sky = sky;
    // Asking for the id creates the sky in the current server if needed. An empty handle gives an
    // empty id, the same value resetToDefaults() sends.
    Graphics::server().setSky(sky.id());
}
SkyMaterial RenderSettings::skybox() {
    return look().sky;
}
void RenderSettings::setAmbientLight(Color c) {
    markChanged();
    look().ambient = c;
    Graphics::server().setAmbient(c);
}
Color RenderSettings::ambientLight() {
    return look().ambient;
}
void RenderSettings::setFog(const FogDesc& fog) {
    markChanged();
    look().fog = fog;
    Graphics::server().setFog(fog);
}
FogDesc RenderSettings::fog() {
    return look().fog;
}
void RenderSettings::setSun(const SunDesc& sun) {
    markChanged();
    look().sun = sun;
    Graphics::server().setSun(sun);
}
SunDesc RenderSettings::sun() {
    return look().sun;
}

void RenderSettings::resetToDefaults() {
    // Replaced before the server calls, because the values sent below are read back from it.
    look() = SceneLook{};
    RenderServer& s = Graphics::server();
    s.setSky(SkyId{});
    s.setAmbient(look().ambient);
    s.setFog(look().fog);
    s.setSun(look().sun);
}

Status ScreenCapture::capture(const std::string& path, int sizeFactor) {
    Status s = Graphics::server().capture(path, sizeFactor);
    if (s)
        log::info("Screenshot saved: " + path);
    else
        log::warn("Screenshot failed: " + s.error());
    return s;
}

// ---- MeshRenderer ----

void MeshRenderer::onShow() {
    markChanged();
    InstanceDesc d;
    // These calls may create the mesh and material in the server. An empty handle passes an empty
    // id.
    d.mesh = mesh.id();
    d.material = material.id();
    d.transform = transform().localToWorld();
    d.layer = gameObject().layer();
    instance_ = Graphics::server().createInstance(d);
    generation_ = Graphics::generation();
    enlist(gs().renderers, this);
}

void MeshRenderer::onHide() {
    markChanged();
    delist(gs().renderers, this);
    // After an install the old instance id is simply dropped, which is what lets sync() call this
    // function to start over.
    if (instance_ && ownsIds(generation_)) Graphics::server().destroyInstance(instance_);
    instance_ = {};
}

void MeshRenderer::setMaterial(const Material& m) {
    markChanged();
    material = m;
    // While hidden, only the field changes; onShow() picks it up when it creates the instance.
    if (instance_ && ownsIds(generation_))
        Graphics::server().setInstanceMaterial(instance_, m.id());
}

void MeshRenderer::sync() {
    // The server was replaced while this was shown. onShow() already sends the current transform
    // and layer, so nothing is left to do this time.
    if (!ownsIds(generation_)) {
        onHide();
        onShow();
        return;
    }
    RenderServer& s = Graphics::server();
    const Mat4 now = transform().localToWorld();
    if (moved(now, synced_) || gameObject().layer() != syncedLayer_) {
        markChanged();
        synced_ = now;
        syncedLayer_ = gameObject().layer();
    }
    // Sent even when the move was too small to count, so the drawn pose does not lag behind the
    // object. The threshold only decides whether the picture is reported as changed.
    s.setInstanceTransform(instance_, now);
    s.setInstanceLayer(instance_, syncedLayer_);
}

// ---- Camera ----

namespace {
CameraDesc describe(const Camera& c, Transform& t) {
    CameraDesc d;
    d.position = t.position();
    d.rotation = t.rotation();
    d.fieldOfView = c.fieldOfView;
    d.nearPlane = c.nearClipPlane;
    d.farPlane = c.farClipPlane;
    d.layerCullDistances = c.layerCullDistances;
    d.layerMask = c.cullingMask;
    d.depth = c.depth;
    return d;
}
}  // namespace

void Camera::onShow() {
    markChanged();
    id_ = Graphics::server().createCamera(describe(*this, transform()));
    generation_ = Graphics::generation();
    enlist(gs().cameras, this);
}

void Camera::onHide() {
    markChanged();
    delist(gs().cameras, this);
    if (id_ && ownsIds(generation_)) Graphics::server().destroyCamera(id_);
    id_ = {};
}

void Camera::sync() {
    if (!ownsIds(generation_)) {
        onHide();
        onShow();
        return;
    }
    const CameraDesc d = describe(*this, transform());
    // Position and rotation use the tolerance, but field of view and depth are compared exactly,
    // so a zoom from 60 to 60.01 degrees counts. The full description is sent below either way.
    if (moved(d.position, synced_.position) ||
        moved(Vec3{d.rotation.x, d.rotation.y, d.rotation.z},
              Vec3{synced_.rotation.x, synced_.rotation.y, synced_.rotation.z}) ||
        d.fieldOfView != synced_.fieldOfView || d.depth != synced_.depth) {
        markChanged();
        synced_ = d;
    }
    Graphics::server().setCamera(id_, d);
}

Camera* Camera::current() {
    Camera* best = nullptr;
    for (Camera* c : gs().cameras)
        if (!best || c->depth >= best->depth) best = c;
    return best;
}

// ---- Light ----

namespace {
LightDesc describe(const Light& l, Transform& t) {
    LightDesc d;
    d.type = l.type;
    d.position = t.position();
    // The direction is the object's forward axis, so turning the object aims a spot light.
    d.direction = t.forward();
    d.color = l.color;
    d.intensity = l.intensity;
    d.range = l.range;
    d.spotAngle = l.spotAngle;
    return d;
}
}  // namespace

void Light::onShow() {
    markChanged();
    id_ = Graphics::server().createLight(describe(*this, transform()));
    generation_ = Graphics::generation();
    enlist(gs().lights, this);
}

void Light::onHide() {
    markChanged();
    delist(gs().lights, this);
    if (id_ && ownsIds(generation_)) Graphics::server().destroyLight(id_);
    id_ = {};
}

void Light::sync() {
    if (!ownsIds(generation_)) {
        onHide();
        onShow();
        return;
    }
    const LightDesc d = describe(*this, transform());
    // The stored values move only when a difference counts, so small steps in position accumulate
    // until they pass the tolerance. Intensity is compared exactly, so a flickering light keeps
    // the picture changing.
    if (moved(d.position, syncedPosition_) || d.intensity != syncedIntensity_) {
        markChanged();
        syncedPosition_ = d.position;
        syncedIntensity_ = d.intensity;
    }
    Graphics::server().setLight(id_, d);
}

// ---- ParticleSystem ----

void ParticleSystem::onShow() {
    markChanged();
    RenderServer& s = Graphics::server();
    id_ = s.createEmitter(settings);
    generation_ = Graphics::generation();
    // The emitter is created from its settings alone, so its place is sent at once instead of
    // waiting for the next sync.
    s.setEmitterTransform(id_, transform().position(), transform().rotation());
    enlist(gs().emitters, this);
}

void ParticleSystem::onHide() {
    markChanged();
    delist(gs().emitters, this);
    if (id_ && ownsIds(generation_)) Graphics::server().destroyEmitter(id_);
    id_ = {};
}

void ParticleSystem::sync() {
    if (!ownsIds(generation_)) {
        onHide();
        onShow();
        return;
    }
    Graphics::server().setEmitterTransform(id_, transform().position(), transform().rotation());
}

void ParticleSystem::setEmission(bool emitting) {
    // Stored even while hidden, so the next onShow() creates the emitter in the chosen state.
    settings.emitting = emitting;
    if (id_ && ownsIds(generation_)) Graphics::server().setEmitting(id_, emitting);
}

void ParticleSystem::burst(int count) {
    // Unlike the emission switch, a burst is not remembered: while hidden the call has no effect.
    if (id_ && ownsIds(generation_)) Graphics::server().burst(id_, count);
}

void ParticleSystem::clear() {
    if (id_ && ownsIds(generation_)) Graphics::server().clearParticles(id_);
}

int ParticleSystem::particleCount() const {
    // Gives 0 while hidden or after a server change, so Graphics::sync() sees no living particles
    // from an emitter the current server does not have.
    return id_ && ownsIds(generation_) ? Graphics::server().particleCount(id_) : 0;
}

// ---- SkidMarks ----

void SkidMarks::onShow() {
    markChanged();
    id_ = Graphics::server().createSkidStrip(settings);
    generation_ = Graphics::generation();
}

void SkidMarks::onHide() {
    markChanged();
    if (id_ && ownsIds(generation_)) Graphics::server().destroySkidStrip(id_);
    id_ = {};
}

int SkidMarks::addSkidMark(Vec3 point, Vec3 normal, float intensity, int lastIndex) {
    markChanged();
    // The value -1 also means "start a new strip" when passed as lastIndex, so a caller that feeds
    // the result back in begins a fresh strip once marks can be added again.
    if (!id_ || !ownsIds(generation_)) return -1;
    return Graphics::server().addSkidSection(id_, point, normal, intensity, lastIndex);
}

namespace {
// The constant exists for its initialiser, which registers the reset function during static
// initialisation.
const bool kReset =
    ProgramReset::add("RenderSettings", {}, &RenderSettings::resetToDefaults, ResetStage::Services);
}  // namespace

}  // namespace engine
