// Triangle meshes on the CPU. The same data feeds the GPU and the physics module's static
// triangle-mesh colliders, so nothing here knows about OpenGL.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/math.h"

namespace engine {

/// Axis-aligned box in the mesh's own space. An empty box has min > max.
struct Bounds {
    Vec3 min{1e30f, 1e30f, 1e30f};
    Vec3 max{-1e30f, -1e30f, -1e30f};

    bool empty() const { return min.x > max.x; }
    Vec3 center() const { return (min + max) * 0.5f; }
    Vec3 size() const { return max - min; }
    /// Radius of the sphere around center() that holds the whole box.
    float radius() const { return empty() ? 0.0f : size().length() * 0.5f; }
    void add(Vec3 p);
};

/// Indexed triangles. Winding: for a triangle (a, b, c), cross(b - a, c - a) points out of the
/// solid, along the surface normal. Normals are unit length, one per position. `colors` is
/// either empty (white) or one per position; the material colour multiplies it.
struct MeshData {
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<Color> colors;
    std::vector<uint32_t> indices;

    size_t vertexCount() const { return positions.size(); }
    size_t triangleCount() const { return indices.size() / 3; }
    /// Sizes agree, indices are in range and come in threes.
    bool valid() const;
    Bounds bounds() const;
    /// Appends `other` moved by `transform` (normals follow; non-uniform scale is handled).
    void append(const MeshData& other, const Mat4& transform = Mat4::identity());
    /// Adds one vertex and returns its index. `color` is stored only when the mesh has colours
    /// or `color` is not white; earlier vertices then get white.
    uint32_t addVertex(Vec3 position, Vec3 normal, Color color = Color::white());
    void addTriangle(uint32_t a, uint32_t b, uint32_t c);
};

}  // namespace engine
