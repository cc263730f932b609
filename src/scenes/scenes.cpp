#include "scenes/scenes.h"

#include "menus/BackController.h"
#include "platform/core/scene.h"
#include "scenes/track_scenes.h"
#include "scenes/ui_kit.h"

namespace scenes {

void buildInformationScene(engine::Scene& scene) {
    using kit::Layout;
    engine::GameObject& root = scene.createObject("Information");
    root.addComponent<BackController>();
    engine::GameObject& canvas =
        kit::image(root, "Background", Layout::fill(), kit::theme::backdrop).gameObject();
    kit::label(canvas, "Title", Layout::at({0.5f, 0.3f}, {900, 80}), "Reward points", 52);
    kit::button(canvas, "homeButton", Layout::at({0.5f, 0.7f}, {260, 72}), "Back to menu",
                [] { engine::SceneManager::loadScene("UIScene"); });
}

void registerAll() {
    engine::SceneManager::registerScene("UIScene", 0, buildUiScene);
    engine::SceneManager::registerScene("Varnok_Levels", 1, buildLevelScene);
    engine::SceneManager::registerScene("Information", 2, buildInformationScene);
    engine::SceneManager::registerScene("Race_Track_01", 3, buildRaceTrack01);
    engine::SceneManager::registerScene("Race_Track_02-2", 4, buildRaceTrack02);
}

}  // namespace scenes
