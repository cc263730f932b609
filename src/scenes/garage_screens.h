// The menu scene's garage: the showroom and off-road views of "VEHICLE_MENU" with their 3D sets,
// and the three pop-ups the garage opens.
#pragma once

namespace engine {
class Scene;
namespace ui {
class Image;
}
}  // namespace engine
class MainMenuManager;

namespace scenes {

/// Fills the menu scene's "VEHICLE_MENU" with the garage's two views and builds their 3D sets,
/// and fills the pop-ups "CAR_UNLOCK_POPUP", "CAR_UPGRADE_POPUP" and "OUT_OF_CASH"; the menu and
/// the pop-ups must exist already. `backdrop` is the menu's full-screen background, which
/// steps aside while a set is on screen.
void buildGarageScreens(engine::Scene& scene, MainMenuManager& nav, engine::ui::Image& backdrop);

}  // namespace scenes
