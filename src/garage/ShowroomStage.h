// A 3D set shown behind a menu screen: while the screen is visible its `stage` (floor, walls,
// lamps, the vehicles and the set's own camera) is shown, the scene takes the set's light, sky
// and fog, and the menu's full-screen backdrop steps aside so the set shows through. Hiding the
// screen puts all three back as they were, so other screens (and whatever the menu scene shows
// behind them) are not touched.
#pragma once

#include "effects/StageLight.h"
#include "platform/core/object.h"
#include "platform/render/components.h"
#include "platform/render/render_types.h"
#include "platform/ui/widgets.h"

class ShowroomStage : public engine::Component {
  public:
    engine::GameObject* stage = nullptr;
    /// The menu's backdrop image, not drawn while the set is shown.
    engine::ui::Image* backdrop = nullptr;
    engine::SunDesc sun;
    engine::Color ambient = engine::Color::hex(0x606670);
    engine::FogDesc fog;
    /// None clears to the fog's colour.
    engine::SkyMaterial sky;

  protected:
    void onShow() override;
    void onHide() override;

  private:
    effects::StageLight light_;
};
