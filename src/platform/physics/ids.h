// Handles to what a physics world holds. A handle is null when its index is zero; a handle whose
// thing was destroyed stays distinct from any later one (the generation differs), so holding one
// across frames is safe as long as PhysicsWorld::isValid is asked before use.
#pragma once

#include <cstdint>

namespace engine::physics {

namespace detail {
template <class Tag>
struct Handle {
    uint32_t index1 = 0;      ///< slot + 1; 0 is the null handle
    uint32_t generation = 0;  ///< bumped each time the slot is reused

    constexpr bool isNull() const { return index1 == 0; }
    constexpr explicit operator bool() const { return index1 != 0; }
    constexpr bool operator==(const Handle&) const = default;
    constexpr auto operator<=>(const Handle&) const = default;
};
}  // namespace detail

using BodyId = detail::Handle<struct BodyTag>;
using ColliderId = detail::Handle<struct ColliderTag>;
using VehicleId = detail::Handle<struct VehicleTag>;
/// A triangle mesh registered with the world; colliders built from it share one shape.
using MeshId = detail::Handle<struct MeshTag>;

}  // namespace engine::physics
