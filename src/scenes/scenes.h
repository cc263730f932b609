// Every scene of the game, registered by name and build index.
#pragma once

namespace engine {
class Scene;
}

namespace scenes {

/// Registers all scenes with the scene manager. Build index 0 is the first scene.
void registerAll();

void buildUiScene(engine::Scene& scene);
/// "Information": the reward-points account screen.
void buildInformationScene(engine::Scene& scene);
/// "Varnok_Levels": the numbered levels and the free-drive level.
void buildLevelScene(engine::Scene& scene);

/// The progress-record owner and the ad objects, which live for the whole run. The menu scene
/// always adds them (copies made again remove themselves); another scene adds them when the game
/// started there and they do not exist yet.
void addRunServices(engine::Scene& scene);
void ensureRunServices(engine::Scene& scene);
/// The next level scene was asked for on the command line (`--level N`): its level becomes the
/// selected one of the progress record.
void startLevelDirectly();

}  // namespace scenes
