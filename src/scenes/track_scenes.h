// The two stand-alone track scenes of the scene chooser: a car circuit raced in laps against AI
// cars, and a bike circuit ridden in laps on the motorbike.
#pragma once

namespace engine {
class Scene;
}

namespace scenes {

/// "Race_Track_01": an elevated circuit with the player's selected car and three AI cars (one a
/// police car), raced over the level manager's laps with the HUD and results screens.
void buildRaceTrack01(engine::Scene& scene);

/// "Race_Track_02-2": an elevated bike circuit with humps and banked turns, ridden in laps on
/// the motorbike.
void buildRaceTrack02(engine::Scene& scene);

}  // namespace scenes
