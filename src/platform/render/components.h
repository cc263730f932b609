// What objects show: components over the render server, and the shared resources they use.
//
// The render server is process-wide (Graphics::server()): the null one until a window installs
// the OpenGL one. Components create their server things when shown and remove them when hidden,
// so a hidden object costs nothing to draw; Graphics::sync() moves the shown ones with their
// objects once per frame, in the frame's render step.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "platform/core/object.h"
#include "platform/core/result.h"
#include "platform/core/scene.h"
#include "platform/render/mesh_data.h"
#include "platform/render/render_server.h"
#include "platform/render/render_types.h"

namespace engine {

class Graphics {
  public:
    /// The installed server; a null server when none is installed.
    static RenderServer& server();
    /// Installs `server` (not owned); nullptr goes back to the null server. Things made in the
    /// old server are made again in the new one when next used.
    static void install(RenderServer* server);
    /// Changes with every install, so resources can tell whose ids they hold.
    static uint64_t generation();
    /// Moves every shown renderer, camera, light and emitter to its object's place; advances
    /// particles by `dt` seconds of game time. Called by the frame's render step.
    static void sync(float dt);
    /// Whether the last sync found anything drawn moved, shown, hidden or changed in look (or
    /// particles alive, or the scene's light or sky changed): a still picture need not be
    /// drawn again at the full rate.
    static bool pictureChanged();
};

/// A look shared by renderers: colour, emission, unlit, transparent. Copies share one material;
/// changing it changes every renderer that uses it.
class Material {
  public:
    Material() = default;
    static Material create(const MaterialDesc& desc, std::string name = {});
    static Material color(Color c, std::string name = {}) {
        return create({.color = c}, std::move(name));
    }
    explicit operator bool() const { return d_ != nullptr; }
    bool operator==(const Material& o) const { return d_ == o.d_; }
    const MaterialDesc& desc() const;
    const std::string& name() const;
    void setDesc(const MaterialDesc& desc);
    void setColor(Color c);
    void setEmission(Color c);
    /// The material in the current server (made on first use); 0 for none.
    MaterialId id() const;

  private:
    struct Data;
    std::shared_ptr<Data> d_;
};

/// Triangles shared by renderers (and handed to colliders).
class Mesh {
  public:
    Mesh() = default;
    static Mesh create(MeshData data, std::string name = {});
    explicit operator bool() const { return d_ != nullptr; }
    bool operator==(const Mesh& o) const { return d_ == o.d_; }
    const MeshData& data() const;
    const std::string& name() const;
    MeshId id() const;

  private:
    struct Data;
    std::shared_ptr<Data> d_;
};

/// A sky material: a gradient the scene's sky can be switched to.
class SkyMaterial {
  public:
    SkyMaterial() = default;
    static SkyMaterial create(const SkyDesc& desc, std::string name = {});
    explicit operator bool() const { return d_ != nullptr; }
    bool operator==(const SkyMaterial& o) const { return d_ == o.d_; }
    const SkyDesc& desc() const;
    const std::string& name() const;
    SkyId id() const;

  private:
    struct Data;
    std::shared_ptr<Data> d_;
};

/// Scene-wide lighting and sky. A new scene starts from the defaults.
class RenderSettings {
  public:
    static void setSkybox(const SkyMaterial& sky);
    static SkyMaterial skybox();
    static void setAmbientLight(Color color);
    static Color ambientLight();
    static void setFog(const FogDesc& fog);
    static FogDesc fog();
    static void setSun(const SunDesc& sun);
    static SunDesc sun();
    static void resetToDefaults();
};

/// Saves a picture of the screen; see RenderServer::capture.
class ScreenCapture {
  public:
    static Status capture(const std::string& path, int sizeFactor = 1);
};

/// Draws a mesh with a material where its object is, on its object's layer.
class MeshRenderer : public Component {
  public:
    Mesh mesh;
    Material material;
    /// Swaps the material at once (a checkpoint turning green).
    void setMaterial(const Material& m);
    /// Drawn now: shown, with a mesh and a material.
    bool isDrawn() const { return instance_.value != 0; }

  protected:
    void onShow() override;
    void onHide() override;

  private:
    friend class Graphics;
    void sync();
    InstanceId instance_;
    uint64_t generation_ = 0;
    Mat4 synced_;
    int syncedLayer_ = 0;
};

class Camera : public Component {
  public:
    float fieldOfView = 60;  ///< vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1500;
    /// Metres per layer; 0 leaves the layer to the far plane.
    LayerCullDistances layerCullDistances{};
    uint32_t cullingMask = 0xffffffffu;
    /// Of the shown cameras, the one with the highest depth draws.
    float depth = 0;

    /// The camera that draws now, or nullptr.
    static Camera* current();

  protected:
    void onShow() override;
    void onHide() override;

  private:
    friend class Graphics;
    void sync();
    CameraId id_;
    uint64_t generation_ = 0;
    CameraDesc synced_;
};

/// A point or spot light at its object, shining along the object's forward axis.
class Light : public Component {
  public:
    LightType type = LightType::Point;
    Color color = Color::white();
    float intensity = 1;
    float range = 10;      ///< metres
    float spotAngle = 45;  ///< degrees

  protected:
    void onShow() override;
    void onHide() override;

  private:
    friend class Graphics;
    void sync();
    LightId id_;
    uint64_t generation_ = 0;
    Vec3 syncedPosition_;
    float syncedIntensity_ = 0;
};

/// A particle emitter at its object (rain, smoke, explosion). Emission can be switched while
/// living particles play out.
class ParticleSystem : public Component {
  public:
    EmitterDesc settings;
    void setEmission(bool emitting);
    bool isEmitting() const { return settings.emitting; }
    void burst(int count);
    void clear();
    int particleCount() const;

  protected:
    void onShow() override;
    void onHide() override;

  private:
    friend class Graphics;
    void sync();
    EmitterId id_;
    uint64_t generation_ = 0;
};

/// The scene's tyre-mark renderer: one ring of sections that every wheel adds to.
class SkidMarks : public Component {
  public:
    SkidStripDesc settings;
    /// Adds a section at `point` with the surface `normal` and `intensity` (0 to 1) continuing
    /// section `lastIndex` (-1 starts a new strip); returns the new section's index.
    int addSkidMark(Vec3 point, Vec3 normal, float intensity, int lastIndex);

  protected:
    void onShow() override;
    void onHide() override;

  private:
    SkidStripId id_;
    uint64_t generation_ = 0;
};

}  // namespace engine
