// Opponent cars: a CarController on the same object driven along a closed WaypointPath.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/program_reset.h"

namespace engine {

class CarController;

/// Ordered points of a closed loop, in the path object's own frame (so the whole path moves
/// with its object). The last point leads back to the first.
class WaypointPath : public Component {
  public:
    std::vector<Vec3> points;

    int count() const { return static_cast<int>(points.size()); }
    /// Point `index` in world space; any index wraps round the loop.
    Vec3 point(int index) const;
    /// Index of the point closest to a world position; 0 for an empty path.
    int nearest(Vec3 world) const;
    /// Degrees the path turns at point `index` (0 straight on, 180 a full hairpin).
    float turnAt(int index) const;
};

class AICar : public Component {
  public:
    /// The rank bonus: the game sets this to read the player's rank; empty or nullopt keeps
    /// every car's top speed.
    static inline std::function<std::optional<int>()> rankProvider;

    /// The path to drive; the scene's first WaypointPath when null at start.
    WaypointPath* path = nullptr;
    /// km/h on straights.
    float topSpeed = 100;
    /// Laps counted by the race (it is 1 once the car has started; the car never changes it).
    int lapCounter = 0;
    /// Raised: the car drives as in a braking zone, slows down and stops.
    bool brakeZone = false;
    /// Fraction of the top speed kept through a 90 degree corner.
    float cornerSpeed = 0.45f;
    /// A waypoint counts as reached within this many metres.
    float reachRadius = 6;
    /// Degrees of steering error that give full lock.
    float fullLockAngle = 30;
    /// Metres per second squared the car can shed braking, to slow for a corner ahead in time.
    float brakingDecel = 12;

    /// The waypoint the car drives toward.
    int targetWaypoint() const { return target_; }
    CarController* car() const { return car_; }

  protected:
    void onStart() override;
    void onCreate() override;
    void onHide() override;
    void onFixedUpdate() override;

  private:
    void park();
    /// km/h to drive at now: the speed each corner ahead allows, and what braking from here
    /// down to it allows.
    float wantedSpeed(float steerError) const;
    CarController* car_ = nullptr;
    int target_ = -1;
    /// km/h of the car before the rank bonus: how fast its grip takes the corners.
    float cornerTopSpeed_ = 0;
};

/// Every program reset puts these back to their start-up values.
inline const bool kAICarReset = ProgramReset::add("AICar", {ENGINE_INITIAL(AICar, rankProvider)});

}  // namespace engine
