// The HUD's speedometer: the player's speed in km/h as a number in a dial whose arc fills with
// the speed.
#pragma once

#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/ui/widgets.h"

class Speedometer : public engine::Component {
  public:
    engine::ui::Label* speedText = nullptr;
    /// The dial; its lines are this component's: the arc's track and the arc up to the speed.
    engine::ui::Shapes* dial = nullptr;
    /// km/h at the end of the arc.
    float fullScale = 240;
    /// The arc, degrees clockwise from the right: from the lower left over the top to the lower
    /// right.
    float startDegrees = 135;
    float sweepDegrees = 270;
    /// Fraction of the dial's size from its centre to the arc.
    float radius = 0.42f;
    float width = 9;  ///< UI units
    engine::Color trackColor = engine::Color(1, 1, 1, 0.18f);
    engine::Color fillColor = engine::Color::hex(0xf77f00);

    /// The player's speed, km/h (0 without a vehicle).
    static float playerSpeed();

  protected:
    void onStart() override;
    void onUpdate() override;

  private:
    /// Points along the arc from its start to `fraction` of the sweep.
    std::vector<engine::Vec2> arc(float fraction) const;
    int shown_ = -1;
};
