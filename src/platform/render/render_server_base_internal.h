// The state and the CPU half of a frame (camera choice, culling, light choice, sorting) that the
// null and the OpenGL render servers share. Internal: no promise to other modules.
#pragma once

#include <vector>

#include "platform/render/particles_internal.h"
#include "platform/render/render_server.h"
#include "platform/render/skid_strip_internal.h"
#include "platform/render/slot_map_internal.h"

namespace engine::render_internal {

struct MeshRecord {
    Bounds bounds;
    Vec3 center;
    float radius = 0;
    int indexCount = 0;
    // Filled by the OpenGL server; 0 elsewhere.
    uint32_t vertexArray = 0, vertexBuffer = 0, indexBuffer = 0;
};

struct EmitterRecord {
    ParticleEmitter sim;
};

struct SkidRecord {
    SkidStrips strips;
    // OpenGL server only: the buffer, its vertex array and a CPU copy of its vertices.
    uint32_t vertexBuffer = 0;
    uint32_t vertexArray = 0;
    std::vector<unsigned char> shadow;
};

struct CameraRecord {
    CameraDesc desc;
    uint64_t order = 0;  // creation order, breaks depth ties
};

struct DrawItem {
    const MeshRecord* mesh = nullptr;
    const MaterialDesc* material = nullptr;
    uint32_t materialSlot = 0, meshSlot = 0;
    const Mat4* transform = nullptr;
    /// Up to kMaxLightsPerItem lights reaching this item, nearest first: byte k holds
    /// (index into FrameView::lights) + 1, 0 ends the list.
    uint32_t lights = 0;
    float distance = 0;  ///< camera to bounds centre, metres
    float radius = 0;    ///< of the world bounding sphere
};

/// Lights one drawn item takes.
inline constexpr int kMaxLightsPerItem = 4;

struct FrameLight {
    LightDesc desc;
    float distance = 0;
};

/// How far a quality lets the camera see: its far plane, layer distances and fog scale by this.
float drawDistanceScale(GraphicsQuality quality);

/// The square of ground, seen from the sun, that a shadow map covers.
struct ShadowBox {
    Mat4 viewProjection;  ///< world to the map's clip space (-1 to 1 on every axis)
    Vec3 center;          ///< in the sun's view space, snapped to whole texels
    float halfSize = 0;   ///< metres from the centre to an edge of the square
    float texel = 0;      ///< metres one map texel covers
};

/// Fits a shadow map of `mapSize`² texels over a square `halfSize` metres from its centre to
/// an edge, placed ahead of the camera along its level heading so that the camera sits inside
/// it with room behind. The centre moves in whole texels, so the shadows' edges do not crawl as
/// the camera moves. `depthRange` metres toward and away from the sun are covered.
ShadowBox fitShadowBox(Vec3 cameraPosition, Vec3 cameraForward, Vec3 sunDirection, float halfSize,
                       int mapSize, float depthRange = 150.0f);

/// Everything the drawing half needs for one view.
struct FrameView {
    bool hasCamera = false;  ///< false: no enabled camera, only the background and the UI
    CameraDesc camera;
    Extent size;
    Mat4 view, projection, viewProjection;
    Frustum frustum;
    std::vector<DrawItem> opaque;                ///< by material, then mesh, then near to far
    std::vector<DrawItem> transparent;           ///< far to near
    std::vector<FrameLight> lights;              ///< at most kMaxLightsPerFrame, nearest first
    std::vector<const EmitterRecord*> emitters;  ///< in view, far to near
    std::vector<SkidRecord*> skids;
    SunDesc sun;
    Color ambient;
    FogDesc fog;
    bool hasSky = false;
    SkyDesc sky;
    float time = 0;  ///< seconds of game time the server has been updated for (clouds drift)
};

class RenderServerBase : public RenderServer {
  public:
    explicit RenderServerBase(Extent viewport);
    ~RenderServerBase() override = default;

    MeshId createMesh(const MeshData& data) override;
    void destroyMesh(MeshId id) override;
    Bounds meshBounds(MeshId id) const override;

    MaterialId createMaterial(const MaterialDesc& desc) override;
    void updateMaterial(MaterialId id, const MaterialDesc& desc) override;
    void destroyMaterial(MaterialId id) override;
    std::optional<MaterialDesc> material(MaterialId id) const override;

    InstanceId createInstance(const InstanceDesc& desc) override;
    void destroyInstance(InstanceId id) override;
    void setInstanceTransform(InstanceId id, const Mat4& localToWorld) override;
    void setInstanceMaterial(InstanceId id, MaterialId material) override;
    void setInstanceMesh(InstanceId id, MeshId mesh) override;
    void setInstanceVisible(InstanceId id, bool visible) override;
    void setInstanceLayer(InstanceId id, int layer) override;
    std::optional<InstanceDesc> instance(InstanceId id) const override;

