// The menu scene's pop-ups of rewards, settings and notices, the rate-us dialog (shared with the
// results screen) and the quit dialog.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/widgets.h"

namespace engine {
class GameObject;
class Scene;
}  // namespace engine
class MainMenuManager;

namespace scenes {

/// Fills the pop-ups "SETTING_MENU", "CONGRATS_POPUP", "FREE_GOLD_POPUP", "LEVEL_UP" and
/// "NO_VIDEO_POPUP", which must exist already, and adds the rate-us dialog and the quit dialog
/// over the menus of `canvas`.
void buildPopupScreens(engine::Scene& scene, engine::GameObject& canvas, MainMenuManager& nav);

/// The pictures of the promoted games of the menu scene's default data, at index Id - 1.
std::vector<engine::ui::Picture> promoPictures();

/// The two-page rate-us dialog (RateUIMenuManager) as a hidden pop-up named `name` under
/// `parent`; returns its root.
engine::GameObject& buildRateUsDialog(engine::GameObject& parent, const std::string& name);

}  // namespace scenes
