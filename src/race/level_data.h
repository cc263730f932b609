// Levels as data: a track of pieces laid end to end from a start pose, and things placed along
// it by distance (metres from the start along the centre line) and side offset (metres to the
// right of the centre line; negative is left). Files live in assets/levels/.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/result.h"
#include "platform/render/geometry.h"

namespace level {

struct PieceSpec {
    enum class Kind { Straight, Curve, Banked, Ramp, Gap, Beam, Loop };
    Kind kind = Kind::Straight;
    float length = 0;  ///< straight, ramp, gap, beam
    float radius = 0;  ///< curve, banked, loop
    float angle = 0;   ///< curve, banked: degrees
    engine::geometry::Turn turn = engine::geometry::Turn::Left;
    float bank = 0;  ///< banked: degrees
    float rise = 0;  ///< ramp: metres up; gap: metres down is negative
    engine::geometry::RampShape shape = engine::geometry::RampShape::Incline;
    float width = 0;    ///< beam
    float lateral = 0;  ///< loop: sideways drift
    /// Speed the autopilot holds on this piece, km/h (0: its cruising speed).
    float speed = 0;
};

/// Something placed on the track.
struct Spot {
    float at = 0;    ///< metres along the centre line
    float side = 0;  ///< metres to the right of the centre line
};

struct HazardSpec {
    /// "pendulum" (swings across the road), "slider" (slides across), "spinner" (a rotating
    /// bar), "block" (a fixed obstacle).
    std::string kind;
    Spot spot;
    float size = 4;       ///< metres
    float angle = 50;     ///< swing amplitude, degrees
    float period = 0.8f;  ///< the swing follows sin(t / period)
};

struct LevelSpec {
    int number = 0;  ///< 0 for the free-drive level
    std::string title;
    bool timed = false;
    bool survival = false;
    float time = 60;       ///< limit in seconds; also the star grade's base
    std::string briefing;  ///< non-empty: a story camera and a mission briefing
    engine::Vec3 start;
    float heading = 0;  ///< degrees about +Y
    engine::geometry::TrackStyle style;
    std::vector<PieceSpec> track;
    /// Checkpoints by distance; the last one is the finish. None for survival levels.
    std::vector<float> checkpoints;
    std::vector<Spot> healthKits;
    std::vector<Spot> vanishing;
    std::vector<Spot> rampCameras;
    std::vector<HazardSpec> hazards;
    std::optional<Spot> vehicleSwitch;
    float autopilotSpeed = 70;  ///< km/h
};

/// Reads one level file's JSON; the error names the file and the field.
engine::Result<LevelSpec> parseLevel(const std::string& json, const std::string& origin);
/// Reads assets/levels/<name>.json.
engine::Result<LevelSpec> loadLevel(const std::string& name);

/// The file name (without ".json") of numbered level `n`: "level_01" for 1.
std::string numberedLevelFile(int n);
/// How many numbered levels the game has: level_01, level_02, ... in assets/levels, counted up
/// to the first number with no file. Every screen and check that needs the number asks here.
int numberedLevelCount();

struct CentrePoint {
    engine::Vec3 position;
    engine::Quat rotation;  ///< road heading; up is the road's up
    float distance = 0;     ///< from the start
    float speed = 0;        ///< autopilot speed here, km/h
    bool overGap = false;   ///< no road under this point
};

struct PlacedPiece {
    engine::geometry::TrackPiece piece;
    engine::Mat4 world;
    engine::Vec3 position;
    engine::Quat rotation;
    bool isGap = false;
};

struct TrackLayout {
    std::vector<PlacedPiece> pieces;
    std::vector<CentrePoint> centre;
    float length = 0;
    /// The pose at a distance along the centre line (clamped to the track).
    CentrePoint at(float distance) const;
    /// Where a spot lies in the world, on the road surface.
    engine::Vec3 positionOf(const Spot& spot) const;
    /// Index of the centre point nearest to `p`, searching from `hint` forward first.
    size_t nearest(engine::Vec3 p, size_t hint = 0) const;
};

TrackLayout layoutTrack(const LevelSpec& spec);

}  // namespace level
