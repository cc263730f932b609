// The autopilot: drives the player's car along the level's centre line, at the speed each
// piece asks for, toward the checkpoint to aim for. Used by `--autopilot` and by the test that
// drives every level, so that no level can ship impossible.
#pragma once

#include "platform/core/object.h"
#include "platform/core/program_reset.h"
#include "race/level_data.h"

namespace engine {
class CarController;
}

class Autopilot : public engine::Component {
  public:
    /// Set by `--autopilot`: the level scene puts an autopilot in.
    static inline bool enabled = false;

    /// The current level's track; the autopilot does nothing without one.
    const level::TrackLayout* track = nullptr;
    /// Metres along the track where the autopilot stops: the finish, or the end of a survival
    /// track.
    float stopAt = 0;
    /// Seconds of a briefing before the autopilot presses start.
    float briefingDelay = 1.5f;

    /// How far along the track the car is, metres.
    float progress() const { return progress_; }

  protected:
    void onUpdate() override;
    void onFixedUpdate() override;

  private:
    engine::CarController* car();

    float progress_ = 0;
    size_t hint_ = 0;
    float briefingShown_ = 0;
    engine::Transform* seen_ = nullptr;
};

/// Every program reset puts these back to their start-up values.
inline const bool kAutopilotReset =
    engine::ProgramReset::add("Autopilot", {ENGINE_INITIAL(Autopilot, enabled)});
