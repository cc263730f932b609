/*
 * Tests visibility on the CPU. Six inward planes are cut from a view-projection matrix, a bounding
 * sphere is tested against them in turn, and a separate check applies per-layer distance limits.
 */
#include "platform/render/culling.h"

namespace engine {

Frustum Frustum::fromViewProjection(const Mat4& vp) {
    // Rows of the matrix (m is column-major: m[column][row]).
    auto row = [&](int r) {
        return std::array<float, 4>{vp.m[0][r], vp.m[1][r], vp.m[2][r], vp.m[3][r]};
    };
    auto r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    Frustum f;
    auto set = [&](int i, float sign, const std::array<float, 4>& r) {
        // The clip test -w ≤ x reads as row 3 plus row 0, dotted with the point, being at least
        // zero.
        Vec3 n{r3[0] + sign * r[0], r3[1] + sign * r[1], r3[2] + sign * r[2]};
        float d = r3[3] + sign * r[3];
        // A unit normal turns d into world units, comparable with a sphere's radius.
        float len = n.length();
        if (len > 0) {
            n = n / len;
            d /= len;
        }
        f.planes_[i] = {n, d};
    };
    set(0, 1, r0);
    set(1, -1, r0);
    set(2, 1, r1);
    set(3, -1, r1);
    set(4, 1, r2);
    set(5, -1, r2);
    return f;
}

bool Frustum::intersectsSphere(Vec3 center, float radius) const {
    for (const Plane& p : planes_)
        if (dot(p.normal, center) + p.d < -radius) return false;
    return true;
}

bool withinLayerDistance(const LayerCullDistances& distances, int layer, float distance) {
    if (layer < 0 || layer >= 32) return false;
    float limit = distances[static_cast<size_t>(layer)];
    return limit <= 0 || distance <= limit;
}

}  // namespace engine
