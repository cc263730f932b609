/*
 * Turns a series of ground contact points into a ring of quads. add() writes one section and, when
 * lastIndex names a usable neighbour, the quad at the same index that joins the two; passing the
 * returned index back in continues the mark. Each write widens a dirty range, which takeDirty()
 * hands out and resets, so a reader can copy just that span.
 */
#include "platform/render/skid_strip_internal.h"

#include <cmath>

namespace engine::render_internal {

SkidStrips::SkidStrips(const SkidStripDesc& desc) : desc_(desc) {
    desc_.maxSections = std::max(desc_.maxSections, 1);
    sections_.resize(static_cast<size_t>(desc_.maxSections));
    quads_.resize(static_cast<size_t>(desc_.maxSections));
}

int SkidStrips::add(Vec3 point, Vec3 normal, float intensity, int lastIndex) {
    const int index = next_;
    next_ = (next_ + 1) % desc_.maxSections;
    written_ = std::max(written_, static_cast<size_t>(index) + 1);
    const Vec3 n = normal.lengthSquared() > 1e-12f ? normal.normalized() : Vec3::up();
    const Vec3 pos = point + n * desc_.groundOffset;

    // The previous section must still hold a mark and lie close enough to join.
    Section* prev = nullptr;
    // A negative lastIndex starts a new mark; in a ring of one slot, lastIndex can only equal
    // index, so nothing joins.
    if (lastIndex >= 0 && lastIndex < desc_.maxSections && lastIndex != index) {
        Section& p = sections_[static_cast<size_t>(lastIndex)];
        if (p.used && distance(p.position, pos) <= desc_.maxJoinDistance) prev = &p;
    }

    Section& s = sections_[static_cast<size_t>(index)];
    s = Section{pos, n, pos, pos, clamp01(intensity), true, false};
    Quad& q = quads_[static_cast<size_t>(index)];
    // The overwritten quad leaves the count first, and its slot turns dirty even if no new quad
    // follows.
    if (q.used) --quadCount_;
    q.used = false;
    markDirty(index);
    if (!prev) return index;

    // Right of travel: in this left-handed world right = cross(up, forward).
    Vec3 side = cross(n, pos - prev->position);
    if (side.lengthSquared() < 1e-10f) {
        // Standing still: keep the previous section's edges, or pick any direction on the surface.
        side = prev->hasEdges ? prev->right - prev->position
                              : cross(n, std::fabs(n.x) < 0.9f ? Vec3::right() : Vec3::forward());
    }
    side = side.normalized() * (desc_.width * 0.5f);
    s.right = pos + side;
    s.left = pos - side;
    s.hasEdges = true;
    // The first section of a mark had no direction until now, so it borrows this side; later ones
    // keep their edges, which neighbouring quads share.
    if (!prev->hasEdges) {
        prev->right = prev->position + side;
        prev->left = prev->position - side;
        prev->hasEdges = true;
    }
    q.corners[0] = prev->left;
    q.corners[1] = prev->right;
    q.corners[2] = s.right;
    q.corners[3] = s.left;
    q.alphaStart = prev->intensity;
    q.alphaEnd = s.intensity;
    q.used = true;
    ++quadCount_;
    return index;
}

void SkidStrips::clear() {
    for (Section& s : sections_) s = Section{};
    for (Quad& q : quads_) q = Quad{};
    next_ = 0;
    quadCount_ = 0;
    written_ = 0;
    dirtyFirst_ = 0;
    dirtyLast_ = desc_.maxSections - 1;
}

bool SkidStrips::takeDirty(int& first, int& last) {
    if (dirtyFirst_ < 0) return false;
    first = dirtyFirst_;
    last = dirtyLast_;
    dirtyFirst_ = dirtyLast_ = -1;
    return true;
}

void SkidStrips::markDirty(int index) {
    // One span covers all changes: writing 1023 and then 0 gives 0 to 1023.
    dirtyFirst_ = dirtyFirst_ < 0 ? index : std::min(dirtyFirst_, index);
    dirtyLast_ = std::max(dirtyLast_, index);
}

}  // namespace engine::render_internal
