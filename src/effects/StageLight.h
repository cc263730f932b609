// The light, sky and fog of a 3D set shown behind a menu screen: put on the scene while the set
// shows, with the menu's flat backdrop image stepping aside, and taken off again afterwards so
// that other screens (and whatever the menu scene shows behind them) are not touched.
#pragma once

#include "platform/render/components.h"
#include "platform/render/render_types.h"
#include "platform/ui/widgets.h"

namespace effects {

struct StageLook {
    engine::SunDesc sun;
    engine::Color ambient = engine::Color::hex(0x606670);
    engine::FogDesc fog;
    /// None clears to the fog's colour.
    engine::SkyMaterial sky;
};

class StageLight {
  public:
    /// Keeps the scene's light and the backdrop's state, then puts `look` on and hides `backdrop`.
    void apply(const StageLook& look, engine::ui::Image* backdrop) {
        keep(backdrop);
        put(look, backdrop);
    }
    /// The two halves of apply(), for a set whose objects light the scene as they come alive:
    /// what the scene had is kept before they do, and the set's own look goes on after.
    void keep(engine::ui::Image* backdrop);
    void put(const StageLook& look, engine::ui::Image* backdrop);
    /// Puts back what apply() found; nothing if it was not applied.
    void restore(engine::ui::Image* backdrop);

  private:
    StageLook saved_;
    bool backdropDrawn_ = true;
    bool applied_ = false;
};

}  // namespace effects
