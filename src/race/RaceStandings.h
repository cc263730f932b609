// The lap and the place of the player on the HUD of a lap race. A car's progress is its laps
// completed plus the share of the lap it has driven since the finish line.
#pragma once

#include <memory>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/ui/widgets.h"

class CircuitPath;

namespace engine {
class AICar;
}

class RaceStandings : public engine::Component {
  public:
    std::shared_ptr<const CircuitPath> path;
    /// Metres from the start of the centre line to the finish line.
    float finishAt = 0;
    std::vector<engine::AICar*> opponents;
    engine::ui::Label* lapLabel = nullptr;
    engine::ui::Label* placeLabel = nullptr;

  protected:
    void onUpdate() override;

  private:
    float progress(engine::Vec3 p, int lapsDone) const;
};
