// Procedural shapes for levels, vehicles and effects. Pure CPU code: headless runs and the physics
// module build their colliders from the very same triangles the renderer draws.
//
// Sizes are in metres. Every shape is closed (watertight) unless its comment says otherwise, and
// follows MeshData's winding. Shapes that carry their own colours bake them into vertex colours;
// draw them with a white material, or tint them with the material colour.
#pragma once

#include <vector>

#include "platform/render/mesh_data.h"

namespace engine::geometry {

// --- Primitives, centred on the origin unless said otherwise -----------------------------------

MeshData box(Vec3 size, Color color = Color::white());
/// Cylinder along +Y, centred. `segments` (around, at least 3) and `stacks` (along, at least 1):
/// tall pillars want several stacks so that lamps light them only where they reach.
MeshData cylinder(float radius, float height, int segments = 16, Color color = Color::white(),
                  int stacks = 1);
/// Ramp block: bottom face on y = 0 over z in [-length/2, length/2], rising to `height` at the
/// +Z end (a vertical back face there).
MeshData wedge(float width, float height, float length, Color color = Color::white());
/// Half ring standing on y = 0 in the XY plane, `depth` thick along Z: the opening is `width`
/// wide between the inner feet and the inner crown is `height` above the ground.
MeshData arch(float width, float height, float thickness, float depth, int segments = 12,
              Color color = Color::white());
/// Ring in the XY plane around the origin (a torus), the hole facing ±Z.
MeshData torus(float radius, float tubeRadius, int segments = 32, int sides = 8,
               Color color = Color::white());

// --- Elevated stunt-track pieces ---------------------------------------------------------------
//
// A piece starts at its local origin heading +Z with the road's top surface at y = 0, and ends at
// `endPosition` heading `endRotation`. Chaining: place the next piece at this piece's end
// transform (composed with this piece's own). Road slabs are closed and carry raised kerbs.

struct TrackStyle {
    float roadWidth = 10.0f;    ///< drivable width between the kerbs
    float thickness = 0.6f;     ///< slab depth below the road surface
    float kerbWidth = 0.5f;     ///< each side, outside the road width
    float kerbHeight = 0.25f;   ///< 0 for no kerbs
    float stripeLength = 2.0f;  ///< length of one kerb stripe and one centre-line dash
    Color road = Color::hex(0x3a3d42);
    Color underside = Color::hex(0x6b625a);
    Color kerbA = Color::hex(0xd8342c);
    Color kerbB = Color::hex(0xf2f2ee);
    Color centreLine = Color::hex(0xf0d24a);  ///< alpha 0 for none
};

enum class Turn { Left, Right };
enum class RampShape {
    Incline,  ///< constant slope; the piece ends pitched up (a kicker)
    Smooth,   ///< eases from level to level, `rise` higher
};

/// A point on a piece's centre line, on the road surface, with the road's heading and up.
struct TrackPose {
    Vec3 position;
    Quat rotation;
};

struct TrackPiece {
    MeshData mesh;
    std::vector<TrackPose> path;  ///< centre line from start to end, one pose per segment edge
    Vec3 endPosition;
    Quat endRotation;
    /// Transform of the piece's end relative to its start, for chaining.
    Mat4 endTransform() const { return Mat4::trs(endPosition, endRotation, Vec3::one()); }
};

TrackPiece straight(float length, const TrackStyle& style = {});
/// Horizontal arc of `radius` (at the road's centre line) through `angleDegrees`.
TrackPiece curve(float radius, float angleDegrees, Turn turn, const TrackStyle& style = {});
/// Like curve(), rolled toward the inside by up to `bankDegrees` mid-way, level at both ends.
TrackPiece bankedCurve(float radius, float angleDegrees, Turn turn, float bankDegrees,
                       const TrackStyle& style = {});
TrackPiece ramp(float length, float rise, RampShape shape = RampShape::Incline,
                const TrackStyle& style = {});
/// A bare beam `width` wide (no kerbs, no centre line): a balancing stretch.
TrackPiece narrowBeam(float length, float width, const TrackStyle& style = {});
/// Vertical loop of `radius`, driven on its inside. It drifts sideways by `lateralOffset`
/// (toward +X) so that the exit passes beside the entry; the end lies at (lateralOffset, 0, 0)
/// heading +Z. Keep anything else out of the region z in [-radius, 0] beside the entry.
TrackPiece loop(float radius, float lateralOffset, const TrackStyle& style = {});

/// Checkpoint ring standing on its lowest point at the origin, facing ±Z, `innerRadius` clear.
MeshData checkpointRing(float innerRadius, float tubeRadius, Color color = Color::white());
/// Two posts and a top beam standing on y = 0, `width` clear between the posts, facing ±Z.
MeshData checkpointGate(float width, float height, float postSize, Color color = Color::white());

// --- Vehicles ------------------------------------------------------------------------------------

struct VehicleStyle {
    Color body = Color::hex(0xd9342b);
    Color trim = Color::hex(0x26282c);  ///< bumpers, sills, frame
    Color glass = Color::hex(0x1e2d3a);
    Color headLight = Color::hex(0xfff3c8);
    Color tailLight = Color::hex(0xc8141e);
    /// Second paint: the saloon's doors and roof.
    Color livery = Color::hex(0xeeeeea);
};

/// The car bodies. All stand on the same wheel base (wheels 1.6 m apart, 2.65 m from axle to
/// axle), so every one of them fits the car's physics.
enum class CarShape {
    Hatchback,  ///< short and tall, near-upright tail with a roof lip
    Coupe,      ///< low, long bonnet, fastback glass, a wing on struts
    Muscle,     ///< wide and square, bonnet scoop, stripes, chrome bumpers, ducktail
    Rally,      ///< tall off-roader: lifted, roof rack, bull bar with lamps, spare wheel, big tyres
    Wedge,      ///< low wedge with a cab set forward, side intakes and a big rear wing
    Saloon,     ///< four-door saloon in black and white (the livery colour), with a push bar
};
inline constexpr int kCarShapeCount = 6;

/// How a wheel's rim reads: its dish, the spokes that show it turning, and how much of the
/// wheel's radius the rim takes (the rest is tyre).
struct WheelStyle {
    Color tyre = Color::hex(0x1c1c1f);
    Color dish = Color::hex(0x3a3d42);
    Color spoke = Color::hex(0xc9ced6);
    int spokes = 5;
    float rimRatio = 0.62f;
};

/// A vehicle body without wheels, origin on the ground under the body's centre, facing +Z.
/// The body is painted (vertex colours, opaque); the glass and the lamps come as meshes of
/// their own so they can have materials of their own (a sheen, an unlit glow).
struct VehicleShape {
    MeshData body;
    MeshData glass;  ///< vertex colours darker low, lighter high: the sky's reflection
    MeshData lamps;  ///< head lamps pale, tail lamps dim red: drawn unlit, they always glow
    std::vector<Vec3> wheelOffsets;  ///< wheel centres, front first (left, right)
    float wheelRadius = 0.0f;
    float wheelWidth = 0.0f;
    WheelStyle wheelStyle;
    /// Brake lamps: centres and the size of each box, which covers a tail lamp when lit.
    std::vector<Vec3> brakeLightOffsets;
    Vec3 brakeLightSize;
    /// Reversing lamps (cars only): centres and the size of the lit box over each lens.
    std::vector<Vec3> reverseLightOffsets;
    Vec3 reverseLightSize;
    std::vector<Vec3> headLightOffsets;
    Vec3 roofOffset;  ///< top centre of the roof (police light bar, camera targets)

