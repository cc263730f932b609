// Glue of a level run that waits for the player's vehicle: the camera's switch list, the
// autopilot's track, and the level chosen on the command line becoming the selected one.
#pragma once

#include <memory>

#include "platform/core/object.h"
#include "platform/core/program_reset.h"
#include "race/level_data.h"

namespace engine {
class BikeSwitcher;
}
class Autopilot;

class LevelRun : public engine::Component {
  public:
    engine::BikeSwitcher* switcher = nullptr;
    Autopilot* autopilot = nullptr;
    std::shared_ptr<level::TrackLayout> layout;
    /// Metres along the track where the autopilot stops.
    float stopAt = 0;

    /// Set when the game was started straight into a level: that level becomes the selected
    /// one of the record, as choosing it in the level menu would make it.
    static inline bool directStart = false;

  protected:
    void onStart() override;
    void onUpdate() override;

  private:
    bool done_ = false;
};

/// Every program reset puts these back to their start-up values.
inline const bool kLevelRunReset =
    engine::ProgramReset::add("LevelRun", {ENGINE_INITIAL(LevelRun, directStart)});
