// Tyre-mark strips: a fixed ring of sections, each joined to the one before it by a quad.
// Internal: no promise to other modules.
#pragma once

#include <vector>

#include "platform/render/render_types.h"

namespace engine::render_internal {

class SkidStrips {
  public:
    /// One quad per section that continues a previous one. Corners run from the previous
    /// section's left and right edge to this section's right and left edge; each quad keeps its
    /// own copy, so reusing an old section never bends the quads of newer ones.
    struct Quad {
        Vec3 corners[4];
        float alphaStart = 0, alphaEnd = 0;  ///< intensity at the previous and at this section
        bool used = false;
    };

    explicit SkidStrips(const SkidStripDesc& desc);

    int add(Vec3 point, Vec3 normal, float intensity, int lastIndex);
    void clear();

    const SkidStripDesc& desc() const { return desc_; }
    const std::vector<Quad>& quads() const { return quads_; }
    int quadCount() const { return quadCount_; }
    /// Sections in use since the last clear: they fill from 0 up, then every one is in use.
    size_t sectionsWritten() const { return written_; }
    /// Range of quads changed since the last call; false if none.
    bool takeDirty(int& first, int& last);

  private:
    struct Section {
        Vec3 position, normal, left, right;
        float intensity = 0;
        bool used = false;
        bool hasEdges = false;  ///< left/right known (set once a neighbour gives the direction)
    };
    void markDirty(int index);

    SkidStripDesc desc_;
    std::vector<Section> sections_;
    std::vector<Quad> quads_;
    int next_ = 0;
    int quadCount_ = 0;
    size_t written_ = 0;
    int dirtyFirst_ = -1, dirtyLast_ = -1;
};

}  // namespace engine::render_internal
