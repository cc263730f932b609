/*
 * Ties each scene's name and build index to the function that fills it, so that loading a scene by
 * either one ends in its builder.
 */
#include "scenes/scenes.h"

#include "platform/core/scene.h"
#include "scenes/track_scenes.h"

namespace scenes {

void registerAll() {
    engine::SceneManager::registerScene("UIScene", 0, buildUiScene);
    engine::SceneManager::registerScene("Varnok_Levels", 1, buildLevelScene);
    engine::SceneManager::registerScene("Information", 2, buildInformationScene);
    engine::SceneManager::registerScene("Race_Track_01", 3, buildRaceTrack01);
    engine::SceneManager::registerScene("Race_Track_02-2", 4, buildRaceTrack02);
}

}  // namespace scenes
