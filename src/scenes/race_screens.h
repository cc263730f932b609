// The screens of a run, shared by the level scene and the track scenes: the HUD with health bar,
// clock, pause and reset buttons and the on-screen driving buttons; the mission briefing; the
// revive offer; the pause screen; the results screen.
#pragma once

#include "scenes/race_hud_extras.h"

namespace engine {
class GameObject;
class Scene;
class MobileControls;
}  // namespace engine

class GameOverMenuManager;
class HudMenuManager;
class Timer;
class ReadyToGO;
class VehicleSpawner;

namespace scenes {

struct RaceScreens {
    HudMenuManager* hud = nullptr;
    Timer* timer = nullptr;
    ReadyToGO* start = nullptr;
    engine::MobileControls* controls = nullptr;
    engine::GameObject* pauseMenu = nullptr;
    engine::GameObject* canvas = nullptr;
    GameOverMenuManager* results = nullptr;
    /// The results screen's panel, which holds both the win and the loss panel.
    engine::GameObject* resultsPanel = nullptr;
};

struct RaceScreenOptions {
    /// The scene's levels are the game's numbered levels: the results unlock the next one,
    /// offer a skip and a next level.
    bool numberedLevels = true;
    /// Retry on the results and pause screens plays this scene again (a stand-alone track),
    /// instead of loading the level scene of the record's environment.
    bool retryReplaysScene = false;
    /// Best times, splits, the ghost, the speedometer and the map.
    HudExtrasOptions extras;
};

/// Builds the screens into `scene`; the spawner's pause screen is wired when given.
RaceScreens buildRaceScreens(engine::Scene& scene, VehicleSpawner* spawner,
                             RaceScreenOptions options = {});

}  // namespace scenes
