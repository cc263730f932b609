// The centre line of a closed circuit: poses with their distance from the start, metres. The
// track builders lay it; the standings and the AI paths read it.
#pragma once

#include <vector>

#include "platform/core/math.h"
#include "platform/render/geometry.h"

class CircuitPath {
  public:
    /// Appends a pose; one that lies on the last is skipped.
    void add(const engine::geometry::TrackPose& pose);
    /// Metres once round; the last pose is the first one again.
    float length() const { return dist_.empty() ? 0 : dist_.back(); }
    /// The pose `s` metres from the start, any `s` wrapping round the lap.
    engine::geometry::TrackPose at(float s) const;
    /// A point `side` metres right of the centre line and `lift` metres above the road.
    engine::Vec3 point(float s, float side, float lift = 0) const;
    /// Distance from the start of the centre-line point nearest to `world`.
    float distanceOf(engine::Vec3 world) const;
    const std::vector<engine::geometry::TrackPose>& poses() const { return poses_; }

  private:
    std::vector<engine::geometry::TrackPose> poses_;
    std::vector<float> dist_;
};
