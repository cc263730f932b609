// One level of the level scene: its start marker, opponents, time limit, mission kind and
// cameras.
#pragma once

#include <string>
#include <vector>

#include "platform/core/object.h"

namespace engine {
class AICar;
}

class Level : public engine::Component {
  public:
    Level();

    std::vector<engine::AICar*> smartCarList;
    /// Start marker: its position and heading place the vehicle.
    engine::GameObject* LastKnownPosition = nullptr;
    /// Intro cameras, numbered from 1.
    std::vector<engine::GameObject*> CamerasList;
    bool isTimedMission = false;
    bool isSurvivalMission = false;
    /// Time limit in seconds; also the base of the star grade.
    float time = 60;
    engine::GameObject* storyCamera = nullptr;
    /// What the mission briefing says over the story camera (level data, not saved).
    std::string briefing;

    void ActiveCamera(int index);
    void DeActiveCameras();
    void activeCars();

  protected:
    void onShow() override;

  private:
    int index = 0;
};
