// What stands on and around a road without being driven on: the surfaces a road is drawn with,
// rails, lamps, banners and the finish arch. Shared by the sky levels and the circuits. Nothing
// here has a collider: the driving only ever meets the road's own triangles.
#pragma once

#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/components.h"
#include "platform/render/geometry.h"

namespace engine {
class GameObject;
class Scene;
}  // namespace engine

namespace scenes {

/// The materials a track is drawn with, made once per scene build and shared.
struct TrackMaterials {
    engine::Material road;       ///< asphalt, the centre line in its vertex colours
    engine::Material kerb;       ///< red and white blocks
    engine::Material underside;  ///< the slab's sides and underside: concrete
    engine::Material concrete;   ///< supports and pillars
    engine::Material metal;      ///< rails, posts, arches
    engine::Material lamp;       ///< lamp heads: lit from within, no shadow
    engine::Material banner;     ///< striped banners, tinted by their vertex colours
    engine::Material gate;       ///< chequers: checkpoints and the finish
    static TrackMaterials make();
};

/// A road mesh split by surface and drawn as three objects under `parent`: `name` (the road),
/// "Kerbs" and "Underside". The caller adds the collider, built from the whole mesh.
engine::GameObject& drawRoad(engine::Scene& scene, engine::GameObject* parent,
                             const std::string& name, const engine::MeshData& mesh,
                             const engine::geometry::TrackStyle& style,
                             const TrackMaterials& materials);

/// One point of a road's centre line.
struct RoadPoint {
    engine::Vec3 position;
    engine::Quat rotation;  ///< the road's heading; up is the road's up
    float distance = 0;     ///< metres from the start
    /// False where no rails stand: over gaps, on beams and loops, beside a paddock.
    bool railed = true;
};

struct DressingOptions {
    /// Metres from the centre line to the rails, each side.
    float railOffset = 6;
    /// Metres of road between lamps, which alternate sides.
    float lampSpacing = 64;
    /// Metres of road between banners, which alternate sides.
    float bannerSpacing = 170;
    /// Distances (metres) where a banner stands on each side, e.g. just past the start.
    std::vector<float> bannersAt;
    /// Metres of road merged into one object of each kind, so that frustum culling can skip the
    /// parts out of view.
    float chunkLength = 160;
};

/// Rails on posts along both edges of the railed stretches, lamps and banners, merged per chunk
/// into objects "Rails<n>" (metal), "Lamps<n>" (lit heads) and "Banners<n>" under `parent`.
void dressRoad(engine::Scene& scene, engine::GameObject& parent,
               const std::vector<RoadPoint>& points, const DressingOptions& options,
               const TrackMaterials& materials);

/// An arch over the road, standing on the road's surface at its origin and facing along the
/// road: metal posts `clearWidth` metres apart ("FinishArch") and a chequered beam
/// ("FinishArchBeam") whose underside is `height` metres up.
engine::GameObject& finishArch(engine::Scene& scene, engine::GameObject* parent, float clearWidth,
                               float height, const TrackMaterials& materials);

}  // namespace scenes
