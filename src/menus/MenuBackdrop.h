// A live 3D picture behind a menu screen: while the screen shows, its `stage` (a stretch of sky
// road, the player's selected vehicle parked on it and the set's own camera) is shown, the
// scene takes the set's light, sky and fog, and the flat backdrop image steps aside. Hiding the
// screen puts all of it back as it was.
//
// The camera circles the vehicle slowly while the player is at the menu and for a while after
// the last input, then eases to a stop: a picture that does not move is not drawn again, so an
// untouched menu costs next to nothing. Showing the screen sets it going at full pace, easing
// to rest at once; any input brings it back up to pace.
#pragma once

#include <vector>

#include "effects/StageLight.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/render/components.h"
#include "platform/render/render_types.h"
#include "platform/ui/widgets.h"

class MenuBackdrop : public engine::Component {
  public:
    engine::GameObject* stage = nullptr;
    /// The menu's flat backdrop image, not drawn while the set is shown.
    engine::ui::Image* backdrop = nullptr;
    engine::SunDesc sun;
    engine::Color ambient = engine::Color::hex(0x7f8ea3);
    engine::FogDesc fog;
    /// None clears to the fog's colour.
    engine::SkyMaterial sky;

    /// The set's camera, moved by the flight.
    engine::Transform* camera = nullptr;
    /// One parked vehicle per vehicle id (entry id - 1); the selected one is shown.
    std::vector<engine::GameObject*> vehicles;
    /// The point the camera circles and looks at, world metres.
    engine::Vec3 focus;
    /// Metres from `focus` across the ground, and above it.
    float radius = 14;
    float height = 3;
    /// Where the flight starts, degrees around `focus` (0: on the -Z side, growing clockwise
    /// seen from above).
    float startDegrees = 0;
    /// Degrees around `focus` per second at full pace.
    float degreesPerSecond = 6;
    /// Turns the view away from `focus` so that it sits off the middle of the picture: degrees
    /// to the right (the focus moves left) and down (the focus moves up).
    float lookYaw = 0;
    float lookPitch = 0;
    /// Real seconds the flight keeps its pace after the last input.
    float glideSeconds = 2;
    /// Real seconds from full pace to rest, and back.
    float easeSeconds = 1.5f;

    /// 0 (at rest) to 1 (full pace).
    float pace() const { return pace_; }
    bool atRest() const { return pace_ <= 0; }
    /// Degrees around `focus` the camera stands now.
    float angle() const { return angle_; }
    /// Degrees gone round since the set was built.
    float degreesFlown() const { return flown_; }

  protected:
    void onCreate() override;
    void onShow() override;
    void onHide() override;
    void onUpdate() override;

  private:
    void placeCamera();
    void showSelectedVehicle();

    effects::StageLight light_;
    float angle_ = 0;
    float flown_ = 0;
    float pace_ = 0;
    /// Real seconds since the last input.
    float sinceInput_ = 0;
};
