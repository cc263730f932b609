// Particle emitters and skid strips: the simulations both servers share.
#include <gtest/gtest.h>

#include "platform/render/particles_internal.h"
#include "platform/render/render_server.h"
#include "platform/render/skid_strip_internal.h"

namespace engine {
namespace {

using render_internal::ParticleEmitter;
using render_internal::SkidStrips;

// Equal minimum and maximum lifetimes make the moment of retirement exact, so expected counts can
// be worked out by hand. The cap of 10000 is far above the largest count expected here, so it only
// matters where a test lowers it.
EmitterDesc steady(float rate, float lifetime) {
    EmitterDesc d;
    d.rate = rate;
    d.lifetimeMin = d.lifetimeMax = lifetime;
    d.maxParticles = 10000;
    return d;
}

// Advances in fixed steps. The 1e-4 slack absorbs the rounding that builds up in t, which could
// otherwise buy one extra update: 0.5 s at 1/60 is 30 calls. A duration that is not a multiple of
// the step is rounded up to a whole step.
void run(ParticleEmitter& e, float seconds, float step = 1.0f / 60) {
    for (float t = 0; t < seconds - 1e-4f; t += step) e.update(step);
}

TEST(Particles, EmitsAtItsRateAndRetiresAfterTheLifetime) {
    struct Row {
        float rate, lifetime, seconds;
        int expected;
    };
    const Row rows[] = {
        {100, 2, 1, 100},    // all still alive
        {100, 0.5f, 2, 50},  // steady state: rate × lifetime
        {30, 10, 3, 90},
        {0, 10, 3, 0},
    };
    // At 100 per second a 1/60 s step owes 1.67 births, so the fraction has to carry over between
    // updates; dropping it would give 60 after one second instead of 100. The tolerance of one
    // allows for a birth or death falling on a step boundary.
    for (const Row& r : rows) {
        ParticleEmitter e(steady(r.rate, r.lifetime));
        run(e, r.seconds);
        EXPECT_NEAR(e.count(), r.expected, 1) << r.rate << "/s for " << r.seconds << " s";
    }
}

TEST(Particles, EmissionSwitchStopsBirthsButLetsParticlesLiveOut) {
    ParticleEmitter e(steady(100, 1));
    run(e, 0.5f);
    int before = e.count();
    e.setEmitting(false);
    // The oldest particle is now about 0.75 s old, under its 1 s lifetime, so some must remain.
    // The further second below takes even the youngest past 1 s.
    run(e, 0.25f);
    EXPECT_LE(e.count(), before);
    EXPECT_GT(e.count(), 0);
    run(e, 1.0f);
    EXPECT_EQ(e.count(), 0);
}

TEST(Particles, BurstIgnoresTheSwitchButNotTheCap) {
    EmitterDesc d = steady(0, 1);
    d.emitting = false;
    d.maxParticles = 40;
    ParticleEmitter e(d);
    e.burst(25);
    EXPECT_EQ(e.count(), 25);
    // Only 15 of these 25 fit under the cap of 40; the burst is cut short rather than refused
    // whole.
    e.burst(25);
    EXPECT_EQ(e.count(), 40);
    EXPECT_FALSE(e.worldBounds().empty());
}

TEST(Particles, FallUnderGravityFromTheEmitter) {
    EmitterDesc d = steady(0, 10);
    d.speedMin = d.speedMax = 0;
    d.gravity = {0, -10, 0};
    ParticleEmitter e(d);
    e.setTransform({5, 100, 0}, Quat::identity());
    e.burst(1);
    // The fine step keeps integration error inside the tolerance. A first-order integrator is off
    // by about half of g × t × step: 0.005 here, but 0.083 at the default 1/60, which would miss
    // the 0.05 allowed around 100 - 5 = 95.
    run(e, 1.0f, 0.001f);
    Vec3 p = e.worldPosition(e.particles()[0]);
    EXPECT_NEAR(p.x, 5, 1e-3f);
    EXPECT_NEAR(p.y, 95, 0.05f);  // ½ g t²
}

TEST(Particles, LocalSpaceParticlesMoveWithTheEmitterWorldSpaceOnesStay) {
    for (bool world : {true, false}) {
        EmitterDesc d = steady(0, 10);
        d.speedMin = d.speedMax = 0;
        d.worldSpace = world;
        ParticleEmitter e(d);
        e.setTransform({0, 0, 0}, Quat::identity());
        e.burst(1);
        // The emitter moves only after the birth, which is what separates the two modes. The
        // particle sits at the emitter's own origin, so the 90 degree turn cannot shift it and x
        // is 10 in local space and 0 in world space.
        e.setTransform({10, 0, 0}, Quat::angleAxis(90, Vec3::up()));
        e.update(0.01f);
        EXPECT_NEAR(e.worldPosition(e.particles()[0]).x, world ? 0 : 10, 1e-4f);
    }
}

TEST(Particles, SpreadStaysInsideTheConeAndSeedsRepeat) {
    EmitterDesc d = steady(0, 10);
    d.direction = {0, 0, 1};
    d.spreadDegrees = 30;
    // Both emitters come from the same description and get the same calls, so their random
    // sequences must match exactly; hence the velocities are compared without a tolerance.
    ParticleEmitter a(d), b(d);
    a.burst(200);
    b.burst(200);
    for (size_t i = 0; i < a.particles().size(); ++i) {
        Vec3 v = a.particles()[i].velocity.normalized();
        // The spread is measured from the axis to the edge of the cone, not across it: with the
        // axis on +Z, a unit velocity within 30 degrees has z of at least cos 30, about 0.866.
        EXPECT_GE(v.z, std::cos(30 * kDegToRad) - 1e-4f);
        EXPECT_EQ(a.particles()[i].velocity, b.particles()[i].velocity);
    }
}

TEST(Particles, ColourFollowsItsKeys) {
    EmitterDesc d;
    d.colors = {{0, Color(1, 0, 0, 1)}, {0.5f, Color(0, 1, 0, 1)}, {1, Color(0, 0, 1, 0)}};
    ParticleEmitter e(d);
    EXPECT_EQ(e.colorAt(0), Color(1, 0, 0, 1));
    // A quarter of the way through life is halfway between the red key at 0 and the green key at
    // 0.5, so red is 0.5. At 0.75 alpha is likewise halfway from 1 to 0, and an age past the last
    // key holds that key's colour.
    EXPECT_NEAR(e.colorAt(0.25f).r, 0.5f, 1e-5f);
    EXPECT_NEAR(e.colorAt(0.75f).a, 0.5f, 1e-5f);
    EXPECT_EQ(e.colorAt(2), Color(0, 0, 1, 0));
}

TEST(Particles, ServerSimulatesInUpdate) {
    auto server = createNullRenderServer();
    EmitterId rain = server->createEmitter(steady(60, 5));
    // Sixty steps make one second, well short of the 5 s lifetime, so nothing has retired yet. No
    // render call is needed for the particles to advance.
    for (int i = 0; i < 60; ++i) server->update(1.0f / 60);
    EXPECT_NEAR(server->particleCount(rain), 60, 1);
    server->clearParticles(rain);
    EXPECT_EQ(server->particleCount(rain), 0);
}

SkidStripDesc strips(int sections) {
    SkidStripDesc d;
    d.maxSections = sections;
    d.width = 0.5f;
    d.groundOffset = 0.01f;
    return d;
}

TEST(SkidMarks, IndicesWrapAroundAndTheOldestSectionIsReused) {
    SkidStrips s(strips(4));
    int last = -1;
    std::vector<int> got;
    for (int i = 0; i < 6; ++i) {
        // Each returned index is fed back as the previous section, which is how a caller continues
        // one strip. Slot 0 starts without a quad, but its reuse joins z 1.5 to 2.0, so all four
        // slots end up holding one.
        last = s.add({0, 0, 0.5f * i}, Vec3::up(), 0.9f, last);
        got.push_back(last);
    }
    EXPECT_EQ(got, (std::vector<int>{0, 1, 2, 3, 0, 1}));
    // Reused slot 1 now joins the newest two sections (z 2.0 to 2.5); slot 2 still holds the
    // tail quad from z 0.5 to 1.0 although the section it started from has been overwritten.
    EXPECT_EQ(s.quadCount(), 4);
    EXPECT_NEAR(s.quads()[1].corners[0].z, 2.0f, 1e-5f);
    EXPECT_NEAR(s.quads()[1].corners[2].z, 2.5f, 1e-5f);
    EXPECT_NEAR(s.quads()[2].corners[0].z, 0.5f, 1e-5f);
}

TEST(SkidMarks, JoinsSectionsIntoQuadsAcrossTheDirectionOfTravel) {
    SkidStrips s(strips(16));
    int a = s.add({0, 0, 0}, Vec3::up(), 0.9f, -1);
    EXPECT_EQ(s.quadCount(), 0);  // one section alone draws nothing
    int b = s.add({0, 0, 1}, Vec3::up(), 3.0f, a);
    ASSERT_EQ(s.quadCount(), 1);
    // A quad is stored under the index of the section that ends it, hence b and not a. Corners 0
    // and 1 lie at the start section, corner 2 at the end one.
    const SkidStrips::Quad& q = s.quads()[static_cast<size_t>(b)];
    // Travelling +Z, the right edge is +X; the mark is lifted off the ground.
    EXPECT_NEAR(q.corners[1].x, 0.25f, 1e-5f);
    EXPECT_NEAR(q.corners[0].x, -0.25f, 1e-5f);
    EXPECT_NEAR(q.corners[2].z, 1.0f, 1e-5f);
    EXPECT_NEAR(q.corners[2].y, 0.01f, 1e-5f);
    EXPECT_FLOAT_EQ(q.alphaStart, 0.9f);
    EXPECT_FLOAT_EQ(q.alphaEnd, 1.0f);  // intensity above 1 counts as 1
}

TEST(SkidMarks, StartsAFreshStripOnMinusOneAJumpOrAStaleIndex) {
    SkidStrips s(strips(8));
    int a = s.add({0, 0, 0}, Vec3::up(), 1, -1);
    s.add({0, 0, 1}, Vec3::up(), 1, -1);  // new strip: no join
    s.add({0, 0, 50}, Vec3::up(), 1, a);  // too far to join
    // Index 7 is within the eight slots, but only 0 to 2 have been filled so far, so a range check
    // alone would not catch it.
    s.add({0, 0, 1}, Vec3::up(), 1, 7);   // a section never written
    s.add({0, 0, 1}, Vec3::up(), 1, 99);  // out of range
    EXPECT_EQ(s.quadCount(), 0);
}

TEST(SkidMarks, StandingStillStillAddsSections) {
    SkidStrips s(strips(8));
    int last = -1;
    // Repeating one position leaves no direction of travel to normalise, and a division by zero
    // length would put NaN in the corners. Five sections still give four joins.
    for (int i = 0; i < 5; ++i) last = s.add({1, 0, 1}, Vec3::up(), 0.9f, last);
    EXPECT_EQ(last, 4);
    EXPECT_EQ(s.quadCount(), 4);
    for (const auto& q : s.quads())
        for (const Vec3& c : q.corners) EXPECT_TRUE(std::isfinite(c.x) && std::isfinite(c.z));
}

TEST(SkidMarks, ServerPassesIndicesThrough) {
    auto server = createNullRenderServer();
    SkidStripId strip = server->createSkidStrip(strips(3));
    int last = -1;
    // Four sections in three slots return 0, 1, 2, 0, and the reused slot 0 gains a quad joining
    // it to slot 2, which makes three.
    for (int i = 0; i < 4; ++i)
        last = server->addSkidSection(strip, {0, 0, float(i)}, Vec3::up(), 0.9f, last);
    EXPECT_EQ(last, 0);
    EXPECT_EQ(server->skidQuadCount(strip), 3);
    server->clearSkidStrip(strip);
    EXPECT_EQ(server->skidQuadCount(strip), 0);
}

}  // namespace
}  // namespace engine