    /// Body, glass and lamps in one mesh, for a viewer that draws one material.
    MeshData merged() const;
};

/// One of the car bodies, about 4 to 4.6 m long.
VehicleShape carBody(CarShape shape, const VehicleStyle& style = {});
/// The hatchback scaled by `length` / 4.2, with everything it places.
VehicleShape carBody(float length = 4.2f, const VehicleStyle& style = {});
VehicleShape motorbikeBody(const VehicleStyle& style = {});
/// Wheel around the X axis (it rolls about X), centred: a tyre round a rim whose spokes show
/// on both faces, so that its spin can be seen.
MeshData wheel(float radius, float width, int segments = 16, const WheelStyle& style = {});

/// Police light bar: a base and one lamp shape. The lamps are separate so a template can give
/// each its own material (emissive while flashing) and a point light.
struct LightBarShape {
    MeshData base;  ///< sits on y = 0
    MeshData lamp;  ///< centred; white, to be tinted by its material
    Vec3 redLampOffset;
    Vec3 blueLampOffset;
};
LightBarShape policeLightBar(float width = 1.2f);

// --- Track dressing --------------------------------------------------------------------------

/// A track piece's mesh sorted by what each part is made of, so that each can be drawn with its
/// own surface: the driving surface with its centre line, the kerbs (made white: a painted
/// pattern gives their blocks) and the slab's sides and underside. Together they hold the very
/// triangles of the piece.
struct TrackSurfaces {
    MeshData road;
    MeshData kerbs;
    MeshData underside;
};
TrackSurfaces splitTrackSurfaces(const MeshData& piece, const TrackStyle& style);

/// A bar of rectangular section `size` (across, up) swept along `poses`, its centre `offset`
/// (right, up) from each pose in the pose's own frame: rails, cables, trims. Closed at both ends.
MeshData sweptBar(const std::vector<TrackPose>& poses, Vec2 offset, Vec2 size,
                  Color color = Color::white());
/// A box in bands across X, `stripe` metres wide, alternating `a` and `b`: warning stripes.
MeshData stripedBox(Vec3 size, Color a, Color b, float stripe);
/// A low rounded hill standing on y = 0: `radius` at its foot, `height` at its top, `rings`
/// bands up its side; open underneath, where it meets the ground.
MeshData hill(float radius, float height, int segments = 10, int rings = 3,
              Color color = Color::white());

}  // namespace engine::geometry
