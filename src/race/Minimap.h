// The HUD's map: the track's outline seen from above, north up, fitted to the map, with the
// player, the ghost, the AI cars and the checkpoint to aim for (a circuit's finish line) as dots.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/ui/widgets.h"

class CircuitPath;
class GhostPlayer;
namespace level {
struct TrackLayout;
}
namespace engine {
class AICar;
}

class Minimap : public engine::Component {
  public:
    /// The map; its lines and dots are this component's.
    engine::ui::Shapes* view = nullptr;
    /// The track: a level's centre line, or a circuit's (drawn closed).
    std::shared_ptr<const level::TrackLayout> track;
    std::shared_ptr<const CircuitPath> circuit;
    /// Where to go when no checkpoint is armed (a circuit's finish line).
    std::optional<engine::Vec3> goal;
    std::vector<engine::AICar*> opponents;
    GhostPlayer* ghost = nullptr;
    /// UI units between the outline and the map's edge.
    float margin = 12;

    engine::Color roadEdge = engine::Color(0, 0, 0, 0.55f);
    engine::Color road = engine::Color::hex(0xdfe6ee);
    engine::Color playerColor = engine::Color::hex(0xf77f00);
    engine::Color ghostColor = engine::Color(1, 1, 1, 0.75f);
    engine::Color opponentColor = engine::Color::hex(0xd62828);
    engine::Color goalColor = engine::Color::hex(0x43d17a);

    /// Where a world position falls on the map: fractions of its rectangle, (0, 0) top left.
    engine::Vec2 toMap(engine::Vec3 world) const;
    /// The same, kept inside the map: where a dot for `world` is drawn.
    engine::Vec2 onMap(engine::Vec3 world) const;

  protected:
    void onStart() override;
    void onUpdate() override;

  private:
    engine::Vec2 size_{1, 1};  // UI units
    engine::Vec2 centre_;      // world x, z
    float scale_ = 1;          // UI units per metre
};
