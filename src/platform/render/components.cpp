#include "platform/render/components.h"

#include <algorithm>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/program_reset.h"

namespace engine {

namespace {

struct GraphicsState {
    std::unique_ptr<RenderServer> nullServer;
    RenderServer* installed = nullptr;
    uint64_t generation = 1;
    std::vector<MeshRenderer*> renderers;
    std::vector<Camera*> cameras;
    std::vector<Light*> lights;
    std::vector<ParticleSystem*> emitters;
};

GraphicsState& gs() {
    // Never destroyed: shared materials and meshes may be released during static destruction.
    static GraphicsState* s = new GraphicsState;
    return *s;
}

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

/// Whether ids made at `generation` belong to the server installed now.
bool ownsIds(uint64_t generation) {
    return generation == gs().generation;
}

}  // namespace

// ---- Graphics ----

RenderServer& Graphics::server() {
    GraphicsState& s = gs();
    if (s.installed) return *s.installed;
    if (!s.nullServer) s.nullServer = createNullRenderServer();
    return *s.nullServer;
}

void Graphics::install(RenderServer* server) {
    GraphicsState& s = gs();
    s.installed = server;
    s.nullServer.reset();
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
    for (ParticleSystem* p : s.emitters) p->sync();
    server().update(dt);
}

// ---- shared resources ----

struct Material::Data {
    MaterialDesc desc;
    std::string name;
    mutable MaterialId id;
    mutable uint64_t generation = 0;
    ~Data() {
        if (id && ownsIds(generation)) Graphics::server().destroyMaterial(id);
    }
};

Material Material::create(const MaterialDesc& desc, std::string name) {
    Material m;
    auto data = std::make_shared<Data>();
    data->desc = desc;
    data->name = std::move(name);
    m.d_ = std::move(data);
    return m;
}

const MaterialDesc& Material::desc() const {
    static const MaterialDesc none;
    return d_ ? d_->desc : none;
}

const std::string& Material::name() const {
    static const std::string none;
    return d_ ? d_->name : none;
}

void Material::setDesc(const MaterialDesc& desc) {
    if (!d_) return;
    d_->desc = desc;
    if (d_->id && ownsIds(d_->generation)) Graphics::server().updateMaterial(d_->id, desc);
}

void Material::setColor(Color c) {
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
struct SceneLook {
    SkyMaterial sky;
    Color ambient = Color(0.42f, 0.45f, 0.5f);
    FogDesc fog;
    SunDesc sun;
};
SceneLook& look() {
    static SceneLook l;
    return l;
}
}  // namespace

void RenderSettings::setSkybox(const SkyMaterial& sky) {
    look().sky = sky;
    Graphics::server().setSky(sky.id());
}
SkyMaterial RenderSettings::skybox() {
    return look().sky;
}
void RenderSettings::setAmbientLight(Color c) {
    look().ambient = c;
    Graphics::server().setAmbient(c);
}
Color RenderSettings::ambientLight() {
    return look().ambient;
}
void RenderSettings::setFog(const FogDesc& fog) {
    look().fog = fog;
    Graphics::server().setFog(fog);
}
FogDesc RenderSettings::fog() {
    return look().fog;
}
void RenderSettings::setSun(const SunDesc& sun) {
    look().sun = sun;
    Graphics::server().setSun(sun);
}
SunDesc RenderSettings::sun() {
    return look().sun;
}

void RenderSettings::resetToDefaults() {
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
    InstanceDesc d;
    d.mesh = mesh.id();
    d.material = material.id();
    d.transform = transform().localToWorld();
    d.layer = gameObject().layer();
    instance_ = Graphics::server().createInstance(d);
    generation_ = Graphics::generation();
    enlist(gs().renderers, this);
}

void MeshRenderer::onHide() {
    delist(gs().renderers, this);
    if (instance_ && ownsIds(generation_)) Graphics::server().destroyInstance(instance_);
    instance_ = {};
}

void MeshRenderer::setMaterial(const Material& m) {
    material = m;
    if (instance_ && ownsIds(generation_))
        Graphics::server().setInstanceMaterial(instance_, m.id());
}

void MeshRenderer::sync() {
    if (!ownsIds(generation_)) {
        onHide();
        onShow();
        return;
    }
    RenderServer& s = Graphics::server();
    s.setInstanceTransform(instance_, transform().localToWorld());
    s.setInstanceLayer(instance_, gameObject().layer());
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
    id_ = Graphics::server().createCamera(describe(*this, transform()));
    generation_ = Graphics::generation();
    enlist(gs().cameras, this);
}

void Camera::onHide() {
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
    Graphics::server().setCamera(id_, describe(*this, transform()));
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
    d.direction = t.forward();
    d.color = l.color;
    d.intensity = l.intensity;
    d.range = l.range;
    d.spotAngle = l.spotAngle;
    return d;
}
}  // namespace

void Light::onShow() {
    id_ = Graphics::server().createLight(describe(*this, transform()));
    generation_ = Graphics::generation();
    enlist(gs().lights, this);
}

void Light::onHide() {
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
    Graphics::server().setLight(id_, describe(*this, transform()));
}

// ---- ParticleSystem ----

void ParticleSystem::onShow() {
    RenderServer& s = Graphics::server();
    id_ = s.createEmitter(settings);
    generation_ = Graphics::generation();
    s.setEmitterTransform(id_, transform().position(), transform().rotation());
    enlist(gs().emitters, this);
}

void ParticleSystem::onHide() {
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
    settings.emitting = emitting;
    if (id_ && ownsIds(generation_)) Graphics::server().setEmitting(id_, emitting);
}

void ParticleSystem::burst(int count) {
    if (id_ && ownsIds(generation_)) Graphics::server().burst(id_, count);
}

void ParticleSystem::clear() {
    if (id_ && ownsIds(generation_)) Graphics::server().clearParticles(id_);
}

int ParticleSystem::particleCount() const {
    return id_ && ownsIds(generation_) ? Graphics::server().particleCount(id_) : 0;
}

// ---- SkidMarks ----

void SkidMarks::onShow() {
    id_ = Graphics::server().createSkidStrip(settings);
    generation_ = Graphics::generation();
}

void SkidMarks::onHide() {
    if (id_ && ownsIds(generation_)) Graphics::server().destroySkidStrip(id_);
    id_ = {};
}

int SkidMarks::addSkidMark(Vec3 point, Vec3 normal, float intensity, int lastIndex) {
    if (!id_ || !ownsIds(generation_)) return -1;
    return Graphics::server().addSkidSection(id_, point, normal, intensity, lastIndex);
}

namespace {
const bool kReset =
    ProgramReset::add("RenderSettings", {}, &RenderSettings::resetToDefaults, ResetStage::Services);
}  // namespace

}  // namespace engine
