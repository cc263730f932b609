// Every scene of the game, registered by name and build index.
#pragma once

namespace engine {
class Scene;
}

namespace scenes {

/// Registers all scenes with the scene manager. Build index 0 is the first scene.
void registerAll();

void buildUiScene(engine::Scene& scene);
void buildInformationScene(engine::Scene& scene);

}  // namespace scenes
