// The menu scene's ways into a run: the mode menu, the environment menu with the level list,
// and the pop-ups they open.
#pragma once

namespace engine {
class Scene;
}
class MainMenuManager;

namespace scenes {

/// Fills the menu scene's "MODE_SELCT_MENU" and "ENVIORNMENT_SELECTION" objects and the
/// pop-ups "LEVEL_UNLOCK_POPUP", "ENV_UNLOCK_POPUP" and "LOADING", which must exist already.
void buildModeScreens(engine::Scene& scene, MainMenuManager& nav);

}  // namespace scenes
