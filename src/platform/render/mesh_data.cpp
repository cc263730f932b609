#include "platform/render/mesh_data.h"

namespace engine {

void Bounds::add(Vec3 p) {
    // Works for the first point too: the empty box starts at 1e30 and -1e30, so a first x of 5
    // makes both ends 5.
    min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
    max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
}

bool MeshData::valid() const {
    if (normals.size() != positions.size()) return false;
    if (!colors.empty() && colors.size() != positions.size()) return false;
    if (indices.size() % 3 != 0) return false;
    for (uint32_t i : indices)
        if (i >= positions.size()) return false;
    return true;
}

Bounds MeshData::bounds() const {
    Bounds b;
    for (const Vec3& p : positions) b.add(p);
    return b;
}

void MeshData::append(const MeshData& other, const Mat4& transform) {
    // Taken before the loop adds vertices: with 4 positions here, index 2 of `other` becomes 6.
    const auto base = static_cast<uint32_t>(positions.size());
    // Normals go through the inverse transpose so that stretched parts stay lit correctly.
    Mat4 normalMatrix = transform.inverse();
    bool colored = !colors.empty() || !other.colors.empty();
    // Vertices that were white by default get explicit white, to keep one colour per position.
    if (colored && colors.empty()) colors.assign(positions.size(), Color::white());
    for (size_t i = 0; i < other.positions.size(); ++i) {
        positions.push_back(transform.transformPoint(other.positions[i]));
        const Vec3 n = other.normals[i];
        // Row-vector product with the inverse is the column product with its transpose.
        Vec3 t{
            normalMatrix.m[0][0] * n.x + normalMatrix.m[0][1] * n.y + normalMatrix.m[0][2] * n.z,
            normalMatrix.m[1][0] * n.x + normalMatrix.m[1][1] * n.y + normalMatrix.m[1][2] * n.z,
            normalMatrix.m[2][0] * n.x + normalMatrix.m[2][1] * n.y + normalMatrix.m[2][2] * n.z};
        // The inverse transpose changes lengths (a uniform scale of 2 halves the normal), so unit
        // length is restored.
        normals.push_back(t.normalized());
        if (colored) colors.push_back(other.colors.empty() ? Color::white() : other.colors[i]);
    }
    // A mirroring transform turns the winding inside out; swap two corners to keep it outward.
    Vec3 c0{transform.m[0][0], transform.m[0][1], transform.m[0][2]};
    Vec3 c1{transform.m[1][0], transform.m[1][1], transform.m[1][2]};
    Vec3 c2{transform.m[2][0], transform.m[2][1], transform.m[2][2]};
    // The triple product of the axis columns has the determinant's sign: scale (-1, 1, 1) gives
    // -1.
    bool mirrored = dot(cross(c0, c1), c2) < 0;
    for (size_t i = 0; i + 2 < other.indices.size(); i += 3) {
        uint32_t a = base + other.indices[i], b = base + other.indices[i + 1],
                 c = base + other.indices[i + 2];
        if (mirrored) std::swap(b, c);
        indices.insert(indices.end(), {a, b, c});
    }
}

uint32_t MeshData::addVertex(Vec3 position, Vec3 normal, Color color) {
    // The first coloured vertex may be the very first vertex: decide before adding it.
    const bool store = !colors.empty() || !(color == Color::white());
    if (store) colors.resize(positions.size(), Color::white());
    positions.push_back(position);
    normals.push_back(normal);
    if (store) colors.push_back(color);
    return static_cast<uint32_t>(positions.size() - 1);
}

void MeshData::addTriangle(uint32_t a, uint32_t b, uint32_t c) {
    indices.insert(indices.end(), {a, b, c});
}

}  // namespace engine
