/*
 * Converts vehicle poses to whole-number samples and back. add() quantises each pose against the
 * sample before it, so neighbouring quaternions keep the same sign; the reading side divides by
 * the same scales. Asking for a sample past the end gives the origin or the identity rotation.
 */
#include "state/GhostRun.h"

#include <cmath>
#include <limits>

using engine::Quat;
using engine::Vec3;

namespace {

int32_t units(float value, float perUnit) {
    // Far outside any track (a vehicle flung away) is clamped, never overflowed.
    constexpr double kMost = std::numeric_limits<int32_t>::max() / 4;
    double v = std::round(static_cast<double>(value) * perUnit);
    // Written as a negated comparison so that NaN fails it too and becomes -kMost; converting NaN
    // to an integer would be undefined.
    if (!(v > -kMost)) v = -kMost;
    if (v > kMost) v = kMost;
    return static_cast<int32_t>(v);
}

}  // namespace

GhostSample GhostRun::quantise(Vec3 p, Quat q, const GhostSample* previous) {
    q = q.normalized();
    if (previous) {
        Quat before = rotationOf(*previous);
        // A negative dot product means the quaternion lies on the opposite side from the one
        // before. After (0, 0, 0, 1), an incoming (0, 0, 0, -1) is flipped and w stays 4096
        // instead of jumping to -4096.
        if (engine::dot(q, before) < 0) q = Quat{-q.x, -q.y, -q.z, -q.w};
    }
    GhostSample s;
    s.v = {units(p.x, kUnitsPerMetre),      units(p.y, kUnitsPerMetre),
           units(p.z, kUnitsPerMetre),      units(q.x, kUnitsPerQuaternion),
           units(q.y, kUnitsPerQuaternion), units(q.z, kUnitsPerQuaternion),
           units(q.w, kUnitsPerQuaternion)};
    return s;
}

void GhostRun::add(Vec3 position, Quat rotation) {
    // The pointer into `samples` is finished with before push_back() can move the storage, because
    // quantise() returns its result by value first.
    samples.push_back(quantise(position, rotation, samples.empty() ? nullptr : &samples.back()));
}

Vec3 GhostRun::positionOf(const GhostSample& s) {
    return {s.v[0] / kUnitsPerMetre, s.v[1] / kUnitsPerMetre, s.v[2] / kUnitsPerMetre};
}

Quat GhostRun::rotationOf(const GhostSample& s) {
    // Rounding to 1/4096 leaves the length slightly off one, hence the normalising.
    return Quat{s.v[3] / kUnitsPerQuaternion, s.v[4] / kUnitsPerQuaternion,
                s.v[5] / kUnitsPerQuaternion, s.v[6] / kUnitsPerQuaternion}
        .normalized();
}

Vec3 GhostRun::position(size_t i) const {
    return i < samples.size() ? positionOf(samples[i]) : Vec3{};
}

Quat GhostRun::rotation(size_t i) const {
    return i < samples.size() ? rotationOf(samples[i]) : Quat::identity();
}
