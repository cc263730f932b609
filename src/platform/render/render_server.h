// The render server: everything the game shows, addressed by small ids.
//
// Two implementations are chosen once at start-up: the OpenGL one (gl_render_server.h) and the
// null one below, which keeps exactly the same state, simulates particles and culls, but draws
// nothing. Game code talks only to this interface and never asks which one it has.
//
// Unknown or destroyed ids are ignored by setters and answered with empty values by getters, so
// a component torn down in any order is safe. All calls come from the main thread.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/result.h"
#include "platform/render/mesh_data.h"
#include "platform/render/render_types.h"

namespace engine {

class RenderServer {
  public:
    virtual ~RenderServer() = default;

    // --- Meshes --------------------------------------------------------------------------------
    /// Returns 0 (and logs) for invalid data; see MeshData::valid().
    virtual MeshId createMesh(const MeshData& data) = 0;
    virtual void destroyMesh(MeshId id) = 0;
    /// Local bounds; empty for an unknown id.
    virtual Bounds meshBounds(MeshId id) const = 0;

    // --- Materials -----------------------------------------------------------------------------
    virtual MaterialId createMaterial(const MaterialDesc& desc) = 0;
    /// Every instance using the material changes with it.
    virtual void updateMaterial(MaterialId id, const MaterialDesc& desc) = 0;
    virtual void destroyMaterial(MaterialId id) = 0;
    virtual std::optional<MaterialDesc> material(MaterialId id) const = 0;

    // --- Instances: a mesh drawn with a material at a place ------------------------------------
    /// An instance whose mesh or material is 0 or gone is kept but not drawn.
    virtual InstanceId createInstance(const InstanceDesc& desc) = 0;
    virtual void destroyInstance(InstanceId id) = 0;
    virtual void setInstanceTransform(InstanceId id, const Mat4& localToWorld) = 0;
    virtual void setInstanceMaterial(InstanceId id, MaterialId material) = 0;
    virtual void setInstanceMesh(InstanceId id, MeshId mesh) = 0;
    virtual void setInstanceVisible(InstanceId id, bool visible) = 0;
    virtual void setInstanceLayer(InstanceId id, int layer) = 0;
    virtual std::optional<InstanceDesc> instance(InstanceId id) const = 0;

    // --- Cameras -------------------------------------------------------------------------------
    virtual CameraId createCamera(const CameraDesc& desc) = 0;
    virtual void setCamera(CameraId id, const CameraDesc& desc) = 0;
    virtual void destroyCamera(CameraId id) = 0;
    virtual std::optional<CameraDesc> camera(CameraId id) const = 0;
    /// The enabled camera with the highest depth (on a tie, the one created last); 0 if none.
    virtual CameraId activeCamera() const = 0;

    // --- Environment ---------------------------------------------------------------------------
    virtual void setSun(const SunDesc& sun) = 0;
    virtual SunDesc sun() const = 0;
    /// Colour of the light that reaches every surface regardless of direction.
    virtual void setAmbient(Color color) = 0;
    virtual Color ambient() const = 0;
    /// Sky "materials": create as many as needed and switch with setSky().
    virtual SkyId createSky(const SkyDesc& desc) = 0;
    virtual void updateSky(SkyId id, const SkyDesc& desc) = 0;
    /// 0 clears to the fog colour instead of drawing a sky.
    virtual void setSky(SkyId id) = 0;
    virtual SkyId currentSky() const = 0;
    virtual std::optional<SkyDesc> sky(SkyId id) const = 0;
    virtual void setFog(const FogDesc& fog) = 0;
    virtual FogDesc fog() const = 0;

