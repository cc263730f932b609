// What a run adds to the shared race screens for best times and ghosts: the split pop-up under
// the clock, the speedometer and the map on the HUD (neither in photo mode), the clock and the
// ghost of the run's records, the ghost of the best run, and on the results screen the run's
// time against the best with its list of splits.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/scene.h"

class CircuitPath;
namespace level {
struct TrackLayout;
}
namespace engine {
class AICar;
}

namespace scenes {

struct RaceScreens;

struct HudExtrasOptions {
    /// The best-times key of the run ("level_03", "Race_Track_01"); empty for a run that keeps
    /// none (free driving, a survival mission): no best, no ghost, splits compared with nothing.
    std::string recordKey;
    /// The ghost's look of each vehicle, entry id - 1 (ghostCar, ghostBike).
    std::vector<engine::Template> ghostLooks;
    /// The map's track: a level's centre line or a circuit's; no map without either.
    std::shared_ptr<const level::TrackLayout> track;
    std::shared_ptr<const CircuitPath> circuit;
    /// A circuit's finish line, the map's goal where no checkpoint is armed.
    std::optional<engine::Vec3> goal;
    std::vector<engine::AICar*> opponents;
};

/// A see-through car, or motorbike, in vehicle `id`'s look, for the ghost: its wheels stand where
/// the springs hold them at rest.
engine::Template ghostCar(int id);
engine::Template ghostBike(int id);

/// Builds the additions into the screens built by buildRaceScreens.
void buildRaceHudExtras(engine::Scene& scene, const RaceScreens& screens,
                        const HudExtrasOptions& options);

}  // namespace scenes
