// The ghost of a run: the pose of the player's vehicle at the start and after every physics
// step, quantised as the ghost file keeps it, with the run's time and splits. Replaying it puts
// a see-through vehicle exactly where the run's vehicle was at the same moment of its clock.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/math.h"

/// One pose as kept: the position in centimetres and the rotation's quaternion (x, y, z, w) in
/// 1/4096ths.
struct GhostSample {
    std::array<int32_t, 7> v{};
    bool operator==(const GhostSample&) const = default;
};

struct GhostRun {
    static constexpr float kUnitsPerMetre = 100;
    static constexpr float kUnitsPerQuaternion = 4096;

    /// The best-times key of the level or circuit ("level_01").
    std::string key;
    /// The vehicle driven, 1 to 5: the ghost wears its look.
    int32_t vehicle = 1;
    /// Milliseconds between two samples: the physics step.
    int32_t stepMs = 20;
    /// Milliseconds from the start to the finish.
    int32_t timeMs = 0;
    /// Milliseconds from the start at each checkpoint or completed lap.
    std::vector<int32_t> splitsMs;
    /// Sample i is the pose i steps after the start.
    std::vector<GhostSample> samples;

    /// The pose as a sample. `previous` (the sample before, if any) keeps the quaternion on
    /// its side: q and -q are the same rotation, and a sign that never flips codes small.
    static GhostSample quantise(engine::Vec3 position, engine::Quat rotation,
                                const GhostSample* previous = nullptr);
    /// Appends a pose, quantised.
    void add(engine::Vec3 position, engine::Quat rotation);
    /// Sample i as a world pose; the rotation normalised.
    engine::Vec3 position(size_t i) const;
    engine::Quat rotation(size_t i) const;
    static engine::Vec3 positionOf(const GhostSample& s);
    static engine::Quat rotationOf(const GhostSample& s);

    bool operator==(const GhostRun&) const = default;
};