    // --- Point and spot lights -----------------------------------------------------------------
    /// At most kMaxLightsPerFrame enabled lights are used per frame: the nearest to the camera
    /// among those whose range reaches into the view. Each drawn thing takes the four of them
    /// nearest to it whose range reaches its bounds. Lighting is worked out at the vertices
    /// (cheap for a software rasteriser), so a light's pool on a big flat face is only as fine as
    /// that face's vertex spacing; the track pieces are built with enough vertices for it.
    static constexpr int kMaxLightsPerFrame = 8;
    virtual LightId createLight(const LightDesc& desc) = 0;
    virtual void setLight(LightId id, const LightDesc& desc) = 0;
    virtual void setLightEnabled(LightId id, bool enabled) = 0;
    /// Moves a light each frame without touching its other settings.
    virtual void setLightPose(LightId id, Vec3 position, Vec3 direction) = 0;
    virtual void destroyLight(LightId id) = 0;
    virtual std::optional<LightDesc> light(LightId id) const = 0;

    // --- Particle emitters ---------------------------------------------------------------------
    virtual EmitterId createEmitter(const EmitterDesc& desc) = 0;
    /// Changes settings; living particles keep their motion.
    virtual void setEmitter(EmitterId id, const EmitterDesc& desc) = 0;
    virtual void setEmitterTransform(EmitterId id, Vec3 position, Quat rotation) = 0;
    /// Emission on or off; living particles play out their lives either way.
    virtual void setEmitting(EmitterId id, bool emitting) = 0;
    /// Emits `count` particles at once, whether or not emission is on.
    virtual void burst(EmitterId id, int count) = 0;
    virtual void clearParticles(EmitterId id) = 0;
    virtual void destroyEmitter(EmitterId id) = 0;
    virtual std::optional<EmitterDesc> emitter(EmitterId id) const = 0;
    virtual int particleCount(EmitterId id) const = 0;

    // --- Skid marks ----------------------------------------------------------------------------
    virtual SkidStripId createSkidStrip(const SkidStripDesc& desc) = 0;
    /// Adds a section at `point` (world) on a surface with `normal`; `intensity` 0 to 1 (clamped)
    /// scales its darkness. `lastIndex` is the section this one continues, or -1 to start a new
    /// strip. Returns the new section's index, to be passed back on the next call; -1 for an
    /// unknown strip. Indices wrap: the oldest section is reused when the strip set is full.
    virtual int addSkidSection(SkidStripId strip, Vec3 point, Vec3 normal, float intensity,
                               int lastIndex) = 0;
    virtual void clearSkidStrip(SkidStripId strip) = 0;
    virtual void destroySkidStrip(SkidStripId strip) = 0;
    /// Sections that join a previous one (and so draw a quad).
    virtual int skidQuadCount(SkidStripId strip) const = 0;

    // --- Frames --------------------------------------------------------------------------------
    /// Advances particles by `dt` seconds of game time.
    virtual void update(float dt) = 0;
    /// Draws the active camera's view, then the UI overlay. Does not swap buffers.
    virtual void render() = 0;
    /// Draws the view of `camera` (not a registered one), then the UI overlay.
    virtual void render(const CameraDesc& camera) = 0;
    /// Called inside each render() after the 3D pass, between the UI library's frame begin and
    /// end, so the UI drawer can draw there. The null server never calls it.
    virtual void setUiCallback(std::function<void()> callback) = 0;
    /// Draws the last rendered view again, off screen at `sizeFactor` × the window's size, and
    /// writes it to `path` as PNG. Falls back to a smaller factor when the graphics driver
    /// cannot hold the picture; fails with a message when nothing could be written.
    virtual Status capture(const std::string& path, int sizeFactor = 1) = 0;
    virtual RenderStats lastFrameStats() const = 0;
    /// Size of the picture drawn, in pixels.
    virtual Extent viewportSize() const = 0;
    /// Fraction (0.5..1, clamped) of the viewport's width and height the 3D view is drawn at on
    /// screen before it is stretched over it; the UI and captures are drawn at full size.
    virtual void setRenderScale(float scale) = 0;
    virtual float renderScale() const = 0;
    /// Shadows, texture sizes and draw distance; the null server only keeps the value.
    virtual void setQuality(GraphicsQuality quality) = 0;
    virtual GraphicsQuality quality() const = 0;
};

/// The headless server. `viewport` stands in for the window when projecting and culling.
std::unique_ptr<RenderServer> createNullRenderServer(Extent viewport = {1280, 720});

}  // namespace engine