    CameraId createCamera(const CameraDesc& desc) override;
    void setCamera(CameraId id, const CameraDesc& desc) override;
    void destroyCamera(CameraId id) override;
    std::optional<CameraDesc> camera(CameraId id) const override;
    CameraId activeCamera() const override;

    void setSun(const SunDesc& sun) override { sun_ = sun; }
    SunDesc sun() const override { return sun_; }
    void setAmbient(Color color) override { ambient_ = color; }
    Color ambient() const override { return ambient_; }
    SkyId createSky(const SkyDesc& desc) override;
    void updateSky(SkyId id, const SkyDesc& desc) override;
    void setSky(SkyId id) override { currentSky_ = id; }
    SkyId currentSky() const override { return currentSky_; }
    std::optional<SkyDesc> sky(SkyId id) const override;
    void setFog(const FogDesc& fog) override { fog_ = fog; }
    FogDesc fog() const override { return fog_; }

    LightId createLight(const LightDesc& desc) override;
    void setLight(LightId id, const LightDesc& desc) override;
    void setLightEnabled(LightId id, bool enabled) override;
    void setLightPose(LightId id, Vec3 position, Vec3 direction) override;
    void destroyLight(LightId id) override;
    std::optional<LightDesc> light(LightId id) const override;

    EmitterId createEmitter(const EmitterDesc& desc) override;
    void setEmitter(EmitterId id, const EmitterDesc& desc) override;
    void setEmitterTransform(EmitterId id, Vec3 position, Quat rotation) override;
    void setEmitting(EmitterId id, bool emitting) override;
    void burst(EmitterId id, int count) override;
    void clearParticles(EmitterId id) override;
    void destroyEmitter(EmitterId id) override;
    std::optional<EmitterDesc> emitter(EmitterId id) const override;
    int particleCount(EmitterId id) const override;

    SkidStripId createSkidStrip(const SkidStripDesc& desc) override;
    int addSkidSection(SkidStripId strip, Vec3 point, Vec3 normal, float intensity,
                       int lastIndex) override;
    void clearSkidStrip(SkidStripId strip) override;
    void destroySkidStrip(SkidStripId strip) override;
    int skidQuadCount(SkidStripId strip) const override;

    void update(float dt) override;
    void render() override;
    void render(const CameraDesc& camera) override;
    void setUiCallback(std::function<void()> callback) override { ui_ = std::move(callback); }
    RenderStats lastFrameStats() const override { return stats_; }
    Extent viewportSize() const override { return viewport_; }
    void setRenderScale(float scale) override;
    float renderScale() const override { return renderScale_; }
    void setQuality(GraphicsQuality quality) override { quality_ = quality; }
    GraphicsQuality quality() const override { return quality_; }

  protected:
    // Hooks for a server that keeps GPU copies. Called after the record exists / before it goes.
    virtual void onMeshCreated(MeshRecord&, const MeshData&) {}
    virtual void onMeshDestroyed(MeshRecord&) {}
    virtual void onSkidCreated(SkidRecord&) {}
    virtual void onSkidDestroyed(SkidRecord&) {}
    /// The size to draw at; the OpenGL server asks its window every frame.
    virtual Extent currentViewport() { return viewport_; }
    /// Draws a prepared view. The null server draws nothing.
    virtual void drawFrame(FrameView& /*frame*/, bool /*withUi*/) {}

    /// Culls and sorts everything for `camera` at `size` into `frame_`.
    void prepareFrame(const CameraDesc& camera, Extent size);
    /// Runs the destroy hooks for every mesh and strip; for a server tearing down its GPU copies.
    void releaseGpuCopies();

    FrameView frame_;
    RenderStats stats_;
    std::optional<CameraDesc> lastCamera_;
    CameraId lastCameraId_;
    Extent viewport_;
    float renderScale_ = 1;
    GraphicsQuality quality_ = GraphicsQuality::High;
    std::function<void()> ui_;
    double elapsed_ = 0;  ///< seconds of update() so far

  private:
    void renderWith(const CameraDesc& camera, CameraId id);
    void orderRunsNearToFar(std::vector<DrawItem>& items);

    SlotMap<MeshRecord> meshes_;
    SlotMap<MaterialDesc> materials_;
    SlotMap<InstanceDesc> instances_;
    SlotMap<CameraRecord> cameras_;
    SlotMap<LightDesc> lights_;
    SlotMap<SkyDesc> skies_;
    SlotMap<EmitterRecord> emitters_;
    SlotMap<SkidRecord> skids_;
    uint64_t cameraOrder_ = 0;
    SunDesc sun_;
    Color ambient_ = Color(0.45f, 0.47f, 0.52f, 1);
    SkyId currentSky_;
    FogDesc fog_;
    std::vector<FrameLight> lightScratch_;
    struct RunKey {
        float key;
        size_t first, count;
    };
    std::vector<RunKey> runScratch_;
    std::vector<DrawItem> sortScratch_;
};

}  // namespace engine::render_internal
