// Places the chosen vehicle on the level's start marker and owns the operations on the running
// vehicle: reset to the last reset point, pause, restart, behaviour choice, vehicle switch.
#pragma once

#include <vector>

#include "platform/core/program_reset.h"
#include "platform/core/scene.h"

namespace engine {
class Follow;
class BikeCamera;
}  // namespace engine

class VehicleSpawner : public engine::Component {
  public:
    static inline VehicleSpawner* instance = nullptr;
    VehicleSpawner();

    /// Entry v - 1 is the vehicle with id v.
    std::vector<engine::Template> selectableVehicles;
    int selectedCarIndex = 0;
    /// Driving-behaviour preset of the car controller, 0 to 5.
    int selectedBehaviorIndex = 0;
    engine::Follow* PlayerFollower = nullptr;
    engine::GameObject* PauseMenu = nullptr;
    /// 0-based indices into the level list usable as free-mode start points.
    std::vector<int> freeModeLevels;
    engine::Transform* playerTransform = nullptr;
    engine::BikeCamera* bikeCam = nullptr;

    void Spawn();
    void SelectVehicle(int index) { selectedCarIndex = index; }
    void SelectBehavior(int index) { selectedBehaviorIndex = index; }
    void InitBehavior();
    void RestartScene();
    void Quit();
    void PauseGame();
    void ResetCar();
    void isReset();
    void switchVehicle(engine::GameObject* vehicle);
    /// The vehicle the player drives now: the one spawned, or the one a vehicle switch moved
    /// them onto (the spawned one stays where it was left).
    engine::Transform* drivenVehicle() const;

  protected:
    void onCreate() override { instance = this; }
    void onStart() override;
    void onDestroy() override;

  private:
    engine::Ref<engine::GameObject> switchedTo_;
};

/// A trigger on the track that moves the player onto another vehicle, once per run.
class VehicleSwitcher : public engine::Component {
  public:
    engine::GameObject* currentCarController = nullptr;

  protected:
    void onTriggerEnter(engine::Collider& other) override;
};

/// Every program reset puts these back to their start-up values.
inline const bool kVehicleSpawnerReset =
    engine::ProgramReset::add("VehicleSpawner", {ENGINE_INITIAL(VehicleSpawner, instance)});
