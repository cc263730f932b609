// Handles and descriptions that the game hands to the render server. Plain data, no GPU types.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/display.h"
#include "platform/core/math.h"
#include "platform/render/culling.h"

namespace engine {

/// Opaque handle of something the render server owns; 0 is none. A destroyed thing's handle
/// is never handed out again for the same kind (until 65536 reuses of its slot).
template <class Tag>
struct RenderId {
    uint32_t value = 0;
    explicit operator bool() const { return value != 0; }
    bool operator==(const RenderId&) const = default;
};

using MeshId = RenderId<struct MeshTag>;
using MaterialId = RenderId<struct MaterialTag>;
using InstanceId = RenderId<struct InstanceTag>;
using CameraId = RenderId<struct CameraTag>;
using LightId = RenderId<struct LightTag>;
using SkyId = RenderId<struct SkyTag>;
using EmitterId = RenderId<struct EmitterTag>;
using SkidStripId = RenderId<struct SkidStripTag>;

/// Size in pixels.
struct Extent {
    int width = 0;
    int height = 0;
    bool operator==(const Extent&) const = default;
};

/// Surface patterns the renderer paints in code at start (no image files). Sampled with
/// mipmaps from coordinates projected off the world position, along the face's main axis, so
/// meshes need no texture coordinates. The pattern multiplies the vertex and material colours:
/// asphalt, concrete and metal stay near white and only shade the mesh's own colour; kerb,
/// grass and land bring their colours and look as painted on a white mesh; gate and banner are
/// dark on white, so their light part takes the mesh's colour.
enum class SurfaceTexture {
    None,
    Asphalt,   ///< grain with worn lanes
    Kerb,      ///< red and white blocks
    Concrete,  ///< supports, walls: blotches and form lines
    Metal,     ///< rails, arches: brushed streaks
    Grass,     ///< tufts
    Land,      ///< the land far below: fields, roads, water and a town seen from high up
    Gate,      ///< checkpoints and the finish: chequers
    Banner,    ///< stripes for banners along the track
};

struct MaterialDesc {
    Color color =
        Color::white();  ///< multiplies the mesh's vertex colours; alpha used when transparent
    Color emission = Color::black();  ///< added after lighting (lamps, glowing checkpoints)
    bool unlit = false;               ///< colour + emission only; fog still applies
    bool transparent = false;         ///< blended, drawn after opaque things, far to near
    SurfaceTexture texture = SurfaceTexture::None;
    float textureScale = 4.0f;  ///< metres the pattern spans before it repeats
    bool castsShadow = true;    ///< false for glass, lamps, ghosts and the like
    bool operator==(const MaterialDesc&) const = default;
};

struct InstanceDesc {
    MeshId mesh;
    MaterialId material;
    Mat4 transform;  ///< local to world
    int layer = 0;   ///< 0 to 31; cameras filter and cull per layer
    bool visible = true;
};

struct CameraDesc {
    Vec3 position;
    Quat rotation;
    float fieldOfView = 60.0f;  ///< vertical, degrees
    float nearPlane = 0.3f;
    float farPlane = 1000.0f;
    LayerCullDistances layerCullDistances{};  ///< metres from the camera; 0 = far plane
    uint32_t layerMask = 0xffffffffu;         ///< bit n set: layer n is drawn
    float depth = 0;                          ///< of the enabled cameras, the highest is drawn
    bool enabled = true;
};

/// Light from far away; `direction` is the way the light travels (from the sun to the scene).
struct SunDesc {
    Vec3 direction = Vec3{0.4f, -1.0f, 0.3f}.normalized();
    Color color = Color::white();
    float intensity = 1.0f;
};

/// A gradient sky. Colours blend from `horizon` to `top` above the horizon and to `bottom` below
/// it; `sunGlow` (0 to 1) brightens the sky around the sun's direction. Over it: the sun's disc,
/// a layer of drifting clouds and a ring of distant mountains on the horizon, veiled by haze.
struct SkyDesc {
    Color top = Color::hex(0x3f7fd0);
    Color horizon = Color::hex(0xcfe3f2);
    Color bottom = Color::hex(0x8c9aa6);
    float sunGlow = 0.5f;
    float cloudCover = 0.4f;  ///< 0 a clear sky to 1 overcast
    Color cloudColor = Color::hex(0xf7f8fb);
    float cloudSpeed = 12.0f;                    ///< metres per second the clouds drift
    Color mountainColor = Color::hex(0x62788a);  ///< the ridges' own colour, before haze
    float haze = 0.5f;     ///< 0 to 1: how far the air fades the mountains into the horizon
    float sunDisc = 1.0f;  ///< size of the sun's disc, 1 about as seen; 0 hides it
};

/// Linear distance fog from `start` (clear) to `end` (all fog), in metres along the view.
struct FogDesc {
    bool enabled = false;
    Color color = Color::hex(0xcfe3f2);
    bool colorFromSky = true;  ///< with a sky set, fog takes its horizon colour instead of `color`
    float start = 50.0f;
    float end = 400.0f;
};

enum class LightType { Point, Spot };

struct LightDesc {
    LightType type = LightType::Point;
    Vec3 position;
    Vec3 direction = Vec3::forward();  ///< spot lights only: the way the light shines
    Color color = Color::white();
    float intensity = 1.0f;
    float range = 10.0f;      ///< metres; no light beyond
    float spotAngle = 45.0f;  ///< full cone angle, degrees
    bool enabled = true;
};

enum class EmitterShape { Point, Sphere, Box };
enum class ParticleBlend { Alpha, Additive };

/// Colour at a point of a particle's life, 0 (born) to 1 (gone).
struct ColorKey {
    float time = 0;
    Color color;
};

/// A CPU particle emitter. Particles leave along the emitter's local `direction`, spread
/// randomly within a cone of `spreadDegrees` (half angle; 180 = every way).
struct EmitterDesc {
    float rate = 10.0f;                            ///< particles per second while emitting
    float lifetimeMin = 1.0f, lifetimeMax = 1.0f;  ///< seconds
    float speedMin = 1.0f, speedMax = 1.0f;        ///< metres per second
    Vec3 direction = Vec3::up();
    float spreadDegrees = 15.0f;
    EmitterShape shape = EmitterShape::Point;
    Vec3 shapeSize = Vec3::one();            ///< box edge lengths, or sphere radius in x
    float sizeStart = 0.3f, sizeEnd = 0.3f;  ///< quad edge, metres
    std::vector<ColorKey> colors = {{0, Color::white()}, {1, Color::white()}};
    Vec3 gravity;            ///< world acceleration, metres per second squared
    float drag = 0;          ///< fraction of speed lost per second
    bool worldSpace = true;  ///< false: particles move with the emitter
    float stretch = 0;       ///< seconds of travel a quad stretches along its motion
    /// Particles nearer the camera than this (metres) are not drawn, and fade in over the same
    /// distance again: rain falling past the lens would otherwise cover the screen.
    float nearFade = 0;
    ParticleBlend blend = ParticleBlend::Alpha;
    int maxParticles = 500;
    int layer = 0;
    bool emitting = true;
    uint32_t seed = 1;  ///< fixed seed: the same inputs give the same particles
};

/// A tyre-mark strip set: a fixed ring of sections; the oldest is reused when full.
struct SkidStripDesc {
    int maxSections = 1024;
    float width = 0.25f;         ///< metres across the mark
    float groundOffset = 0.02f;  ///< lift along the surface normal against z-fighting
    float maxJoinDistance =
        4.0f;  ///< a section farther than this from the previous one starts anew
    Color color = Color(0.05f, 0.05f, 0.05f, 0.85f);  ///< alpha scaled by each section's intensity
    int layer = 0;
};

/// What the last render() did, for tests and the frame-time overlay.
struct RenderStats {
    CameraId camera;              ///< the camera drawn (0 if it was passed in directly or none)
    int instancesConsidered = 0;  ///< visible instances on the camera's layers
    int instancesDrawn = 0;
    int culledByDistance = 0;  ///< per-layer distance
    int culledByFrustum = 0;
    int drawCalls = 0;       ///< GPU draw calls (0 for the null server)
    int trianglesDrawn = 0;  ///< by the drawn instances
    int lightsUsed = 0;
    int particlesDrawn = 0;
};

}  // namespace engine
