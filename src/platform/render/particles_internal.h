// CPU simulation of one particle emitter, shared by the null and the OpenGL render servers.
// Internal: no promise to other modules.
#pragma once

#include <vector>

#include "platform/render/mesh_data.h"
#include "platform/render/render_types.h"

namespace engine::render_internal {

struct Particle {
    Vec3 position;  ///< world space, or emitter space for local emitters
    Vec3 velocity;  ///< same space as position, metres per second
    float age = 0;
    float lifetime = 1;
};

class ParticleEmitter {
  public:
    explicit ParticleEmitter(const EmitterDesc& desc);

    void setDesc(const EmitterDesc& desc);
    const EmitterDesc& desc() const { return desc_; }
    void setTransform(Vec3 position, Quat rotation);
    Vec3 position() const { return position_; }
    Quat rotation() const { return rotation_; }
    void setEmitting(bool on) { desc_.emitting = on; }
    void burst(int count);
    void clear();
    /// Ages, moves and removes particles, then emits for `dt` seconds.
    void update(float dt);

    int count() const { return static_cast<int>(particles_.size()); }
    const std::vector<Particle>& particles() const { return particles_; }
    Vec3 worldPosition(const Particle& p) const;
    Vec3 worldVelocity(const Particle& p) const;
    Color colorAt(float life01) const;
    float sizeAt(float life01) const;
    /// World box around every particle (sizes included) as of the last update or burst.
    /// Worked out when first asked for after a change: a run with nothing drawn never pays.
    const Bounds& worldBounds() const {
        if (boundsStale_) updateBounds();
        return bounds_;
    }

  private:
    void spawn(int count, float stepSeconds);
    void updateBounds() const;
    float random01();
    float randomRange(float a, float b) { return a + (b - a) * random01(); }

    EmitterDesc desc_;
    std::vector<Particle> particles_;
    Vec3 position_, previousPosition_;
    Quat rotation_;
    float pending_ = 0;  // fractional particles carried to the next update
    bool placed_ = false;
    uint32_t rng_;
    mutable Bounds bounds_;
    mutable bool boundsStale_ = false;
};

}  // namespace engine::render_internal
