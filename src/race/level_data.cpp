/*
 * Turns a level's JSON into a LevelSpec and lays its track out in the world. parseLevel reads the
 * fields with defaults and ranges, gathers failures in the Reader and returns the spec only if
 * there are none. layoutTrack chains the pieces end to end and joins their local paths into one
 * centre line with running distances. TrackLayout's queries work on that line and rely on its
 * distances not decreasing and on length being the distance of its last point.
 */
#include "race/level_data.h"

#include <cstdio>

#include "platform/core/assets.h"
#include "platform/core/json.h"
#include "platform/core/storage.h"

namespace level {

using engine::Error;
using engine::Quat;
using engine::Result;
using engine::Vec3;
using Reader = engine::json::Reader;
namespace geo = engine::geometry;

namespace {

Spot readSpot(Reader& r) {
    Spot s;
    s.at = r.number("at", 0, 0, 1e5f);
    s.side = r.number("side", 0, -50, 50);
    return s;
}

PieceSpec readPiece(Reader& r) {
    PieceSpec p;
    std::string kind = r.text("piece");
    using K = PieceSpec::Kind;
    if (kind == "straight")
        p.kind = K::Straight;
    else if (kind == "curve")
        p.kind = K::Curve;
    else if (kind == "banked")
        p.kind = K::Banked;
    else if (kind == "ramp")
        p.kind = K::Ramp;
    else if (kind == "gap")
        p.kind = K::Gap;
    else if (kind == "beam")
        p.kind = K::Beam;
    else if (kind == "loop")
        p.kind = K::Loop;
    else
        r.fail("unknown piece \"" + kind + "\"");
    // Curves and loops get their extent from the radius, so for them a length may be left out.
    bool needsLength =
        p.kind == K::Straight || p.kind == K::Ramp || p.kind == K::Gap || p.kind == K::Beam;
    // The default of -1 lies outside the accepted range of 0.5 to 2000, which lets the next line
    // tell a missing length from a given one.
    p.length = r.number("length", needsLength ? -1 : 0, needsLength ? 0.5f : 0, 2000);
    if (needsLength && p.length < 0) r.fail("needs a length");
    p.radius = r.number("radius", 30, 3, 1000);
    p.angle = r.number("angle", 90, 1, 360);
    std::string turn = r.text("turn", "left");
    if (turn == "right")
        p.turn = geo::Turn::Right;
    else if (turn != "left")
        r.fail("turn must be left or right");
    p.bank = r.number("bank", 15, 0, 60);
    p.rise = r.number("rise", 0, -50, 50);
    p.shape =
        r.text("shape", "incline") == "smooth" ? geo::RampShape::Smooth : geo::RampShape::Incline;
    p.width = r.number("width", 4, 1, 20);
    p.lateral = r.number("lateral", 12, 0, 50);
    // 0 means the piece has no speed of its own, and layoutTrack uses the level's autopilotSpeed.
    p.speed = r.number("speed", 0, 0, 400);
    return p;
}

}  // namespace

Result<LevelSpec> parseLevel(const std::string& text, const std::string& origin) {
    auto doc = Reader::parse(text, origin);
    if (!doc) return Error{doc.error()};
    Reader& r = *doc;
    LevelSpec s;
    s.number = static_cast<int>(r.number("number", 0, 0, 100));
    s.title = r.text("title");
    s.timed = r.boolean("timed", false);
    s.survival = r.boolean("survival", false);
    s.time = r.number("time", 60, 0, 3600);
    s.briefing = r.text("briefing");
    s.start = r.vec3("start", {0, 100, 0});
    s.heading = r.number("heading", 0, -360, 360);
    // The style's own initial value serves as the default, so it holds when the key is absent.
    s.style.roadWidth = r.number("roadWidth", s.style.roadWidth, 3, 40);
    s.autopilotSpeed = r.number("autopilotSpeed", s.autopilotSpeed, 10, 300);
    for (Reader& p : r.array("track")) s.track.push_back(readPiece(p));
    // Checked only while no error stands, so a track that failed to read is not also reported as
    // empty.
    if (s.track.empty() && r.ok()) r.fail("the track has no pieces");
    s.checkpoints = r.numbers("checkpoints", "checkpoints must be a list of distances");
    for (Reader& k : r.array("healthKits")) s.healthKits.push_back(readSpot(k));
    for (Reader& k : r.array("vanishing")) s.vanishing.push_back(readSpot(k));
    for (Reader& k : r.array("rampCameras")) s.rampCameras.push_back(readSpot(k));
    for (Reader& h : r.array("hazards")) {
        HazardSpec hz;
        hz.kind = h.text("kind");
        if (hz.kind != "pendulum" && hz.kind != "slider" && hz.kind != "spinner" &&
            hz.kind != "block")
            h.fail("unknown hazard \"" + hz.kind + "\"");
        // The position keys sit beside "kind" in the hazard's own object, so the same reader is
        // passed on.
        hz.spot = readSpot(h);
        hz.size = h.number("size", 4, 0.5f, 40);
        hz.angle = h.number("angle", 50, 0, 180);
        hz.period = h.number("period", 0.8f, 0.05f, 60);
        s.hazards.push_back(hz);
    }
    if (std::optional<Reader> sw = r.object("vehicleSwitch")) s.vehicleSwitch = readSpot(*sw);
    // Survival levels and level number 0 may go without checkpoints.
    if (!s.survival && s.number > 0 && s.checkpoints.empty() && r.ok())
        r.fail("a checkpoint level needs checkpoints");
    // Equal neighbours fail as well: 50, 80 passes, 50, 50 does not. Starting at 1 lets an empty
    // list or a single entry through.
    for (size_t i = 1; i < s.checkpoints.size() && r.ok(); ++i)
        if (s.checkpoints[i] <= s.checkpoints[i - 1])
            r.fail("checkpoints must increase along the track");
    if (!r.ok()) return Error{r.error()};
    return s;
}

Result<LevelSpec> loadLevel(const std::string& name) {
    std::string path = engine::Assets::path("levels/" + name + ".json");
    auto text = engine::Storage::readText(path, 1u << 20);
    if (!text) return Error{text.error()};
    return parseLevel(*text, path);
}

std::string numberedLevelFile(int n) {
    char name[24];
    // Pads to two digits: 3 gives "level_03".
    std::snprintf(name, sizeof name, "level_%02d", n);
    return name;
}

int numberedLevelCount() {
    int n = 0;
    // Counts upwards from 1 and stops at the first number missing: files 1, 2 and 4 give 2, so the
    // numbering must have no holes.
    while (engine::Storage::fileExists(
        engine::Assets::path("levels/" + numberedLevelFile(n + 1) + ".json")))
        ++n;
    return n;
}

namespace {
geo::TrackPiece makePiece(const PieceSpec& p, const geo::TrackStyle& style) {
    using K = PieceSpec::Kind;
    switch (p.kind) {
        case K::Straight:
            return geo::straight(p.length, style);
        case K::Curve:
            return geo::curve(p.radius, p.angle, p.turn, style);
        case K::Banked:
            return geo::bankedCurve(p.radius, p.angle, p.turn, p.bank, style);
        case K::Ramp:
            return geo::ramp(p.length, p.rise, p.shape, style);
        case K::Beam:
            return geo::narrowBeam(p.length, p.width, style);
        case K::Loop:
            return geo::loop(p.radius, p.lateral, style);
        case K::Gap: {
            // No road: only the centre line across, level, `rise` up or down at the far side.
            geo::TrackPiece gap;
            gap.endPosition = {0, p.rise, p.length};
            gap.endRotation = Quat::identity();
            // About one step per 2 units, but at least two, so there is always a point between the
            // edges: a length of 10 gives 5 steps and 6 points, a length of 1 gives 2 steps and 3
            // points.
            int steps = std::max(2, static_cast<int>(p.length / 2));
            for (int i = 0; i <= steps; ++i) {
                float t = static_cast<float>(i) / steps;
                gap.path.push_back({Vec3(0, p.rise * t, p.length * t), Quat::identity()});
            }
            return gap;
        }
    }
    // Reached only by a kind value outside the cases above; the caller still gets a piece it can
    // place.
    return geo::straight(1, style);
}
}  // namespace

TrackLayout layoutTrack(const LevelSpec& spec) {
    TrackLayout out;
    // pos and rot carry the end of one piece to the start of the next; the first piece takes the
    // level's start and heading.
    Vec3 pos = spec.start;
    Quat rot = Quat::euler(0, spec.heading, 0);
    float dist = 0;
    for (const PieceSpec& p : spec.track) {
        PlacedPiece placed;
        placed.piece = makePiece(p, spec.style);
        placed.position = pos;
        placed.rotation = rot;
        // The scale of one keeps lengths, so a piece is as long in the world as in its own frame.
        placed.world = engine::Mat4::trs(pos, rot, Vec3::one());
        placed.isGap = p.kind == PieceSpec::Kind::Gap;
        float speed = p.speed > 0 ? p.speed : spec.autopilotSpeed;
        for (size_t i = 0; i < placed.piece.path.size(); ++i) {
            if (i == 0 && !out.centre.empty()) continue;  // the previous piece's end is this start
            const geo::TrackPose& local = placed.piece.path[i];
            CentrePoint c;
            c.position = placed.world.transformPoint(local.position);
            c.rotation = (rot * local.rotation).normalized();
            // Distances add up the straight lines between points, so a curve measures slightly
            // less than its true arc. Spots are looked up on this same scale.
            if (!out.centre.empty())
                dist += engine::distance(out.centre.back().position, c.position);
            c.distance = dist;
            c.speed = speed;
            // The edges of a gap still count as road: of 6 path points, those with index 1 to 4
            // are over the gap.
            c.overGap = placed.isGap && i > 0 && i + 1 < placed.piece.path.size();
            out.centre.push_back(c);
        }
        // The next piece starts from endPosition and endRotation, not from the last path point.
        // The two must agree, because the next piece's first point is skipped as a duplicate.
        pos = placed.world.transformPoint(placed.piece.endPosition);
        rot = (rot * placed.piece.endRotation).normalized();
        out.pieces.push_back(std::move(placed));
    }
    out.length = dist;
    return out;
}

CentrePoint TrackLayout::at(float d) const {
    if (centre.empty()) return {};
    // Distances before the start or past the end are clamped to the end points, which also settles
    // a line of a single point.
    if (d <= 0) return centre.front();
    if (d >= length) return centre.back();
    size_t lo = 0, hi = centre.size() - 1;
    // Binary search that keeps centre[lo].distance <= d < centre[hi].distance. This holds at the
    // start because d lies strictly between 0 and length, and the loop ends with lo and hi as
    // neighbours.
    while (hi - lo > 1) {
        size_t mid = (lo + hi) / 2;
        (centre[mid].distance <= d ? lo : hi) = mid;
    }
    const CentrePoint& a = centre[lo];
    const CentrePoint& b = centre[hi];
    float span = b.distance - a.distance;
    // With points at 10 and 14, d = 11 gives t = 0.25. The check avoids dividing by a span close
    // to zero.
    float t = span > 1e-6f ? (d - a.distance) / span : 0;
    // Speed and overGap are taken from the earlier point as they are; only position and rotation
    // are blended.
    CentrePoint c = a;
    c.position = engine::lerp(a.position, b.position, t);
    c.rotation = engine::slerp(a.rotation, b.rotation, t);
    c.distance = d;
    return c;
}

Vec3 TrackLayout::positionOf(const Spot& spot) const {
    CentrePoint c = at(spot.at);
    // A positive side is to the right. The offset follows the rotated frame, so on a banked curve
    // it tilts with the road.
    return c.position + c.rotation.right() * spot.side;
}

size_t TrackLayout::nearest(Vec3 p, size_t hint) const {
    // An empty centre line also gives 0, so the result is a valid index only when there are
    // points.
    size_t best = 0;
    float bestD = 1e30f;
    for (size_t i = 0; i < centre.size(); ++i) {
        // Distances are compared squared, so the 400 added below is worth 20 units: a point 5
        // units away but before the hint scores 425 and loses to a later one 20 units away at 400.
        // Earlier points can still win when everything later is much farther off.
        float d = (centre[i].position - p).lengthSquared();
        // Prefer points at or after the hint when they are about as close: loops pass a place
        // twice.
        if (i < hint) d += 400;
        if (d < bestD) {
            bestD = d;
            best = i;
        }
    }
    return best;
}

}  // namespace level
