/*
 * Simulates the particles of one emitter: an update first ages and moves the living ones, then
 * adds those the rate calls for, spread over the step. The transform should be set before the
 * update, because new world-space particles are laid between the position at the previous update
 * and the present one. The random state is carried from call to call, so the same seed and the
 * same calls repeat the same particles. Updates and bursts mark the world box stale, and it is
 * worked out on demand.
 */
#include "platform/render/particles_internal.h"

#include <cmath>

namespace engine::render_internal {

ParticleEmitter::ParticleEmitter(const EmitterDesc& desc) : rng_(desc.seed ? desc.seed : 1) {
    setDesc(desc);
}

void ParticleEmitter::setDesc(const EmitterDesc& desc) {
    bool keepSeed = desc.seed == desc_.seed;
    desc_ = desc;
    desc_.maxParticles = std::max(desc_.maxParticles, 0);
    // Zero would stay zero in the shift-and-xor generator, so seed 0 becomes 1. An unchanged seed
    // lets the sequence run on.
    if (!keepSeed) rng_ = desc.seed ? desc.seed : 1;
    if (static_cast<int>(particles_.size()) > desc_.maxParticles)
        particles_.resize(static_cast<size_t>(desc_.maxParticles));
    particles_.reserve(static_cast<size_t>(desc_.maxParticles));
}

void ParticleEmitter::setTransform(Vec3 position, Quat rotation) {
    position_ = position;
    rotation_ = rotation.normalized();
    // The first placement counts as the previous one too; otherwise the first particles would
    // trail in from the initial position.
    if (!placed_) previousPosition_ = position;
    placed_ = true;
}

void ParticleEmitter::burst(int count) {
    spawn(count, 0);
    boundsStale_ = true;
}

void ParticleEmitter::clear() {
    particles_.clear();
    pending_ = 0;
    bounds_ = {};
    boundsStale_ = false;
}

void ParticleEmitter::update(float dt) {
    if (dt > 0) {
        // Local velocities are in emitter space, so world gravity is turned into that space.
        const Vec3 gravity = desc_.worldSpace ? desc_.gravity : rotation_.inverse() * desc_.gravity;
        // Clamped so that strong drag or a long step stops a particle rather than reversing it.
        // Drag 0.8 at 1/60 s keeps about 0.987.
        const float keep = std::max(0.0f, 1.0f - desc_.drag * dt);
        for (size_t i = 0; i < particles_.size();) {
            Particle& p = particles_[i];
            p.age += dt;
            if (p.age >= p.lifetime) {
                // The last particle fills the gap, and i stays put because the moved one has not
                // been stepped yet.
                p = particles_.back();
                particles_.pop_back();
                continue;
            }
            p.velocity = (p.velocity + gravity * dt) * keep;
            p.position += p.velocity * dt;
            ++i;
        }
        if (desc_.emitting && desc_.rate > 0) {
            pending_ += desc_.rate * dt;
            int n = static_cast<int>(pending_);
            // The fraction waits for the next step: rate 40 at 1/60 s gives 0.67 and no particle,
            // then 1.33 and one, leaving 0.33.
            pending_ -= static_cast<float>(n);
            spawn(n, dt);
        }
    }
    previousPosition_ = position_;
    boundsStale_ = true;
}

void ParticleEmitter::spawn(int count, float stepSeconds) {
    count = std::min(count, desc_.maxParticles - static_cast<int>(particles_.size()));
    if (count <= 0) return;
    // Basis around the emission direction for the spread cone.
    const Vec3 axis =
        desc_.direction.lengthSquared() > 0 ? desc_.direction.normalized() : Vec3::up();
    // A helper nearly parallel to the axis would give a cross product near zero.
    const Vec3 helper = std::fabs(axis.y) < 0.9f ? Vec3::up() : Vec3::right();
    const Vec3 u = cross(helper, axis).normalized();
    const Vec3 v = cross(axis, u);
    const float cosSpread = std::cos(std::clamp(desc_.spreadDegrees, 0.0f, 180.0f) * kDegToRad);
    for (int k = 0; k < count; ++k) {
        Vec3 local;
        switch (desc_.shape) {
            case EmitterShape::Point:
                break;
            case EmitterShape::Sphere: {
                Vec3 d{randomRange(-1, 1), randomRange(-1, 1), randomRange(-1, 1)};
                // The cube root makes up for volume growing with radius; without it particles
                // would crowd the centre.
                local = d.normalized() * (desc_.shapeSize.x * std::cbrt(random01()));
                break;
            }
            case EmitterShape::Box:
                local = {randomRange(-0.5f, 0.5f) * desc_.shapeSize.x,
                         randomRange(-0.5f, 0.5f) * desc_.shapeSize.y,
                         randomRange(-0.5f, 0.5f) * desc_.shapeSize.z};
                break;
        }
        // An even cosine covers the cone's cap evenly by area; an even angle would crowd the axis.
        float cosT = randomRange(cosSpread, 1.0f);
        float sinT = std::sqrt(std::max(0.0f, 1 - cosT * cosT));
        float phi = random01() * 2 * kPi;
        Vec3 dir = axis * cosT + (u * std::cos(phi) + v * std::sin(phi)) * sinT;
        Particle p;
        p.lifetime = std::max(randomRange(desc_.lifetimeMin, desc_.lifetimeMax), 1e-3f);
        p.velocity = dir * randomRange(desc_.speedMin, desc_.speedMax);
        // Spread the births of one step over the step, and over the emitter's path, so a moving
        // emitter leaves a trail rather than clumps.
        float frac = (static_cast<float>(k) + 0.5f) / static_cast<float>(count);
        // Two births in 0.1 s have frac 0.25 and 0.75 and ages 0.075 and 0.025 s, the older one
        // starting nearer the previous position. A burst passes 0, so its particles start at age
        // 0.
        float preAge = stepSeconds * (1 - frac);
        if (desc_.worldSpace) {
            Vec3 origin = stepSeconds > 0 ? lerp(previousPosition_, position_, frac) : position_;
            p.position = origin + rotation_ * local;
            p.velocity = rotation_ * p.velocity;
        } else {
            p.position = local;
        }
        p.position += p.velocity * preAge;
        p.age = preAge;
        particles_.push_back(p);
    }
}

void ParticleEmitter::updateBounds() const {
    boundsStale_ = false;
    bounds_ = {};
    // Returns before the padding, so the box keeps min > max and counts as empty.
    if (particles_.empty()) return;
    float pad = std::max(desc_.sizeStart, desc_.sizeEnd) * 0.5f;
    float stretchPad = 0;
    for (const Particle& p : particles_) {
        Vec3 w = worldPosition(p);
        bounds_.add(w);
        if (desc_.stretch > 0)
            stretchPad = std::max(stretchPad, p.velocity.length() * desc_.stretch);
    }
    Vec3 e{pad + stretchPad, pad + stretchPad, pad + stretchPad};
    bounds_.min -= e;
    bounds_.max += e;
}

Vec3 ParticleEmitter::worldPosition(const Particle& p) const {
    return desc_.worldSpace ? p.position : position_ + rotation_ * p.position;
}

Vec3 ParticleEmitter::worldVelocity(const Particle& p) const {
    return desc_.worldSpace ? p.velocity : rotation_ * p.velocity;
}

// Keys must be in ascending time order; outside their range the first or last colour holds.
Color ParticleEmitter::colorAt(float t) const {
    const auto& keys = desc_.colors;
    if (keys.empty()) return Color::white();
    if (t <= keys.front().time) return keys.front().color;
    for (size_t i = 1; i < keys.size(); ++i) {
        if (t <= keys[i].time) {
            const ColorKey& a = keys[i - 1];
            const ColorKey& b = keys[i];
            float span = b.time - a.time;
            float f = span > 0 ? (t - a.time) / span : 1.0f;
            return {lerp(a.color.r, b.color.r, f), lerp(a.color.g, b.color.g, f),
                    lerp(a.color.b, b.color.b, f), lerp(a.color.a, b.color.a, f)};
        }
    }
    return keys.back().color;
}

float ParticleEmitter::sizeAt(float t) const {
    return lerp(desc_.sizeStart, desc_.sizeEnd, t);
}

float ParticleEmitter::random01() {
    // xorshift32: small, fast and the same on every machine.
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 17;
    rng_ ^= rng_ << 5;
    // The top 24 bits fit a float exactly, so the result can be 0 but never reaches 1.
    return static_cast<float>(rng_ >> 8) * (1.0f / 16777216.0f);
}

}  // namespace engine::render_internal
