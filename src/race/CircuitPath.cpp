/*
 * Keeps poses and their running distances in two parallel arrays, and finds a pose by searching
 * the distances and blending between neighbours.
 */
#include "race/CircuitPath.h"

#include <algorithm>
#include <cmath>

using engine::Vec3;
namespace geo = engine::geometry;

void CircuitPath::add(const geo::TrackPose& pose) {
    float d = poses_.empty() ? 0 : dist_.back() + distance(poses_.back().position, pose.position);
    // Skipping steps under a millimetre keeps the distances rising, so segments have a length to
    // divide by.
    if (!poses_.empty() && d - dist_.back() < 1e-3f) return;
    poses_.push_back(pose);
    dist_.push_back(d);
}

geo::TrackPose CircuitPath::at(float s) const {
    float total = length();
    if (poses_.size() < 2 || total <= 0) return poses_.empty() ? geo::TrackPose{} : poses_[0];
    // The second fmod brings negative distances into the lap: on 100 m, -30 becomes 70.
    s = std::fmod(std::fmod(s, total) + total, total);
    // With distances 0, 10, 20 and s = 12 this gives 2, so poses 1 and 2 are blended at t = 0.2.
    size_t i = static_cast<size_t>(std::upper_bound(dist_.begin(), dist_.end(), s) - dist_.begin());
    i = std::clamp<size_t>(i, 1, poses_.size() - 1);
    float span = dist_[i] - dist_[i - 1];
    float t = span > 0 ? (s - dist_[i - 1]) / span : 0;
    return {engine::lerp(poses_[i - 1].position, poses_[i].position, t),
            engine::slerp(poses_[i - 1].rotation, poses_[i].rotation, t)};
}

Vec3 CircuitPath::point(float s, float side, float lift) const {
    geo::TrackPose p = at(s);
    return p.position + p.rotation * Vec3{side, lift, 0};
}

float CircuitPath::distanceOf(Vec3 world) const {
    size_t best = 0;
    float bestD = INFINITY;
    // Compares stored poses only, so the result is as fine as their spacing; on a tie the earlier
    // pose wins.
    for (size_t i = 0; i < poses_.size(); ++i) {
        float d = (poses_[i].position - world).lengthSquared();
        if (d < bestD) {
            bestD = d;
            best = i;
        }
    }
    return dist_.empty() ? 0 : dist_[best];
}
